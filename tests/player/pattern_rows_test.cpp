// The pattern rows a player shows: rows written as the text form writes them, the rows a step plays,
// the window around a heard position across step boundaries, and agreement with what the song player
// reports as heard.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "player/pattern_rows.h"
#include "audio/paula_voice.h"
#include "player/song_player.h"
#include "tests/support/fc14_image.h"

namespace zelvo {
namespace {

using testing::Fc14Image;
using testing::FourVoiceSong;
using testing::MakePattern;

TEST(PatternRows, RowsReadAsTheTextFormWritesThem) {
  struct Case {
    const char* what;
    testing::Pattern pattern;
    std::vector<std::string> texts;   // rows 0, 1, ...
  };
  const Case cases[] = {
      {"note names over the octaves", MakePattern({{1, 1}, {13, 0x3F}, {47, 2}, {60, 3}, {71, 3}, {72, 3}}),
       {"C#2 01", "C#3 3F", "B-5 02", "C-1 03", "B-1 03", "C-2 03"}},
      {"no note, no instrument", MakePattern({{0, 0}, {0, 5}}), {"--- ..", "--- 05"}},
      {"bytes without a name", MakePattern({{48, 1}, {0x7F, 0}, {0x85, 0}}), {"$30 01", "$7F 00", "$85 00"}},
      {"slide up: the next row holds its speed", MakePattern({{20, 0x80}, {0, 0x05}, {0, 0}}), {"G#3 00 P+5", "--- ..", "--- .."}},
      {"slide down, then its end", MakePattern({{53, 0x82}, {0, 0x23}, {0, 0x40}}), {"$35 02 P-3", "--- ..", "--- .. P0"}},
      {"bit 7 with a note on the next row is the whole byte", MakePattern({{20, 0x81}, {21, 0x05}}), {"G#3 $81", "A-3 05"}},
      {"bit 7 with a value no slide writes", MakePattern({{20, 0x81}, {0, 0x45}}), {"G#3 $81", "--- 05 P0"}},
      {"P0 on a row with a note", MakePattern({{20, 0x41}}), {"G#3 $41"}},
      {"the end mark", MakePattern({{0x49, 0}, {0x49, 4}}), {"=== ..", "=== 04"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto texts = PatternRowTexts(c.pattern.data());
    for (size_t r = 0; r < c.texts.size(); ++r) EXPECT_EQ(texts[r], c.texts[r]) << "row " << r;
  }
  EXPECT_EQ(PatternRowNumber(0), "00");
  EXPECT_EQ(PatternRowNumber(9), "09");
  EXPECT_EQ(PatternRowNumber(31), "31");
}

// Three steps whose voices' patterns end on the same row: 0 plays 32 rows, 1 ends at row 4, 2 names
// a pattern slot that the module does not fill, with transposes.
Fc14Image ThreeSteps() {
  Fc14Image m = FourVoiceSong();
  m.patterns.push_back(MakePattern({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {0x49, 0}}));   // 4: ends at row 4
  m.patterns.push_back(MakePattern({{0x49, 0}}));                                    // 5: ends at row 0
  m.patterns.push_back(MakePattern({{5, 2}, {0, 0}, {6, 2}, {0, 0}, {0x49, 0}}));   // 6: ends at row 4
  const auto step = [](std::array<uint8_t, 4> patterns, uint8_t speed) {
    testing::SequenceRow e{};
    for (size_t k = 0; k < 4; ++k) e[3 * k] = patterns[k];
    e[12] = speed;
    return e;
  };
  testing::SequenceRow third = step({9, 1, 2, 0}, 6);   // slot 9: no such pattern, empty rows
  third[1] = static_cast<uint8_t>(-12);
  third[2] = 3;
  third[5] = 5;
  m.sequence = {step({0, 1, 2, 0}, 3), step({4, 6, 4, 6}, 0), third};
  return m;
}

TEST(PatternRows, AStepEndsAtTheFirstEndMarkOfAnyVoice) {
  Fc14Image m = ThreeSteps();
  m.sequence.push_back(testing::SameForAllVoices(5, 0));   // every voice ends at row 0
  m.sequence.push_back(FourVoiceSong().sequence[0]);       // the drums (voice 3) end at row 12
  const std::vector<uint8_t> image = m.Build();
  SongPatterns song;
  ASSERT_TRUE(song.Load(image.data(), image.size()));
  ASSERT_EQ(song.Steps(), 5u);
  const uint32_t expected[] = {32, 4, 32, 1, 12};
  for (uint32_t s = 0; s < 5; ++s) EXPECT_EQ(song.StepRows(s), expected[s]) << "step " << s;
  EXPECT_EQ(song.StepRows(5), 0u);
}

TEST(PatternRows, TheWindowCrossesStepsAndStopsAtTheSongsEnds) {
  const std::vector<uint8_t> image = ThreeSteps().Build();
  SongPatterns song;
  ASSERT_TRUE(song.Load(image.data(), image.size()));

  // Step 1, row 1: step 0's last rows before it, step 2's first after step 1's last (row 3).
  const PatternWindow w = song.Around(1, 1, 3, 4);
  ASSERT_EQ(w.rows.size(), 8u);
  EXPECT_EQ(w.current, 3u);
  const std::vector<std::pair<uint32_t, uint32_t>> places = {{0, 30}, {0, 31}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}};
  for (size_t i = 0; i < places.size(); ++i) {
    EXPECT_TRUE(w.rows[i].inSong) << i;
    EXPECT_EQ(w.rows[i].step, places[i].first) << i;
    EXPECT_EQ(w.rows[i].row, places[i].second) << i;
    EXPECT_EQ(w.rows[i].number, PatternRowNumber(places[i].second)) << i;
  }
  EXPECT_EQ(w.rows[3].voices[0], "D-2 01");       // pattern 4, row 1
  EXPECT_EQ(w.rows[3].voices[1], "--- ..");       // pattern 6, row 1
  EXPECT_EQ(w.rows[2].voices[3], "F-2 02");       // pattern 6, row 0
  EXPECT_EQ(w.rows[6].voices[0], "--- ..");       // step 2: the unfilled slot
  EXPECT_EQ(w.rows[6].voices[1], "C#5 01");       // pattern 1, row 0
  EXPECT_EQ(w.heading.step, 1u);
  EXPECT_EQ(w.heading.voices[1].pattern, 6);

  // Nothing follows the last step's last row.
  const PatternWindow last = song.Around(2, 31, 1, 3);
  EXPECT_TRUE(last.rows[0].inSong);
  EXPECT_TRUE(last.rows[1].inSong);
  for (size_t i = 2; i < last.rows.size(); ++i) EXPECT_FALSE(last.rows[i].inSong) << i;
  EXPECT_EQ(last.heading.speed, 6);
  EXPECT_EQ(last.heading.voices[0].pattern, 9);
  EXPECT_EQ(last.heading.voices[0].transpose, -12);
  EXPECT_EQ(last.heading.voices[0].soundTranspose, 3);
  EXPECT_EQ(last.heading.voices[1].soundTranspose, 5);

  // Nothing before the first step; a position past the end clamps to the last row.
  const PatternWindow first = song.Around(0, 0, 2, 0);
  EXPECT_FALSE(first.rows[0].inSong);
  EXPECT_FALSE(first.rows[1].inSong);
  EXPECT_TRUE(first.rows[2].inSong);
  const PatternWindow clamped = song.Around(7, 40, 0, 0);
  EXPECT_EQ(clamped.rows[0].step, 2u);
  EXPECT_EQ(clamped.rows[0].row, 31u);
}

TEST(PatternRows, ARefusedImageHasNoRows) {
  std::vector<uint8_t> image = FourVoiceSong().Build();
  image.resize(40);
  SongPatterns song;
  EXPECT_FALSE(song.Load(image.data(), image.size()));
  EXPECT_EQ(song.Steps(), 0u);
  const PatternWindow w = song.Around(0, 0, 1, 1);
  ASSERT_EQ(w.rows.size(), 3u);
  for (const ShownRow& row : w.rows) EXPECT_FALSE(row.inSong);
}

// Every tick of a pass: the row the window marks as heard holds, for each voice that started a note
// on it, the note the song player reports.
TEST(PatternRows, TheHeardRowHoldsTheNotesThePlayerStarted) {
  const std::vector<uint8_t> image = ThreeSteps().Build();
  SongPatterns song;
  ASSERT_TRUE(song.Load(image.data(), image.size()));
  SongPlayer player;
  ASSERT_TRUE(player.Load(image.data(), image.size()).ok);
  std::vector<int16_t> frames(size_t{2} * kTickFrames);
  int notesSeen = 0;
  for (uint64_t tick = 0; tick < player.PassTicks(); ++tick) {
    ASSERT_EQ(player.Render(frames.data(), kTickFrames), size_t{kTickFrames});
    const SongPosition at = player.Position();
    const PatternWindow w = song.Around(at.sequenceStep, at.row, 0, 0);
    ASSERT_EQ(w.rows[w.current].step, at.sequenceStep);
    ASSERT_EQ(w.rows[w.current].row, at.row);
    for (int k = 0; k < 4; ++k) {
      const std::string& text = w.rows[w.current].voices[k];
      if (text.compare(0, 3, "---") == 0 || text.compare(0, 3, "===") == 0) continue;
      EXPECT_EQ(text.substr(0, 3), PatternNoteName(player.Voice(k).note)) << "tick " << tick << " voice " << k;
      ++notesSeen;
    }
  }
  EXPECT_GT(notesSeen, 20);
}

}  // namespace
}  // namespace zelvo
