// The status block's text as tables: note names, times, meters, the block itself and its redraw; the
// pattern view's lines, and what each terminal style lets through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/pattern_rows.h"
#include "terminal_view.h"

namespace zelvo {
namespace {

// Frames run at 44100 a second and tenths are cut, not rounded: 4409 frames still read 0:00.0 and
// 4410 read 0:00.1. 2257920 frames are 51.2 s. Minutes do not roll into hours, so two hours read
// 120:00.0.
TEST(TerminalView, TimesAreMinutesSecondsAndTenthsCut) {
  const struct {
    uint64_t frames;
    const char* text;
  } cases[] = {{0, "0:00.0"}, {4409, "0:00.0"}, {4410, "0:00.1"}, {44100 * 59 + 44099, "0:59.9"},
               {44100 * 60, "1:00.0"}, {2257920, "0:51.2"}, {44100ull * 3600 * 2, "120:00.0"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTime(c.frames), c.text) << c.frames;
}

// The full-scale case shows kMeterWidth is 16. Halving 32767 to 16384 costs 3 bars, and halving
// again costs 2 more. Levels of 0, 1 and 520 (32767 / 63) show no bars.
TEST(TerminalView, MeterIsEmptyAtSilenceFullAtFullScaleAndLogarithmic) {
  const struct {
    uint16_t level;
    int bars;
  } cases[] = {{0, 0}, {1, 0}, {32767, 16}, {16384, 13}, {8192, 11}, {520, 0}, {32767 / 63, 0}};
  for (const auto& c : cases) {
    const std::string meter = LevelMeter(c.level);
    ASSERT_EQ(meter.size(), static_cast<size_t>(kMeterWidth));
    // The bar count is the index of the first character that is not '#', or the whole width when
    // every character is one.
    EXPECT_EQ(static_cast<int>(meter.find_first_not_of('#') == std::string::npos ? kMeterWidth
                                                                                 : meter.find_first_not_of('#')),
              c.bars)
        << c.level;
    // No '#' appears after the bars: the meter fills from the left without gaps.
    EXPECT_EQ(meter.find('#', static_cast<size_t>(c.bars)), std::string::npos) << c.level;
  }
}

// Facts chosen so each field shows in the block: index 1 of 3 reads [2/3], pass 0 with 2 loops
// reads "pass 1/2", and 23 s plus 4 × 4410 frames read 0:23.4.
ViewFacts SomeFacts() {
  ViewFacts facts;
  facts.name = "song.fc14";
  facts.index = 1;
  facts.count = 3;
  facts.step = 12;
  facts.steps = 40;
  facts.row = 7;
  facts.elapsedFrames = 44100 * 23 + 4410 * 4;
  facts.passFrames = 2257920;
  facts.pass = 0;
  facts.loops = 2;
  facts.volumePercent = 80;
  // Note 36 shows as C-5 and 12 as C-3, so twelve notes make an octave and 25 is C#4; note 0 shows
  // as ---. The second field prints as two hex digits. The third is the meter level, yet muted
  // voice 3 shows an empty meter. The last field marks the voice muted.
  facts.voices[0] = {36, 5, 32767, false};
  facts.voices[1] = {0, 0, 0, false};
  facts.voices[2] = {25, 0x1C, 16384, true};
  facts.voices[3] = {12, 1, 1, false};
  return facts;
}

TEST(TerminalView, BlockShowsPlaceStepTimeVoicesAndKeys) {
  ViewFacts facts = SomeFacts();
  const std::vector<std::string> expected = {
      "fcplay  song.fc14  [2/3]",
      "step  12/40  row  7  0:23.4 / 0:51.2  pass 1/2  volume 80%",
      "stereo 100%  filter none  LED off",
      "  1 |################| C-5 05",   // the notes named as the pattern view and the text form name them
      "  2 |                | ---   ",
      "  3 |                | C#4 1C  muted",
      "  4 |                | C-3 01",
      "space pause  left/right step  ,/. shift+left/right 5 s  up/down volume",
      "n/p module  1-4 mute  s stereo  f filter  l LED  v view  q quit",
  };
  EXPECT_EQ(FormatView(facts), expected);

  // Paused adds "paused" at the end; with loops 0, pass index 4 reads "pass 5, endless".
  facts.paused = true;
  facts.loops = 0;
  facts.pass = 4;
  EXPECT_EQ(FormatView(facts)[1], "step  12/40  row  7  0:23.4 / 0:51.2  pass 5, endless  volume 80%  paused");

  // The sound line prints the stereo percent, the filter name as given, and LED on or off.
  const struct {
    uint32_t stereo;
    const char* filter;
    bool led;
    const char* line;
  } sounds[] = {{50, "a500", false, "stereo 50%  filter a500  LED off"},
                {0, "a1200", true, "stereo 0%  filter a1200  LED on"}};
  for (const auto& sound : sounds) {
    facts.stereoPercent = sound.stereo;
    facts.filter = sound.filter;
    facts.led = sound.led;
    EXPECT_EQ(FormatView(facts)[2], sound.line);
  }
}

// The widest values at once: pass 999 endless, paused, step 255/256 and the longer filter name;
// every line must stay under 80 columns.
TEST(TerminalView, EveryLineFitsEightyColumns) {
  ViewFacts facts = SomeFacts();
  facts.loops = 0;
  facts.pass = 999;
  facts.paused = true;
  facts.step = 255;
  facts.steps = 256;
  facts.filter = "a1200";
  for (const std::string& line : FormatView(facts)) EXPECT_LT(line.size(), 80u) << line;
}

TEST(TerminalView, StartLineForPipes) {
  // The one-line form gives the module's number out of the count, its name, and the pass length in
  // parentheses.
  EXPECT_EQ(FormatStartLine(SomeFacts()), "playing 2/3: song.fc14 (0:51.2)");
}

// previous is how many lines were drawn last time, and columns is the terminal width.
TEST(TerminalView, RedrawGoesBackUpClearsEachLineAndCutsToTheWidth) {
  // With previous lines, the cursor first goes up that many (ESC[nA). Each line starts with a
  // carriage return and ends with an erase to the end of the line. A line is cut to columns − 1
  // visible characters, so "abcdef" at width 4 gives "abc". Drawing fewer lines than before clears
  // the rest with ESC[J.
  const struct {
    std::vector<std::string> lines;
    size_t previous;
    size_t columns;
    std::string bytes;
  } cases[] = {
      {{"ab", "cd"}, 0, 80, "\rab\x1b[K\n\rcd\x1b[K\n"},
      {{"ab", "cd"}, 2, 80, "\x1b[2A\rab\x1b[K\n\rcd\x1b[K\n"},
      {{"abcdef"}, 1, 4, "\x1b[1A\rabc\x1b[K\n"},
      {{"ab"}, 3, 80, "\x1b[3A\rab\x1b[K\n\x1b[J"},
      // Escape sequences take no column and pass whole; a cut line with them ends with their reset.
      {{"\x1b[7m>ab\x1b[27m"}, 0, 4, "\r\x1b[7m>ab\x1b[27m\x1b[K\n"},
      {{"\x1b[7m>abc\x1b[27m"}, 0, 4, "\r\x1b[7m>ab\x1b[m\x1b[K\n"},
      // A UTF-8 character takes one column and is never split.
      {{"|\u2588\u2588\u258c|"}, 0, 4, "\r|\u2588\u2588\x1b[K\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedrawBlock(c.lines, c.previous, c.columns), c.bytes);
}

// NO_COLOR turns off colour only; a TERM that is dumb, empty or unset turns off colour and
// attributes; a codeset other than UTF-8, or none, turns off UTF-8 characters.
TEST(TerminalView, StyleFollowsNoColorTermAndTheLocalesCodeset) {
  const struct {
    bool noColor;
    const char* term;
    const char* codeset;
    bool colour, attributes, utf8;
  } cases[] = {
      {false, "xterm-256color", "UTF-8", true, true, true},
      {true, "xterm-256color", "UTF-8", false, true, true},    // NO_COLOR, whatever its value
      {false, "dumb", "UTF-8", false, false, true},
      {false, "", "UTF-8", false, false, true},
      {false, nullptr, "UTF-8", false, false, true},
      {false, "linux", "ANSI_X3.4-1968", true, true, false},
      {false, "xterm", "ISO-8859-1", true, true, false},
      {false, "xterm", nullptr, true, true, false},
  };
  for (const auto& c : cases) {
    const ViewStyle style = ChooseViewStyle(c.noColor, c.term, c.codeset);
    SCOPED_TRACE(std::string(c.term ? c.term : "(unset)") + " " + (c.codeset ? c.codeset : "(none)") +
                 (c.noColor ? " NO_COLOR" : ""));
    EXPECT_EQ(style.colour, c.colour);
    EXPECT_EQ(style.attributes, c.attributes);
    EXPECT_EQ(style.utf8, c.utf8);
  }
}

// In a UTF-8 locale the meter draws a full block per bar and a partial block for the remainder,
// with blanks for silence. So 16384 at width 4 gives three full blocks and one partial. Without
// UTF-8, the same level gives "### ".
TEST(TerminalView, BlockMetersInEighthsWhereTheLocaleIsUtf8) {
  const struct {
    uint16_t level;
    int width;
    const char* meter;
  } cases[] = {{0, 4, "    "}, {32767, 4, "\u2588\u2588\u2588\u2588"}, {16384, 4, "\u2588\u2588\u2588\u258d"},
               {8192, 2, "\u2588\u258d"}, {520, 4, "    "}};
  for (const auto& c : cases) EXPECT_EQ(LevelMeter(c.level, c.width, true), c.meter) << c.level;
  EXPECT_EQ(LevelMeter(16384, 4, false), "### ");
}

// The visible columns of a line: escape sequences take none, a UTF-8 character one.
size_t Columns(const std::string& line) {
  size_t columns = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    // An escape sequence is skipped up to its final byte, one in 0x40–0x7E other than '['; the
    // loop's ++i then steps past that byte.
    if (line[i] == '\x1b') {
      while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7e && line[i] != '[')) ++i;
      continue;
    }
    // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) start a column, so each
    // character counts once.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

// The window holds `rows` rows starting at song row 20. Rows from 32 on lie in pattern 13, and
// each row shows its number within its pattern, so song row 21 is row 21 of pattern 12.
PatternWindow SomeWindow(size_t rows) {
  PatternWindow window;
  // Per voice, a pattern number and two transposes, shown in the heading line as "01 -12 +2" and
  // so on.
  window.heading = {12, 3, {{0, 0, 0}, {1, -12, 2}, {2, 7, 0}, {200, 0, -3}}};
  // The heard row sits in the middle of the window.
  window.current = rows / 2;
  for (size_t i = 0; i < rows; ++i) {
    const uint32_t row = static_cast<uint32_t>(i) + 20;
    ShownRow shown{true, row < 32 ? 12u : 13u, row % 32, PatternRowNumber(row % 32), {"C-3 01 P+31", "--- ..", "$85 $C1", "=== .."}};
    // The first row lies outside the song and is drawn blank.
    if (i == 0) shown = ShownRow{false, 0, 0, {}, {}};
    window.rows.push_back(shown);
  }
  return window;
}

// PatternViewRows gives how many pattern rows fit a terminal of the given height; the view fills
// that height less one line.
TEST(TerminalView, PatternViewFillsTheTerminalAroundTheHeardRow) {
  const ViewFacts facts = SomeFacts();
  const size_t shown = PatternViewRows(kPatternViewRows);
  const PatternWindow window = SomeWindow(shown);
  const std::vector<std::string> lines = FormatPatternView(facts, window, kPatternViewColumns, ViewStyle{});
  ASSERT_EQ(lines.size(), kPatternViewRows - 1);
  const std::vector<std::string> block = FormatView(facts);
  // The top three lines are the block's own, unchanged.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i], block[i]);
  EXPECT_EQ(lines[3], "    00 +0 +0    01 -12 +2   02 +7 +0    200 +0 -3    pattern, transposes");
  // The pattern side is 51 columns wide; a row outside the song leaves it blank, while the voice
  // status still shows to its right.
  EXPECT_EQ(lines[4], std::string(51, ' ') + "  1 |########| C-5 05") << "a row outside the song is blank";
  EXPECT_EQ(lines[5], " 21 C-3 01 P+31 --- ..      $85 $C1     === ..       2 |        | ---   ");
  EXPECT_EQ(lines[6].substr(51), "  3 |        | C#4 1C  muted") << "notes named as the rows name them";
  // The heard row's number takes a '>' in place of its padding, and its cells match row 21's,
  // since every row carries the same cells.
  EXPECT_EQ(lines[4 + window.current], ">28" + lines[5].substr(3, 48)) << "the heard row, marked";
  // The last two lines are the block's key help.
  EXPECT_EQ(lines[lines.size() - 2], block[block.size() - 2]);
  EXPECT_EQ(lines.back(), block.back());
  // Every line, counted in visible columns only, is narrower than the width asked for.
  for (const std::string& line : lines) EXPECT_LT(Columns(line), kPatternViewColumns) << line;
}

// One window and block are rendered in each style at width 100, then searched for what that style
// should let through.
TEST(TerminalView, EachStyleLetsThroughOnlyWhatItAllows) {
  const ViewFacts facts = SomeFacts();
  const PatternWindow window = SomeWindow(PatternViewRows(30));
  const struct {
    const char* what;
    ViewStyle style;
  } cases[] = {
      {"colour, attributes, UTF-8", {true, true, true}},
      {"NO_COLOR", {false, true, true}},
      {"TERM=dumb", {false, false, true}},
      {"ASCII", {true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string all;
    for (const std::string& line : FormatPatternView(facts, window, 100, c.style)) {
      EXPECT_LT(Columns(line), 100u) << line;
      all += line + "\n";
    }
    for (const std::string& line : FormatView(facts, c.style)) all += line + "\n";
    // Colour means an SGR foreground code, ESC[3x or ESC[9x.
    const bool colours = all.find("\x1b[3") != std::string::npos || all.find("\x1b[9") != std::string::npos;
    EXPECT_EQ(colours, c.style.colour);
    // With attributes off there is no escape byte at all, colour included.
    EXPECT_EQ(all.find('\x1b') != std::string::npos, c.style.attributes);
    EXPECT_EQ(all.find("\x1b[7m") != std::string::npos, c.style.attributes) << "the heard row in reverse video";
    // Full block characters appear only with UTF-8, and the ASCII meter's "|#" appears only
    // without it.
    EXPECT_EQ(all.find("\u2588") != std::string::npos, c.style.utf8);
    EXPECT_EQ(all.find("|#") != std::string::npos, !c.style.utf8);
    // The marker survives every style.
    EXPECT_NE(all.find(">" + PatternRowNumber(window.rows[window.current].row) + " "), std::string::npos);
  }
}

}  // namespace
}  // namespace zelvo
