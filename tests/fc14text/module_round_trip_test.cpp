// Decompile, then build: the same bytes, for the intro's song, the test songs, the fuzzer's seeds and
// modules whose layout the tables alone cannot say (odd lengths, tables out of order, overlapping or
// empty tables far away, bytes between and after the tables, odd pattern and macro bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "assets/song/embedded_song.h"
#include "assets/song/song_waveforms.h"
#include "tests/support/fc14_image.h"
#include "fc14text/song_decompiler.h"
#include "fc14text/song_module_builder.h"
#include "fc14text/source_folder_stamp.h"
#include "fc14text/waveform_file.h"
#include "fc14text/waveform_shape.h"

namespace zelvo {
namespace {

using testing::Fc14Image;
using testing::FourVoiceSong;

// Returns a reader that copies `files` into the lambda, so the reader outlives the caller's
// vector. A name is looked up by exact match and the first match wins. An unknown name gives
// nullopt, which the layout cases expect to surface as "cannot be read".
SourceFileReader MemoryReader(const std::vector<SourceFile>& files) {
  return [files](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    for (const SourceFile& f : files) {
      if (f.name == name) return f.bytes;
    }
    return std::nullopt;
  };
}

std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& image) {
  const DecompiledSong song = DecompileModule(image.data(), image.size());
  return BuildModule(song.texts, MemoryReader(song.files));
}

// Reads a big-endian 32-bit header field starting at `at`; there is no bounds check, so `at + 3`
// must lie inside `m`.
uint32_t Get32(const std::vector<uint8_t>& m, size_t at) {
  return uint32_t{m[at]} << 24 | uint32_t{m[at + 1]} << 16 | uint32_t{m[at + 2]} << 8 | m[at + 3];
}
// Writes `v` big-endian: i = 0 takes bits 31..24, i = 3 takes bits 7..0.
void Set32(std::vector<uint8_t>& m, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Inserts `bytes` at `at` and moves every header offset at or behind it.
std::vector<uint8_t> InsertGap(std::vector<uint8_t> m, size_t at, const std::vector<uint8_t>& bytes) {
  // The five fields listed are the header's table offsets; the length fields at 4, 12, 20 and 28
  // are left alone. They are read after the insertion, so `at` must lie past the header fields.
  m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
  for (size_t field : {size_t{8}, size_t{16}, size_t{24}, size_t{32}, size_t{36}}) {
    // An offset equal to `at` moves as well, so the gap ends up in front of the table that started
    // there. For example, InsertGap(four, Get32(four, 16), 14 bytes) raises the frequency-macro
    // offset by 14.
    if (Get32(m, field) >= at) Set32(m, field, Get32(m, field) + static_cast<uint32_t>(bytes.size()));
  }
  return m;
}

// A module whose patterns, macros and sequence are filled with repeatable noise: every note and info
// byte, every command and non-command, bit 7 notes, end marks with bytes after them.
std::vector<uint8_t> NoiseTables() {
  Fc14Image m = FourVoiceSong();
  // A fixed seed and an xorshift step give the same noise on every run, so a failure can be
  // reproduced.
  uint32_t state = 0x9E3779B9u;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Only the top byte of each 32-bit state is used.
    return static_cast<uint8_t>(state >> 24);
  };
  // Six rounds add six patterns, six frequency macros and six volume macros, each filled from the
  // same stream.
  for (int i = 0; i < 6; ++i) {
    testing::Pattern p{};
    for (uint8_t& b : p) b = next();
    m.patterns.push_back(p);
    testing::Macro f{};
    // OR-ing with 0xE0 keeps every byte in 0xE0..0xFF while the low five bits stay random.
    for (uint8_t& b : f) b = static_cast<uint8_t>(0xE0 | (next() & 0x1F));   // commands and bytes that are none
    m.frequencyMacros.push_back(f);
    testing::Macro v{};
    for (uint8_t& b : v) b = next();
    m.volumeMacros.push_back(v);
  }
  // Portamento announcements on every kind of row, and the rows that carry their values.
  m.patterns.push_back(testing::MakePattern({{0, 0x80}, {0, 0}, {5, 0x83}, {6, 0x21}, {0, 0xC0}, {0, 0x1F}, {7, 0x80}, {0, 0x40},
                                             {0x80, 0x41}, {0, 0x20}, {0xC9, 0x3F}, {73, 0}, {0x49, 0x85}, {1, 2}, {3, 4}}));
  // Row r of a pattern takes bytes 2r and 2r+1, so bytes 62 and 63 are the note and info of row
  // 31, the last row.
  testing::Pattern last{};
  last[62] = 12;
  last[63] = 0x81;   // a portamento on row 31
  m.patterns.push_back(last);
  // The sequence rows are noise in every byte as well, their last byte included.
  for (int i = 0; i < 5; ++i) {
    testing::SequenceRow row{};
    for (uint8_t& b : row) b = next();
    m.sequence.push_back(row);
  }
  m.wavetableLengths[10] = 200;   // counts as 128 words
  m.wavetableData[10].assign(256, 17);
  m.wavetableLengths[11] = 1;     // takes no room
  m.samples[3] = {1, 7, 9, {}};   // a definition without bytes
  m.samples[4] = {2, 0, 2, {1, 2, 3, 4, 5, 6}};   // the 2 bytes behind it are not 0
  // The image serialises all the tables above behind a header, with offsets and lengths computed
  // by Build.
  return m.Build();
}

// `what` labels the module in SCOPED_TRACE, so a failing case names itself.
struct Case {
  const char* what;
  std::vector<uint8_t> module;
};

std::vector<Case> Modules() {
  const std::vector<uint8_t> four = FourVoiceSong().Build();
  const std::span<const uint8_t> embedded = EmbeddedSong();
  std::vector<Case> cases = {
      {"the intro's song", std::vector<uint8_t>(embedded.begin(), embedded.end())},
      {"the four-voice test song", four},
      {"noise in every table", NoiseTables()},
  };
  // Every fuzz seed becomes a case of its own under the same label.
  const auto seeds = testing::FuzzSeedModules();
  for (size_t i = 0; i < seeds.size(); ++i) cases.push_back({"fuzz seed", seeds[i]});

  Fc14Image lastByte = FourVoiceSong();
  lastByte.frequencyMacros[0][63] = 0xE1;   // an end command in the last byte, reached in order
  cases.push_back({"an end command in a macro's last byte", lastByte.Build()});

  // Each case below starts again from `four` and changes one thing, so a failure points at that
  // one layout oddity.
  std::vector<uint8_t> m = four;
  Set32(m, 4, Get32(m, 4) + 2);   // the sequence length 2 bytes beyond its entries
  cases.push_back({"sequence length not a multiple of 13", m});
  m = four;
  Set32(m, 12, Get32(m, 12) + 63);
  cases.push_back({"pattern length 63 bytes beyond its patterns", m});
  m = four;
  // A volume-macro length of 0 with an offset far past the end of the file: no table claims those
  // bytes, yet the round trip must keep them.
  Set32(m, 28, 0);
  Set32(m, 24, 0xFFFFFFF0u);
  cases.push_back({"no volume macros, offset far away, their bytes left as they were", m});
  m = four;
  Set32(m, 36, 0x12345678u);
  cases.push_back({"a wavetable offset that is not behind the samples", m});
  m = four;
  // The header is untouched, so these 105 bytes belong to no table and must come back as loose
  // bytes.
  m.insert(m.end(), 100, 0);
  m.insert(m.end(), {'e', 'n', 'd', 0, 0});
  cases.push_back({"zeros and text after the sample data", m});
  cases.push_back({"bytes between the patterns and the frequency macros",
                   InsertGap(four, Get32(four, 16), {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4})});
  cases.push_back({"a long run of one value between two tables", InsertGap(four, Get32(four, 24), std::vector<uint8_t>(300, 0xAA))});
  m = four;
  Set32(m, 16, Get32(m, 8));
  cases.push_back({"frequency macros on the same bytes as the patterns", m});
  m = four;
  // Offset 0 with length 64 makes one pattern out of the first 64 header bytes.
  Set32(m, 8, 0);
  Set32(m, 12, 64);
  cases.push_back({"a pattern that is the header itself", m});
  m = four;
  {   // volume macros before the frequency macros
    // The two copies fill f..f+vl+fl, which is exactly the span both tables took when the volume
    // macros start right after the frequency macros, as in `four`.
    const uint32_t f = Get32(four, 16), v = Get32(four, 24), fl = Get32(four, 20), vl = Get32(four, 28);
    std::copy_n(four.begin() + v, vl, m.begin() + f);
    std::copy_n(four.begin() + f, fl, m.begin() + f + vl);
    // The offsets are swapped to match; the lengths stay the same, because each table kept its
    // size.
    Set32(m, 24, f);
    Set32(m, 16, f + vl);
  }
  cases.push_back({"volume macros before the frequency macros", m});
  return cases;
}

TEST(ModuleRoundTrip, DecompiledSourceBuildsTheSameBytes) {
  // Every module must come back as exactly the same bytes, including the ones no table describes.
  for (const Case& c : Modules()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RoundTrip(c.module), c.module);
  }
}

