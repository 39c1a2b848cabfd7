// The embedded song: the committed module is exactly what its source builds, the program carries those
// bytes, its structure is the one the intro relies on, and one pass plays as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "assets/song/embedded_song.h"
#include "assets/song/song_waveforms.h"
#include "fc14text/song_module_builder.h"
#include "player/offline_song.h"

namespace zelvo {
namespace {

// The folder is resolved against the source tree, so every test reads the committed module from
// the checkout rather than from anything the build produced.
const std::filesystem::path kSongFolder = std::filesystem::path(ZELVO_SOURCE_DIR) / "assets" / "song";

// Reads the whole file as raw bytes; a missing file yields an empty vector, which the size
// assertions then catch before any indexed read.
std::vector<uint8_t> CommittedModule() {
  std::ifstream in(kSongFolder / "zelvo_song.fc14", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Big-endian 32-bit read with no bounds check; callers keep `at + 3` inside the 5992 bytes.
uint32_t Read32(const std::vector<uint8_t>& m, size_t at) {
  return uint32_t{m[at]} << 24 | uint32_t{m[at + 1]} << 16 | uint32_t{m[at + 2]} << 8 | m[at + 3];
}
uint16_t Read16(const std::vector<uint8_t>& m, size_t at) {
  return static_cast<uint16_t>(m[at] << 8 | m[at + 1]);
}

// Copies `count` bytes starting at `at`; the caller must keep `at + count` within the module.
std::vector<uint8_t> Bytes(const std::vector<uint8_t>& m, size_t at, size_t count) {
  return std::vector<uint8_t>(m.begin() + static_cast<std::ptrdiff_t>(at),
                              m.begin() + static_cast<std::ptrdiff_t>(at + count));
}

TEST(EmbeddedSong, CommittedModuleIsWhatTheSourceBuilds) {
  const std::vector<uint8_t> committed = CommittedModule();
  // The size is asserted first so that a wrong file stops here instead of producing a long
  // byte-by-byte mismatch.
  ASSERT_EQ(committed.size(), 5992u);
  EXPECT_EQ(BuildSongModule(kSongFolder / "source", &kSongWaveformCode), committed)
      << "rebuild it: cmake --build --preset release --target song-module";
}

TEST(EmbeddedSong, ProgramCarriesTheCommittedModule) {
  const std::span<const uint8_t> embedded = EmbeddedSong();
  const std::vector<uint8_t> committed = CommittedModule();
  // The four-iterator form also fails when the lengths differ, so a shorter embedded copy cannot
  // pass as a prefix.
  EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), committed.begin(), committed.end()));
}

TEST(EmbeddedSong, HeaderStatesTheTablesTheIntroExpects) {
  const std::vector<uint8_t> m = CommittedModule();
  ASSERT_EQ(m.size(), 5992u);
  EXPECT_EQ(Bytes(m, 0, 4), (std::vector<uint8_t>{'F', 'C', '1', '4'}));
  struct Field {
    size_t offset;
    uint32_t value;
    const char* name;
  };
  // Each table begins where the previous one ends: the sequence starts at 180 (40 header bytes, 10
  // six-byte sample entries, 80 wavetable lengths), holds 16 entries of 13 bytes (208), then 14
  // patterns of 64, 12 and 9 macros of 64.
  const Field fields[] = {
      {4, 208, "sequence length (16 entries)"},
      {8, 180 + 208, "pattern offset"},
      {12, 896, "pattern length (14 patterns)"},
      {16, 388 + 896, "frequency-macro offset"},
      {20, 768, "frequency-macro length (12 macros)"},
      {24, 1284 + 768, "volume-macro offset"},
      {28, 576, "volume-macro length (9 macros)"},
      {32, 2052 + 576, "sample-data offset"},
      {36, 2628 + 2020, "wavetable offset: sample data + the drum's 2020 bytes"},
  };
  for (const Field& f : fields) EXPECT_EQ(Read32(m, f.offset), f.value) << f.name;
  // The header gives no length for the sample data, so its extent is whatever lies between offset
  // 2628 and the end of the file.
  EXPECT_EQ(2628u + 3364u, m.size()) << "3364 bytes of sample data end the file";

  EXPECT_EQ(Read16(m, 40), 1009) << "sample 0 length";
  EXPECT_EQ(Read16(m, 42), 0) << "sample 0 repeat start";
  EXPECT_EQ(Read16(m, 44), 1) << "sample 0 repeat length: plays once";
  // Sample entries are 6 bytes from offset 40 (length, repeat start, repeat length, each 16-bit);
  // samples 1 to 9 must be all zero.
  for (size_t s = 1; s < 10; ++s) {
    EXPECT_EQ(Bytes(m, 40 + 6 * s, 6), std::vector<uint8_t>(6, 0)) << "sample " << s << " is empty";
  }
  // One length byte per wavetable at offsets 100 to 179, counted in words: 32×16 + 8×8 + 96 from
  // the tail is 672 words, which is 1344 bytes, and 2020 + 1344 gives the 3364 checked above.
  std::vector<uint8_t> lengths(80, 0);
  std::fill(lengths.begin(), lengths.begin() + 32, 16);
  std::fill(lengths.begin() + 32, lengths.begin() + 40, 8);
  const uint8_t tail[] = {16, 8, 16, 16, 8, 8, 16, 8};
  std::copy(std::begin(tail), std::end(tail), lengths.begin() + 40);
  EXPECT_EQ(Bytes(m, 100, 80), lengths);
}

TEST(EmbeddedSong, LoaderPlacesSamplesAndWavetablesBackToBack) {
  const std::vector<uint8_t> m = CommittedModule();
  auto song = std::make_unique<OfflineSong>();
  ASSERT_TRUE(LoadOfflineSong(*song, m.data(), m.size()).ok);
  const Replayer& r = song->replayer;
  // 16 is the 208-byte sequence table divided by 13 bytes per entry.
  EXPECT_EQ(r.sequenceCount, 16u);
  EXPECT_EQ(r.patternCount, 14);
  EXPECT_EQ(r.frequencyMacroCount, 12);
  EXPECT_EQ(r.volumeMacroCount, 9);
  const SampleEntry& drum = r.song.SampleTable[0];
  EXPECT_EQ(drum.start, 0u);
  EXPECT_EQ(drum.length, 1009);
  EXPECT_EQ(drum.repeatStart, 0);
  EXPECT_EQ(drum.repeatLength, 1);
  for (int s = 1; s < 10; ++s) {
    // Empty samples point at 2020, just past the drum, so they occupy no space.
    EXPECT_EQ(r.song.SampleTable[s].start, 2020u) << "sample " << s;
    EXPECT_EQ(r.song.SampleTable[s].length, 0) << "sample " << s;
  }
  uint32_t expectedStart = 2020;
  for (int w = 0; w < 80; ++w) {
    const SampleEntry& e = r.song.SampleTable[10 + w];
    EXPECT_EQ(e.start, expectedStart) << "wavetable " << w;
    EXPECT_EQ(e.repeatLength, e.length) << "wavetable " << w << " loops over all of its words";
    // Only lengths of 2 words or more advance the start; here lengths 16 and 8 add 32 and 16
    // bytes, and the zero-length entries 48 to 79 add nothing.
    if (e.length >= 2) expectedStart += 2u * e.length;
  }
  EXPECT_EQ(expectedStart, 3364u);
  // The loader keeps the module's sample region byte for byte, starting at the offset stated at
  // header offset 32.
  EXPECT_EQ(std::memcmp(m.data() + 2628, r.song.sampleData, 3364), 0) << "sample data copied as it stands";
}

// Follows a frequency macro the way the replayer reads it (commands with their operands, E0 loops and
// E7 jumps) until it ends or comes back to a byte it has read, and counts its restarts (E2).
int RestartsInFrequencyMacro(const std::vector<uint8_t>& m, int macro) {
  // 1284 is the frequency-macro offset from the header; each macro is 64 bytes.
  const size_t base = 1284;
  // Pairs already visited end the walk, so E0 loops and E7 jumps that lead back to a visited byte
  // cannot make it run forever.
  std::set<std::pair<int, int>> seen;
  int position = 0;
  int restarts = 0;
  // The walk also stops once a step carries the position past the macro's 64 bytes.
  while (seen.insert({macro, position}).second && position < 64) {
    const uint8_t b = m[base + 64 * static_cast<size_t>(macro) + static_cast<size_t>(position)];
    // On the last byte the operand reads as 0 instead of the first byte of the next macro.
    const uint8_t operand = position + 1 < 64 ? m[base + 64 * static_cast<size_t>(macro) + static_cast<size_t>(position) + 1] : 0;
    switch (b) {
      case 0xE1: return restarts;
      // The mask keeps the jump target within 0 to 63.
      case 0xE0: position = operand & 0x3F; break;
      case 0xE7: macro = operand; position = 0; break;
      case 0xE2: ++restarts; position += 3; break;
      case 0xE4: position += 3; break;
      case 0xE3: case 0xE9: case 0xEA: position += 4; break;
      case 0xE8: position += 2; break;
      default: position += 1; break;
    }
    // There are 12 frequency macros, so a jump to a higher number ends the walk rather than
    // reading beyond the table.
    if (macro >= 12) return restarts;
  }
  return restarts;
}

TEST(EmbeddedSong, MacrosTheEffectEngineIsKnownBy) {
  const std::vector<uint8_t> m = CommittedModule();
  const size_t frequencyMacros = 1284;
  // 2052 is the volume-macro offset; the lead is volume macro 1 at 2116, whose byte 1 names the
  // frequency macro that the restart check follows.
  const size_t volumeMacros = 2052;
  EXPECT_EQ(Bytes(m, frequencyMacros + 0 * 64, 7), (std::vector<uint8_t>{0xE2, 0x0A, 0x00, 0x0C, 0xE4, 0x0B, 0x00}))
      << "frequency macro 0: octave arpeggio over the pulse sweep";
  EXPECT_EQ(Bytes(m, frequencyMacros + 10 * 64, 7), (std::vector<uint8_t>{0xE2, 0x00, 0x98, 0x98, 0xE2, 0x19, 0x00}))
      << "frequency macro 10: two ticks of the drum sample, then wavetable 15 at the note";
  const size_t lead = volumeMacros + 1 * 64;
  EXPECT_EQ(m[lead], 1) << "volume macro 1 speed";
  EXPECT_EQ(Bytes(m, lead + 5, 8), (std::vector<uint8_t>{0x2F, 0x28, 0x24, 0x20, 0x20, 0xE8, 0x40, 0x1C}));
  EXPECT_EQ(RestartsInFrequencyMacro(m, m[lead + 1]), 1) << "volume macro 1's frequency macro restarts only once";
}

TEST(EmbeddedSong, OnlyTheFirstEntrySetsTheSpeed) {
  const std::vector<uint8_t> m = CommittedModule();
  for (size_t entry = 0; entry < 16; ++entry) {
    // Sequence entries are 13 bytes from offset 180, and byte 12 holds the speed: 5 for entry 0
    // and 0 for every later entry.
    EXPECT_EQ(m[180 + 13 * entry + 12], entry == 0 ? 5 : 0) << "entry " << entry;
  }
}

TEST(EmbeddedSong, OnePassIsSixteenFullPatternsAtSpeedFive) {
  const std::vector<uint8_t> m = CommittedModule();
  auto song = std::make_unique<OfflineSong>();
  ASSERT_TRUE(LoadOfflineSong(*song, m.data(), m.size()).ok);
  // 16 sequence entries × 32 rows × 5 ticks per row is 2560 ticks.
  EXPECT_EQ(MeasurePass(*song), 16u * 32u * 5u);   // 51.2 seconds
}

// Plays one pass and checks, for every voice and tick, what the voice is asked to play: an instrument
// the module has, and a pitch inside the period table's four octaves or the octave below them, never
// the clamped entries (note index 48..59 and 120..127), which a careless transpose would reach.
TEST(EmbeddedSong, EveryNotePlaysAtARealPitchWithARealInstrument) {
  const std::vector<uint8_t> m = CommittedModule();
  auto song = std::make_unique<OfflineSong>();
  ASSERT_TRUE(LoadOfflineSong(*song, m.data(), m.size()).ok);
  StartOfflineSong(*song);
  Replayer& r = song->replayer;
  // 2560 ticks is the one pass measured above.
  for (int tick = 1; tick <= 2560; ++tick) {
    ReplayerTick(r, song->audio);
    for (int v = 0; v < 4; ++v) {
      const VoiceState& voice = r.voices[v];
      if (voice.note == 0) continue;
      ASSERT_NE(voice.frequencyMacro, 255u) << "voice " << v << " tick " << tick << ": silent instrument";
      const uint8_t value = voice.macroValue;
      // With the high bit set the value is an absolute index in its low 7 bits (0x98 gives 24);
      // otherwise it is added to note and transpose and wrapped, so value 12 on note 40 gives 52,
      // which falls in the rejected range.
      const int index = (value & 0x80) ? (value & 0x7F) : ((value + voice.note + voice.transpose) & 0x7F);
      ASSERT_FALSE((index >= 48 && index < 60) || index >= 120)
          << "voice " << v << " tick " << tick << ": note index " << index;
    }
  }
}

// Every voice keeps sounding: rendered alone (the others silenced through an instrument number
// beyond the module's), no voice is quiet for longer than 2 seconds in a pass.
TEST(EmbeddedSong, NoVoiceFallsSilentForLong) {
  const std::vector<uint8_t> m = CommittedModule();
  for (int solo = 0; solo < 4; ++solo) {
    auto song = std::make_unique<OfflineSong>();
    ASSERT_TRUE(LoadOfflineSong(*song, m.data(), m.size()).ok);
    for (int entry = 0; entry < 16; ++entry) {
      for (int v = 0; v < 4; ++v) {
        // The third of each voice's three bytes in an entry is overwritten with 100 for all four
        // voices except the solo voice.
        if (v != solo) song->replayer.song.sequences[entry].bytes[3 * v + 2] = 100;
      }
    }
    StartOfflineSong(*song);
    const size_t channel = (solo == 0 || solo == 3) ? 0 : 1;   // voices 0 and 3 left, 1 and 2 right
    std::vector<uint8_t> tick(kTickBytes);
    int quietTicks = 0;
    int longestQuiet = 0;
    for (int t = 0; t < 2560; ++t) {
      RenderOfflineTick(*song, tick.data());
      int peak = 0;
      // Each frame is 4 bytes, a little-endian 16-bit left sample followed by right, so `at`
      // selects the solo voice's channel.
      for (size_t f = 0; f < kTickBytes / 4; ++f) {
        const size_t at = 4 * f + 2 * channel;
        peak = std::max(peak, std::abs(static_cast<int16_t>(tick[at] | tick[at + 1] << 8)));
      }
      quietTicks = peak < 33 ? quietTicks + 1 : 0;   // below -60 dBFS
      longestQuiet = std::max(longestQuiet, quietTicks);
    }
    // At 50 ticks a second (2560 ticks in 51.2 s), 100 ticks is the 2-second limit.
    EXPECT_LE(longestQuiet, 100) << "voice " << solo << " is quiet for " << longestQuiet << " ticks";
  }
}

}  // namespace
}  // namespace zelvo
