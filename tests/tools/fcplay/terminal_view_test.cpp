// The status block's text as tables: note names, times, meters, the block itself and its redraw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_view.h"

namespace zelvo {
namespace {

TEST(TerminalView, NoteNamesByPeriodIndex) {
  const struct {
    uint8_t note;
    const char* name;
  } cases[] = {{0, "---"}, {1, "C#0"}, {11, "B-0"}, {12, "C-1"}, {13, "C#1"}, {24, "C-2"}, {47, "B-3"},
               {60, "C-5"}, {127, "G-10"}};
  for (const auto& c : cases) EXPECT_EQ(NoteName(c.note), c.name) << int{c.note};
}

TEST(TerminalView, TimesAreMinutesSecondsAndTenthsCut) {
  const struct {
    uint64_t frames;
    const char* text;
  } cases[] = {{0, "0:00.0"}, {4409, "0:00.0"}, {4410, "0:00.1"}, {44100 * 59 + 44099, "0:59.9"},
               {44100 * 60, "1:00.0"}, {2257920, "0:51.2"}, {44100ull * 3600 * 2, "120:00.0"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTime(c.frames), c.text) << c.frames;
}

TEST(TerminalView, MeterIsEmptyAtSilenceFullAtFullScaleAndLogarithmic) {
  const struct {
    uint16_t level;
    int bars;
  } cases[] = {{0, 0}, {1, 0}, {32767, 16}, {16384, 13}, {8192, 11}, {520, 0}, {32767 / 63, 0}};
  for (const auto& c : cases) {
    const std::string meter = LevelMeter(c.level);
    ASSERT_EQ(meter.size(), static_cast<size_t>(kMeterWidth));
    EXPECT_EQ(static_cast<int>(meter.find_first_not_of('#') == std::string::npos ? kMeterWidth
                                                                                 : meter.find_first_not_of('#')),
              c.bars)
        << c.level;
    EXPECT_EQ(meter.find('#', static_cast<size_t>(c.bars)), std::string::npos) << c.level;
  }
}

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
      "  1 |################| C-3 05",
      "  2 |                | ---   ",
      "  3 |                | C#2 1C  muted",
      "  4 |                | C-1 01",
      "space pause  left/right step  ,/. shift+left/right 5 s  up/down volume",
      "n/p module  1-4 mute  s stereo  f filter  l LED  q quit",
  };
  EXPECT_EQ(FormatView(facts), expected);

  facts.paused = true;
  facts.loops = 0;
  facts.pass = 4;
  EXPECT_EQ(FormatView(facts)[1], "step  12/40  row  7  0:23.4 / 0:51.2  pass 5, endless  volume 80%  paused");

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
  EXPECT_EQ(FormatStartLine(SomeFacts()), "playing 2/3: song.fc14 (0:51.2)");
}

TEST(TerminalView, RedrawGoesBackUpClearsEachLineAndCutsToTheWidth) {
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
  };
  for (const auto& c : cases) EXPECT_EQ(RedrawBlock(c.lines, c.previous, c.columns), c.bytes);
}

}  // namespace
}  // namespace zelvo