TEST(ModuleRoundTrip, DecompiledIntroSongBuildsAsItsCommittedSource) {
  const std::span<const uint8_t> embedded = EmbeddedSong();
  const DecompiledSong song = DecompileModule(embedded.data(), embedded.size());
  const std::filesystem::path source = std::filesystem::path(ZELVO_SOURCE_DIR) / "assets" / "song" / "source";
  EXPECT_EQ(BuildModule(song.texts, MemoryReader(song.files)), BuildSongModule(source, &kSongWaveformCode));
  // A plain module needs no placement nor loose bytes, and names every sample by file.
  EXPECT_EQ(song.texts.layout.find("\ntable "), std::string::npos);
  EXPECT_EQ(song.texts.layout.find("\nbytes "), std::string::npos);
  EXPECT_NE(song.texts.layout.find("sample 0  1009  0  1  samples/sample-0.wav"), std::string::npos);
  EXPECT_NE(song.texts.layout.find("wavetable 15  16  samples/wavetable-15-square.wav"), std::string::npos);
  EXPECT_EQ(song.files.size(), 1u + 48u);
}

TEST(ModuleRoundTrip, NamesTellWhatIsUsed) {
  Fc14Image m = FourVoiceSong();
  // Pattern 4 is added but no sequence step plays it, so its name must say "unused".
  m.patterns.push_back(testing::MakePattern({{13, 0}}));     // pattern 4: in no step
  m.frequencyMacros.push_back(testing::MakeMacro({0xE2, 0x0D, 0x00, 0xE1}));   // reached by no instrument
  const std::vector<uint8_t> image = m.Build();
  const DecompiledSong song = DecompileModule(image.data(), image.size());
  const struct {
    const std::string* text;
    const char* expected;
  } facts[] = {
      {&song.texts.patterns, "pattern 0 voice0-00"},
      {&song.texts.patterns, "pattern 3 voice3-03"},
      {&song.texts.patterns, "pattern 4 unused-04"},
      {&song.texts.sequence, "| voice0-00    0    0 | voice1-01    0    0 | voice2-02    0    0 | voice3-03    0    0 |    3"},
      {&song.texts.macros, "frequency-macro 0 wavetable0\n"},
      {&song.texts.macros, "frequency-macro 3 sample0\n"},
      {&song.texts.macros, "frequency-macro 2 no-waveform\n  vibrato 03 04 E2"},   // E2 is read as the value
      {&song.texts.macros, "frequency-macro 4 wavetable3-unused"},
      {&song.texts.macros, "  set-waveform 00 98                    # restart on sample 0\n  98\n"},
      {&song.texts.macros, "  pitch-bend FE 04 00                   # pitch bend -2 for 4 step(s)"},
      {&song.texts.macros, "  sustain 10                            # hold for 16 tick(s)"},
      {&song.texts.patterns, "  10  G#3 00 P+5\n  11  --- ..\n"},
      {&song.texts.patterns, "  04  $35 02 P-3\n  05  --- ..\n  06  --- .. P0\n"},
      {&song.texts.patterns, "  12  === ..\n"},
      {&song.texts.layout, "sample 0  200  0  1  samples/sample-0.wav  tail "},
  };
  // Each fact only has to appear somewhere in its text; the failure message shows the missing
  // fragment.
  for (const auto& fact : facts) EXPECT_NE(fact.text->find(fact.expected), std::string::npos) << fact.expected;
}

