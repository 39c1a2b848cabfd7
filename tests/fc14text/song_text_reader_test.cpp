// The fc14text library's reader and writer: what the text notation turns into, and the mistakes it refuses with
// the file and line that hold them.
#include <gtest/gtest.h>

#include <string>

#include "fc14text/fc14_image_writer.h"
#include "fc14text/song_text_reader.h"

namespace zelvo {
namespace {

// A pattern text of `rows` rows whose row `at` is `row` and every other row is empty.
std::string PatternText(const std::string& name, int rows = 32, int at = -1, const std::string& row = "") {
  // The header always names pattern index 0; a test that needs another index overwrites its first
  // 9 characters, "pattern 0", as SequenceLayoutAndMacros does for pattern q.
  std::string text = "pattern 0 " + name + "\n";
  for (int i = 0; i < rows; ++i) {
    // Each row line starts with its row number counted from 0; with the default `at` of -1 no row
    // matches, so every row is the empty "--- ..".
    text += std::to_string(i) + " " + (i == at ? row : std::string("--- ..")) + "\n";
  }
  return text;
}

// A source the reader accepts, so each test can change a single file and blame the result on that
// change.
SongTexts MinimalTexts() {
  SongTexts t;
  // Sample 0 is 4 words long with repeat start 0 and repeat length 1; wavetables 0 through 1 are
  // each 16 long.
  t.layout = "sample 0 4 0 1\nwavetables 0..1 16\n";
  // Raw hex bytes after each header; E1 is the byte that the `end` command also writes, as
  // RawBytesCommandsAndLayoutLines shows.
  t.macros = "frequency-macro 0 f\n E2 0A 00 E1\nvolume-macro 0 v\n 01 00 00 00 00 3F E1\n";
  t.patterns = PatternText("p");
  // Step 0 gives each of the four voices pattern p with two zero numbers, and the final 5 lands in
  // byte 12 of the entry; the '|' separators may be left out, as the sequence in
  // SequenceLayoutAndMacros shows.
  t.sequence = "0 | p 0 0 | p 0 0 | p 0 0 | p 0 0 | 5\n";
  return t;
}

// The reader fills `song` in place and reports a refused source by throwing SongSourceError.
SongSource Parse(const SongTexts& texts) {
  SongSource song;
  ParseSongTexts(texts, song);
  return song;
}

// The rows' bytes (note, info) of a pattern of which only row 2 and 3 are given.
std::array<uint8_t, 4> RowsTwoAndThree(const std::string& row2, const std::string& row3) {
  // Every row takes two bytes, note then info, so row 2 is bytes 4 and 5 and row 3 is bytes 6 and
  // 7.
  SongTexts t = MinimalTexts();
  t.patterns = "pattern 0 p\n0 --- ..\n1 --- ..\n2 " + row2 + "\n3 " + row3 + "\n";
  // Rows 4 to 31 are filled in because a pattern without an end mark must have all 32 rows.
  for (int i = 4; i < 32; ++i) t.patterns += std::to_string(i) + " --- ..\n";
  const SongSource song = Parse(t);
  return {song.patterns[0][4], song.patterns[0][5], song.patterns[0][6], song.patterns[0][7]};
}

TEST(SongTextReader, RowsBecomeNoteAndInfoBytes) {
  struct Case {
    const char* row2;
    const char* row3;
    std::array<uint8_t, 4> bytes;
  };
  // For example, "D-5 01 P-3" sets bit 7 of row 2's info (0x01 | 0x80 = 0x81) and writes 0x20 | 3
  // = 0x23 as row 3's info, which the text leaves as "..".
  const Case cases[] = {
      {"A-4 01", "--- ..", {33, 0x01, 0, 0}},          // 440 Hz on a 32-byte wavetable
      {"G#4 1F  # a comment", "--- ..", {32, 0x1F, 0, 0}},   // '#' inside a note is no comment
      {"B-5 00", "--- ..", {47, 0, 0, 0}},              // the highest note below the clamped entries
      {"C-3 00", "--- ..", {12, 0, 0, 0}},
      {"A-1 04", "--- ..", {69, 0x04, 0, 0}},           // octave 1: the period table's octave below
      {"C-2 04", "--- ..", {72, 0x04, 0, 0}},           // note 0 means "no note": C-2 is note 72
      {"D-5 01 P+4", "--- ..", {38, 0x81, 0, 4}},       // slide up: the next row's info is the speed
      {"D-5 01 P-3", "--- ..", {38, 0x81, 0, 0x23}},    // slide down: bit 5 set
      {"--- .. P0", "--- ..", {0, 0x40, 0, 0}},         // end of a slide
  };
  // Streaming `row2` names the failing case in the message.
  for (const Case& c : cases) EXPECT_EQ(RowsTwoAndThree(c.row2, c.row3), c.bytes) << c.row2;
}

TEST(SongTextReader, EndMarkClosesThePatternEarly) {
  SongTexts t = MinimalTexts();
  t.patterns = "pattern 0 p\n0 A-4 01\n1 === ..\n";
  // "===" on row 1 writes note byte 0x49 at byte 2, and the pattern is accepted with only two
  // rows.
  EXPECT_EQ(Parse(t).patterns[0][2], 0x49);
  // A row line after the end mark turns the accepted source into a refused one.
  t.patterns += "2 --- ..\n";
  EXPECT_THROW(Parse(t), SongSourceError) << "no row after the end mark";
}

TEST(SongTextReader, SequenceLayoutAndMacros) {
  SongTexts t = MinimalTexts();
  // Adds a second pattern named q as index 1.
  t.patterns += PatternText("q").replace(0, 9, "pattern 1");
  // Each line is a step number, four voices of pattern (by name or by number), transpose and a
  // second value, then the speed. Traced: -12 becomes 0xF4, -2 becomes 0xFE, "1 0 0" selects
  // pattern 1 directly, and 5 ends the entry.
  t.sequence = "0  p -12 7  q 5 -2  1 0 0  0 3 1  5\n1  q 0 0  q 0 0  q 0 0  q 0 0  0\n";
  // Wavetables 32 to 39 are never declared and keep length 0, while wavetable 40 gets 200 on its
  // own line.
  t.layout = "sample 0 1009 0 1\nwavetables 0..31 16\nwavetable 40 200\n";
  const SongSource song = Parse(t);
  ASSERT_EQ(song.sequence.size(), 2u);
  EXPECT_EQ(song.sequence[0], (Fc14SequenceEntry{0, 0xF4, 7, 1, 5, 0xFE, 1, 0, 0, 0, 3, 1, 5}));
  EXPECT_EQ(song.samples[0].length, 1009);
  EXPECT_EQ(song.samples[0].repeatLength, 1);
  EXPECT_EQ(song.wavetableLengths[31], 16);
  EXPECT_EQ(song.wavetableLengths[32], 0);
  EXPECT_EQ(song.wavetableLengths[40], 200);
  ASSERT_EQ(song.frequencyMacros.size(), 1u);
  EXPECT_EQ(song.frequencyMacros[0][2], 0x00);
  EXPECT_EQ(song.frequencyMacros[0][3], 0xE1);
  // Bytes past the macro's end stay zero up to index 63, the 64th and last.
  EXPECT_EQ(song.frequencyMacros[0][63], 0x00);
  EXPECT_EQ(song.volumeMacros[0][5], 0x3F);
}

TEST(SongTextReader, MistakesAreRefusedWithTheirLine) {
  struct Case {
    const char* what;
    SongTexts texts;
    const char* message;
  };
  const SongTexts ok = MinimalTexts();
  // Copies the minimal source and applies one edit, so each case differs from an accepted source
  // in a single file.
  auto with = [&ok](auto change) {
    SongTexts t = ok;
    change(t);
    return t;
  };
  const Case cases[] = {
      {"65-byte macro",
       with([](SongTexts& t) {
         t.macros = "frequency-macro 0 f\n";
         // Each byte takes 3 characters starting at column 1, so the 65th byte (index 64) starts
         // at column 1 + 64 × 3 = 193, the column the error names.
         for (int i = 0; i < 65; ++i) t.macros += "00 ";
       }),
       "macros.txt:2:193: a macro holds at most 64 bytes"},
      {"macros out of order", with([](SongTexts& t) { t.macros = "volume-macro 1 v\n01\n"; }),
       "macros.txt:1:14: volume-macro 1 out of order"},
      {"short pattern", with([](SongTexts& t) { t.patterns = PatternText("p", 31); }),
       "patterns.txt:1:1: pattern 'p' has 31 rows"},
      {"row skipped",
       with([](SongTexts& t) { t.patterns = "pattern 0 p\n0 --- ..\n2 --- ..\n"; }),
       "patterns.txt:3:1: expected row 1, found row 2"},
      {"note on the slide's value row",
       with([](SongTexts& t) { t.patterns = "pattern 0 p\n0 A-4 01 P+2\n1 B-4 01\n"; }),
       "patterns.txt:3:3: this row carries the portamento value of line 2"},
      {"slide on the last row", with([](SongTexts& t) { t.patterns = PatternText("p", 32, 31, "A-4 01 P+2"); }),
       "patterns.txt:33:11: a portamento on the last row"},
      {"note too high", with([](SongTexts& t) { t.patterns = PatternText("p", 32, 4, "C-6 01"); }),
       "patterns.txt:6:3: expected a note"},
      {"instrument beyond 6 bits", with([](SongTexts& t) { t.patterns = PatternText("p", 32, 0, "A-4 40"); }),
       "patterns.txt:2:7: an instrument is 00..3F"},
      {"unknown pattern",
       with([](SongTexts& t) { t.sequence = "0 p 0 0 p 0 0 x 0 0 p 0 0 5\n"; }),
       "sequence.txt:1:15: no pattern named 'x'"},
      {"transpose out of range",
       with([](SongTexts& t) { t.sequence = "0 p 200 0 p 0 0 p 0 0 p 0 0 5\n"; }),
       "sequence.txt:1:5: expected a number from -128 to 127, found '200'"},
      {"missing speed", with([](SongTexts& t) { t.sequence = "0 p 0 0 p 0 0 p 0 0 p 0 0\n"; }),
       "sequence.txt:1:26: expected 'STEP'"},
      {"no sequence", with([](SongTexts& t) { t.sequence = "# nothing\n"; }),
       "sequence.txt:1:1: the sequence needs at least one step"},
      {"bad layout line", with([](SongTexts& t) { t.layout = "\nsample 0 4\n"; }), "layout.txt:2:11: expected"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.texts);
      // Reaching this line means the reader took a source it should refuse.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const SongSourceError& error) {
      // rfind(..., 0) == 0 only checks that the error text begins with the expected message, so a
      // case may give just the start of it.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << c.what << ": " << error.what();
    }
  }
}

TEST(SongTextReader, RawBytesCommandsAndLayoutLines) {
  SongTexts t = MinimalTexts();
  // "$HH" gives a whole note or info byte. After "=== $81" closes row 3 at bytes 6 and 7, the
  // after-end lines append 07 08 09 at bytes 8 to 10, and byte 11 stays zero.
  t.patterns = "pattern 0 p\n0 $80 $C5\n1 --- 05\n2 $BF 3F\n3 === $81\nafter-end 07 08\nafter-end 09\n";
  // Traced: set-waveform is E2, vibrato E3, goto-macro E7 and end E1; in the volume macro,
  // volume-slide is EA, sustain E8 and loop E0. Operands and raw bytes such as 00 and E5 pass
  // through unchanged.
  t.macros = "frequency-macro 0 f\n set-waveform 0A 00 vibrato 01 02 E5 goto-macro 03 end\n"
             "volume-macro 0 v\n 01 00 00 00 00 volume-slide FC 08 sustain 10 loop 05 E5\n";
  // A sample line may end with a file name and "tail" with two bytes. "fill 700 3 EE" is an
  // offset, a count and the byte repeated, and "bytes 0x1F0 01 02" puts raw bytes at an offset.
  t.layout = "sample 0 4 0 1 s.raw tail 7F 80\nwavetable 2 200 w.wav\ntable sequence extra 12\n"
             "table patterns offset 0x200 extra 63\ntable sample-data offset 4096\nwavetable-offset 0xFFFFFFFF\n"
             "bytes 0x1F0 01 02\nfill 700 3 EE\n";
  const SongSource song = Parse(t);
  const std::vector<uint8_t> rows(song.patterns[0].begin(), song.patterns[0].begin() + 12);
  EXPECT_EQ(rows, (std::vector<uint8_t>{0x80, 0xC5, 0, 5, 0xBF, 0x3F, 0x49, 0x81, 7, 8, 9, 0}));
  const std::vector<uint8_t> frequency(song.frequencyMacros[0].begin(), song.frequencyMacros[0].begin() + 10);
  EXPECT_EQ(frequency, (std::vector<uint8_t>{0xE2, 0x0A, 0x00, 0xE3, 0x01, 0x02, 0xE5, 0xE7, 0x03, 0xE1}));
  const std::vector<uint8_t> volume(song.volumeMacros[0].begin() + 5, song.volumeMacros[0].begin() + 13);
  EXPECT_EQ(volume, (std::vector<uint8_t>{0xEA, 0xFC, 0x08, 0xE8, 0x10, 0xE0, 0x05, 0xE5}));
  EXPECT_EQ(song.sampleOrigins[0].file, "s.raw");
  EXPECT_EQ(song.sampleOrigins[0].origin, "layout.txt:1:16");
  EXPECT_EQ(song.layout.sampleTails[0], (std::array<uint8_t, 2>{0x7F, 0x80}));
  EXPECT_EQ(song.wavetableLengths[2], 200);
  EXPECT_EQ(song.wavetableOrigins[2].file, "w.wav");
  EXPECT_EQ(song.layout.sequence.extra, 12u);
  EXPECT_EQ(song.layout.patterns.offset, 0x200u);
  EXPECT_EQ(song.layout.patterns.extra, 63u);
  // A table with no "table" line has no offset set.
  EXPECT_FALSE(song.layout.frequencyMacros.offset.has_value());
  EXPECT_EQ(song.layout.sampleData.offset, 4096u);
  // 0xFFFFFFFF is the largest offset accepted, the last value below 2^32.
  EXPECT_EQ(song.layout.wavetableOffset, 0xFFFFFFFFu);
  ASSERT_EQ(song.layout.looseBytes.size(), 2u);
  EXPECT_EQ(song.layout.looseBytes[0].offset, 0x1F0u);
  EXPECT_EQ(song.layout.looseBytes[1].bytes, (std::vector<uint8_t>{0xEE, 0xEE, 0xEE}));
}

// Each case replaces one file of the minimal source; the error names file, line and column.
TEST(SongTextReader, NotationMistakesNameLineAndColumn) {
  struct Case {
    SongTexts texts;
    const char* message;
  };
  // Each helper replaces one file of the minimal source.
  const auto layout = [](std::string text) { SongTexts t = MinimalTexts(); t.layout = std::move(text); return t; };
  const auto macros = [](const char* text) { SongTexts t = MinimalTexts(); t.macros = text; return t; };
  const auto patterns = [](std::string text) { SongTexts t = MinimalTexts(); t.patterns = std::move(text); return t; };
  const Case cases[] = {
      {layout("sample 0 4 0 1 s.raw tail 7F\n"), "layout.txt:1:22: expected 'tail' and the 2 bytes behind the sample"},
      {layout("sample 0 1 0 1 tail 00 00\n"), "layout.txt:1:16: a sample shorter than 2 words has no bytes behind it"},
      {layout("sample 2 4 0 1\nsample 2 4 0 1\n"), "layout.txt:2:8: sample 2 is declared twice (first on line 1)"},
      {layout("wavetables 0..3 16 w.wav\n"), "layout.txt:1:20: a file holds one wavetable"},
      {layout("wavetables 5..3 16\n"), "layout.txt:1:15: expected a number from 5 to 79, found '3'"},
      {layout("table voices offset 4\n"), "layout.txt:1:7: expected a table: sequence, patterns"},
      {layout("table sequence offset 4\n"), "layout.txt:1:16: expected 'extra', found 'offset'"},
      {layout("table patterns extra 64\n"), "layout.txt:1:22: expected a number from 0 to 63, found '64'"},
      {layout("table patterns offset\n"), "layout.txt:1:22: expected a value after 'offset'"},
      {layout("table patterns offset 0x100000000\n"), "layout.txt:1:23: expected an offset (decimal, or hex after 0x) below 2^32"},
      {layout("bytes 12 1G\n"), "layout.txt:1:10: expected a byte as two hex digits, found '1G'"},
      // Every blank separates words and lines are counted past comments and empty lines; a zero byte
      // is a character of its word.
      {layout("# a comment\n\n\t bytes\v12\f1G\r\n"), "layout.txt:3:12: expected a byte as two hex digits, found '1G'"},
      {layout(std::string("bytes 12 \0A\n", 12)), "layout.txt:1:10: expected a byte as two hex digits"},
      {layout("fill 12 0 00\n"), "layout.txt:1:9: expected a count from 1 to 1048576, found '0'"},
      {layout("samples 0 4 0 1\n"), "layout.txt:1:1: expected 'sample', 'wavetable'"},
      {macros("frequency-macro 0 f\n set-waveform\n"), "macros.txt:2:14: 'set-waveform' takes 1 operand byte(s) as hex"},
      {macros("frequency-macro 0 f\n vibrato 01 2\n"), "macros.txt:2:13: expected an operand byte as two hex digits, found '2'"},
      {macros("frequency-macro 0 f\n E2 0A volume-slide 01 02\n"), "macros.txt:2:8: 'volume-slide' is no frequency-macro command"},
      {macros("volume-macro 0 v\n 01 00 00 00 00 pitch-bend 01 02\n"), "macros.txt:2:17: 'pitch-bend' is no volume-macro command"},
      {macros("volume-macro 0 v\n 01 00 00 00 00 jump 01\n"), "macros.txt:2:17: expected a byte as two hex digits or a volume-macro command, found 'jump'"},
      {macros(" E1\n"), "macros.txt:1:2: expected 'frequency-macro N' or 'volume-macro N' before the first bytes"},
      {patterns(PatternText("p", 32, 3, "$1 00")), "patterns.txt:5:3: expected a note from C-1 to B-5, '---', '===' or a note byte '$HH', found '$1'"},
      {patterns(PatternText("p", 32, 3, "C-3 $C5 P0")), "patterns.txt:5:11: a whole info byte '$HH' takes no effect"},
      {patterns(PatternText("p", 32, 3, "C-3 05 P5")), "patterns.txt:5:10: expected an effect 'P+n', 'P-n' or 'P0', found 'P5'"},
      {patterns(PatternText("p", 32, 3, "C-3 05 P+32")), "patterns.txt:5:12: expected a number from 1 to 31, found '32'"},
      {patterns("pattern 0 p\n0 --- ..\nafter-end 01\n"), "patterns.txt:3:1: 'after-end' follows the end mark '===' of a pattern only"},
      {patterns([] {   // 63 bytes after row 0's end mark: one more than the pattern holds
         // Row 0 takes 2 of the pattern's 64 bytes, leaving room for 62 after the end mark.
         std::string text = "pattern 0 p\n0 === ..\nafter-end";
         // Byte k starts at column 11 + 3k, so the 63rd byte (k = 62) is at column 197, the first
         // one that does not fit.
         for (int i = 0; i < 63; ++i) text += " 00";
         return text + "\n";
       }()),
       "patterns.txt:3:197: the bytes after the end mark reach past the pattern's 64 bytes"},
      {patterns("pattern 0 p\n0 === ..\n1 --- ..\n"), "patterns.txt:3:1: a row after the end of pattern 'p'"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.texts);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const SongSourceError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

TEST(Fc14ImageWriter, SamplesTakeTheirRoomAndWavetablesFollowThem) {
  SongSource song;
  song.sequence.push_back(Fc14SequenceEntry{});
  song.patterns.push_back(Fc14Table{});
  // Only its definition is written; a 1-word sample adds no bytes to the sample data.
  song.samples[0] = {1, 0, 1};      // 1 word: takes no room
  // 10 words are 20 bytes of sample data, followed by 2 bytes of silence.
  song.samples[1] = {10, 4, 3};     // 10 words: 20 bytes and 2 more
  song.sampleBytes[1].assign(20, 5);
  // Its room is 128 words, 256 bytes, although the declared length is 200.
  song.wavetableLengths[0] = 200;   // counts as 128 words
  song.wavetableBytes[0].assign(256, -3);
  song.wavetableLengths[1] = 1;     // too short to take room
  const std::vector<uint8_t> image = WriteFc14Image(song);
  // The sample data starts after the first 180 bytes, one 13-byte sequence entry and one 64-byte
  // pattern: 257 bytes in.
  const size_t sampleOffset = 180 + 13 + 64;
  // 257 + 22 bytes for sample 1 + 256 for wavetable 0 = 535; sample 0 and wavetable 1 add nothing.
  ASSERT_EQ(image.size(), sampleOffset + 22 + 256);
  // Reads a big-endian 32-bit value.
  auto read32 = [&image](size_t at) {
    return uint32_t{image[at]} << 24 | uint32_t{image[at + 1]} << 16 | uint32_t{image[at + 2]} << 8 | image[at + 3];
  };
  // Offset 4 holds 13, the byte size of the single sequence entry.
  EXPECT_EQ(read32(4), 13u);
  // Offset 32 holds where the sample data starts, and offset 36 where the wavetables follow, 22
  // bytes later.
  EXPECT_EQ(read32(32), sampleOffset);
  EXPECT_EQ(read32(36), sampleOffset + 22);
  // Each value is a big-endian 16-bit word, so only the low bytes at 47, 49 and 51 carry these
  // small numbers.
  EXPECT_EQ(image[46], 0);   // sample 1 definition: length 10, repeat start 4, repeat length 3
  EXPECT_EQ(image[47], 10);
  EXPECT_EQ(image[49], 4);
  EXPECT_EQ(image[51], 3);
  // The length byte keeps the declared 200, not the 128 words of room.
  EXPECT_EQ(image[100], 200);
  EXPECT_EQ(image[sampleOffset], 5);
  EXPECT_EQ(image[sampleOffset + 20], 0) << "the 2 bytes behind a sample are silence";
  // The wavetable byte -3 is stored as 0xFD.
  EXPECT_EQ(image[sampleOffset + 22], 0xFD);
}

}  // namespace
}  // namespace zelvo