TEST(ModuleRoundTrip, RefusedModulesGiveTheLoadersReason) {
  std::vector<uint8_t> m = FourVoiceSong().Build();
  // A changed first byte is enough to have the module refused.
  m[0] = 'X';
  EXPECT_THROW(DecompileModule(m.data(), m.size()), SongSourceError);
  try {
    // 100 bytes fall short of the 180-byte header. The expectation means the length is reported
    // even though byte 0 is still 'X'.
    DecompileModule(m.data(), 100);
  } catch (const SongSourceError& error) {
    EXPECT_STREQ(error.what(), "truncated header: an FC14 module has a 180-byte header");
  }
}

// A source of one sample (4 words from s.raw), one pattern, one macro of each kind.
SongTexts SmallSource(const std::string& layoutLines) {
  // The pattern has 32 rows, numbered 0..31, and every row is empty.
  std::string pattern = "pattern 0 p\n";
  for (int i = 0; i < 32; ++i) pattern += std::to_string(i) + " --- ..\n";
  // The fields are given in the order layout, macros, patterns, sequence. The one sequence line
  // plays pattern p on all four voices.
  return SongTexts{layoutLines, "frequency-macro 0 f\n E2 00 00 E1\nvolume-macro 0 v\n 01 00 00 00 00 3F E1\n", pattern,
                   "0 p 0 0 p 0 0 p 0 0 p 0 0 5\n"};
}

TEST(ModuleBuilder, WaveformFilesAndLayoutMistakesNameTheirLine) {
  std::vector<int8_t> eight(8, 3);
  std::vector<uint8_t> sixteenBit = EncodeWaveformWav(eight);
  // In a canonical WAV header, byte 34 holds the bits per sample, so this file declares 16-bit
  // data.
  sixteenBit[34] = 16;   // bits per sample
  const std::vector<SourceFile> files = {{"s.raw", std::vector<uint8_t>(8, 1)},
                                         {"short.raw", std::vector<uint8_t>(7, 1)},
                                         {"s.wav", EncodeWaveformWav(eight)},
                                         {"s16.wav", sixteenBit},
                                         {"s.aiff", std::vector<uint8_t>(8, 1)}};
  struct LayoutCase {
    const char* layout;
    const char* message;   // empty: builds
  };
  // The column is 1-based, so "1:16" points at the file name, which starts at index 15 of "sample
  // 0 4 0 1 ". A length of 4 words needs 8 bytes, so short.raw's 7 bytes fall short. With 40000
  // words the name moves to column 20 and 80000 bytes are needed. Offset 193 is byte 0xC1.
  const LayoutCase cases[] = {
      {"sample 0 4 0 1 s.raw\n", ""},
      {"sample 0 4 0 1 s.wav\n", ""},
      {"sample 0 4 0 1 missing.raw\n", "layout.txt:1:16: missing.raw cannot be read"},
      {"sample 0 4 0 1 short.raw\n", "layout.txt:1:16: short.raw gives 7 bytes for sample 0, its length needs 8"},
      {"sample 0 4 0 1 s16.wav\n", "layout.txt:1:16: s16.wav: expected 8-bit mono PCM, found 16-bit, 1 channel(s), coding 1"},
      {"sample 0 4 0 1 s.aiff\n", "layout.txt:1:16: s.aiff: expected a file name ending in .wav (8-bit mono) or .raw"},
      {"sample 0 1 0 1 s.raw\n", "layout.txt:1:16: sample 0 is shorter than 2 words and takes no file"},
      {"sample 0 4 0 1\n", "layout.txt:1:1: sample 0 names no file and the folder has no waveforms.cpp"},
      {"sample 0 4 0 1 s.raw\ntable frequency-macros offset 193\n",
       "layout.txt:2:1: frequency macro 0 gives byte 0xC1 another value than pattern 0 there"},
      {"sample 0 4 0 1 s.raw\nbytes 2 00\n", "layout.txt:2:1: the bytes at 0x2 gives byte 0x2 another value than the header there"},
      {"sample 0 4 0 1 s.raw\nbytes 0x300 07\nbytes 0x300 08\n",
       "layout.txt:3:1: the bytes at 0x300 gives byte 0x300 another value than the bytes at 0x300 there"},
      {"sample 0 4 0 1 s.raw\nfill 0x3FFFFFF 2 00\n", "layout.txt:1:1: the module would be larger than 1 MiB"},
      {"sample 0 40000 0 1 s.raw\n", "layout.txt:1:20: s.raw gives 8 bytes for sample 0, its length needs 80000"},
      {"wavetables 0..79 200\nsample 0 4 0 1 s.raw\n", "layout.txt:1:1: wavetable 0 names no file"},
  };
  for (const LayoutCase& c : cases) {
    try {
      const std::vector<uint8_t> image = BuildModule(SmallSource(c.layout), MemoryReader(files));
      EXPECT_STREQ(c.message, "") << c.layout << ": built " << image.size() << " bytes";
    } catch (const SongSourceError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << c.layout << ": " << error.what();
      EXPECT_STRNE(c.message, "") << error.what();
    }
  }
}

// Waveform code of this test's own: sample 0 counts up from 1, wavetable 0 down from -1.
std::vector<int8_t> CountingSample(int index, size_t bytes) {
  // Only index 0 gets bytes: 1, 2, ... up to `bytes`. Any other index gets an empty vector, which
  // produces the "gives 0 bytes" error below.
  std::vector<int8_t> out;
  for (size_t i = 0; index == 0 && i < bytes; ++i) out.push_back(static_cast<int8_t>(i + 1));
  return out;
}
std::vector<int8_t> CountingWavetable(int index, size_t bytes) {
  std::vector<int8_t> out;
  // Wavetable 0 counts -1, -2, ...; 16 words are 32 bytes, -1..-32, the same bytes as down.raw.
  for (size_t i = 0; index == 0 && i < bytes; ++i) out.push_back(static_cast<int8_t>(-1 - static_cast<int>(i)));
  return out;
}

TEST(ModuleBuilder, LinesWithoutAFileTakeTheWaveformCodeTheProgramGives) {
  const WaveformCode counting{&CountingSample, &CountingWavetable};
  const std::vector<uint8_t> up = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> down;
  for (int i = 0; i < 32; ++i) down.push_back(static_cast<uint8_t>(-1 - i));
  // waveforms.cpp is present but empty. The cases with a null code show that the file alone does
  // not supply any waveform.
  const std::vector<SourceFile> files = {{"waveforms.cpp", {}}, {"up.raw", up}, {"down.raw", down}};
  // The code gives the bytes the same lines would take from files.
  EXPECT_EQ(BuildModule(SmallSource("sample 0 4 0 1\nwavetable 0 16\n"), MemoryReader(files), &counting),
            BuildModule(SmallSource("sample 0 4 0 1 up.raw\nwavetable 0 16 down.raw\n"), MemoryReader(files)));
  // Without code such a line is refused, also where the folder has its waveforms.cpp; a code without the
  // waveform gives the wrong size.
  struct CodeCase {
    const char* layout;
    const WaveformCode* code;
    const char* message;
  };
  // With the intro song's own code, a 4-word sample 0 without a file builds.
  const WaveformCode song = kSongWaveformCode;
  const CodeCase cases[] = {
      {"sample 0 4 0 1\n", nullptr, "layout.txt:1:1: sample 0 names no file and this program runs no waveforms.cpp"},
      {"sample 0 4 0 1 up.raw\nwavetable 0 16\n", nullptr,
       "layout.txt:2:1: wavetable 0 names no file and this program runs no waveforms.cpp"},
      {"sample 0 4 0 1 up.raw\nwavetable 1 16\n", &counting,
       "layout.txt:2:1: waveforms.cpp gives 0 bytes for wavetable 1, its length needs 32"},
      {"sample 0 4 0 1\n", &song, ""},
  };
  for (const CodeCase& c : cases) {
    try {
      const std::vector<uint8_t> image = BuildModule(SmallSource(c.layout), MemoryReader(files), c.code);
      EXPECT_STREQ(c.message, "") << c.layout << ": built " << image.size() << " bytes";
    } catch (const SongSourceError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << c.layout << ": " << error.what();
      EXPECT_STRNE(c.message, "") << error.what();
    }
  }
}

TEST(ModuleBuilder, TooMuchSampleDataIsRefusedAsTheLoaderWould) {
  std::vector<SourceFile> files;
  std::string layout;
  // Each of the 80 wavetables has 128 words, which is 256 bytes read from its own file.
  for (int w = 0; w < 80; ++w) {
    std::string name = std::to_string(w);
    name += ".raw";
    files.push_back({name, std::vector<uint8_t>(256, 0)});
    layout += "wavetable ";
    layout += std::to_string(w);
    layout += " 128 ";
    layout += name;
    layout += "\n";
  }
  files.push_back({"big.raw", std::vector<uint8_t>(2 * 30000, 0)});
  layout += "sample 0 30000 0 1 big.raw\n";   // 60002 + 80 x 256 = 80482 bytes: fits
  // The expected size is the 180-byte header, one 13-byte sequence row, a 64-byte pattern, two
  // 64-byte macros, the sample's 60002 bytes and 80 × 256 wavetable bytes.
  EXPECT_EQ(BuildModule(SmallSource(layout), MemoryReader(files)).size(), 180u + 13 + 64 * 3 + 60002 + 80 * 256);
  files.back().bytes.resize(2 * 30800);
  // Only the sample line contains "30000". At 30800 words the sample takes 61600 bytes, and 61600
  // + 20480 = 82080, which is more than 81920.
  layout.replace(layout.find("30000"), 5, "30800");
  try {
    BuildModule(SmallSource(layout), MemoryReader(files));
    ADD_FAILURE() << "accepted";
  } catch (const SongSourceError& error) {
    EXPECT_STREQ(error.what(), "layout.txt:1:1: the module would be refused: too much sample data (at most 81920 bytes)");
  }
}

TEST(WaveformFile, WavKeepsEveryByteAndSkipsForeignChunks) {
  std::vector<int8_t> bytes;
  for (int b = -128; b < 128; ++b) bytes.push_back(static_cast<int8_t>(b));
  // The extra byte makes 257 bytes, an odd count, so the data chunk needs a pad byte.
  bytes.push_back(5);   // an odd count: the data chunk is padded
  std::vector<uint8_t> wav = EncodeWaveformWav(bytes);
  EXPECT_EQ(DecodeWaveformFile("x.wav", wav), bytes);
  // A LIST chunk between 'fmt ' and 'data', as sound editors write.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 36 is where the encoder's fmt chunk ends. The 3-byte LIST body plus its pad byte makes
  // a 12-byte chunk that the decoder has to step over.
  wav.insert(wav.begin() + 36, list.begin(), list.end());
  // The upper-case extension is accepted too.
  EXPECT_EQ(DecodeWaveformFile("x.WAV", wav), bytes);
  // Cutting the file to 50 bytes leaves the data chunk short, which must throw.
  wav.resize(50);
  EXPECT_THROW(DecodeWaveformFile("x.wav", wav), std::runtime_error);
  // A .raw file is taken byte for byte as signed: 0x80 reads as -128 and 0x7F as 127.
  EXPECT_EQ(DecodeWaveformFile("x.raw", {0x80, 0x7F}), (std::vector<int8_t>{-128, 127}));
}

TEST(SourceFolder, BuildsInMemoryAndItsStampFollowsEveryChange) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "zelvo-source-folder";
  std::filesystem::remove_all(folder);
  const std::vector<uint8_t> module = FourVoiceSong().Build();
  const DecompiledSong song = DecompileModule(module.data(), module.size());
  std::filesystem::create_directories(folder / "samples");
  const auto write = [&folder](const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
  };
  for (const SourceFile& f : song.files) write(f.name, std::string(f.bytes.begin(), f.bytes.end()));
  write("layout.txt", song.texts.layout);
  write("macros.txt", song.texts.macros);
  write("patterns.txt", song.texts.patterns);
  write("sequence.txt", song.texts.sequence);

  // Building from disk must give the original module, the same as the in-memory round trip.
  const ModuleBuild built = BuildModuleFromSource(folder);
  ASSERT_TRUE(built.ok) << built.error;
  EXPECT_EQ(built.image, module);

  const uint64_t before = SourceFolderStamp(folder);
  EXPECT_NE(before, 0u);
  EXPECT_EQ(SourceFolderStamp(folder), before) << "the same files give the same stamp";
  // The appended line has an `x` where a number belongs. The stamp must change, and the build
  // error must point at sequence.txt.
  write("sequence.txt", song.texts.sequence + "   2   | 0 0 0 | 0 0 0 | 0 0 0 | 0 0 x | 0\n");
  const uint64_t edited = SourceFolderStamp(folder);
  EXPECT_NE(edited, before);
  const ModuleBuild broken = BuildModuleFromSource(folder);
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.error.rfind("sequence.txt:", 0), 0u) << broken.error;
  // An added file changes the stamp even though it is empty and no build reads it.
  write("extra.txt", "");
  EXPECT_NE(SourceFolderStamp(folder), edited) << "a new file changes the stamp";
  // A folder that does not exist gives stamp 0, which is why the stamp of a real folder is checked
  // to be nonzero.
  EXPECT_EQ(SourceFolderStamp(folder / "no-such-folder"), 0u);
  std::filesystem::remove_all(folder);
}

TEST(WaveformShape, NamesOnlyWhatIsClear) {
  const struct {
    std::vector<int8_t> bytes;
    const char* shape;
  } cases[] = {
      {{100, 100, 100, 100, -100, -100, -100, -100}, "square"},
      {{100, 100, -100, -100, -100, -100, -100, -100}, "pulse"},
      {{100, -100, 100, -100, -100, -100, -100, -100}, ""},              // two pulses: no single shape
      {{-120, -90, -60, -30, 0, 30, 60, 90}, "saw"},
      {{90, 60, 30, 0, -30, -60, -90, -120}, "saw"},
      {{-120, -60, 0, 60, 120, 60, 0, -60}, "triangle"},
      {{0, 48, 90, 117, 127, 117, 90, 48, 0, -48, -90, -117, -127, -117, -90, -48}, ""},   // a sine: curved
      {{12, -80, 55, 3, -128, 90, -7, 64}, ""},                          // noise
      {{1, 2, 3}, ""},
  };
  // The bytes are printed with each failure, since the shape alone does not say which case failed.
  for (const auto& c : cases) EXPECT_EQ(WaveformShape(c.bytes), c.shape) << ::testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace zelvo
