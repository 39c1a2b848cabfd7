// The sequencer: row timing, sequence steps and pattern ends, note starts, portamento set-up.
#include "replayer/sequencer.h"

#include <gtest/gtest.h>

#include "tests/replayer/replayer_fixture.h"

namespace zelvo::testing {
namespace {

// Patterns with one note on each given row; a plain instrument that switches its voice on.
Fc14Image NotesOn(std::initializer_list<int> rows, uint8_t speed) {
  Fc14Image m;
  Pattern p{};
  for (int row : rows) p[static_cast<size_t>(2 * row)] = 25;
  m.patterns = {p};
  m.sequence = {SameForAllVoices(0, speed)};
  m.frequencyMacros = {MakeMacro({0xE2, 0x0A, 0x00, 0xE1})};
  m.volumeMacros = {MakeMacro({1, 0, 0, 0, 0, 40, 0xE1})};
  m.wavetableLengths[0] = 16;
  m.wavetableData[0].assign(32, 50);
  return m;
}

using SequencerTest = ReplayerFixture;

TEST_F(SequencerTest, RowsFallOnEverySpeedTicks) {
  Load(NotesOn({0, 1, 2, 3}, 5));
  int rowTicks[4] = {};
  int found = 0;
  for (int tick = 1; tick <= 16 && found < 4; ++tick) {
    const int32_t before = V(0).patternPosition;
    Tick();
    if (V(0).patternPosition != before) rowTicks[found++] = tick;
  }
  EXPECT_EQ(rowTicks[0], 1);
  EXPECT_EQ(rowTicks[1], 6);
  EXPECT_EQ(rowTicks[2], 11);
  EXPECT_EQ(rowTicks[3], 16);
  EXPECT_EQ(song.replayer.speed, 5);
}

TEST_F(SequencerTest, FirstTickEntersEntryZeroAndPlaysRowZero) {
  Load(NotesOn({0}, 4));
  Tick();
  EXPECT_EQ(song.replayer.sequencePosition, 0u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(V(k).note, 25) << k;
    EXPECT_EQ(V(k).patternPosition, 2) << k;
    EXPECT_EQ(P(k).dmaOn, 1u) << k;   // the frequency macro's 0xE2 switched it on in the same tick
  }
}

TEST_F(SequencerTest, SpeedZeroKeepsTheSpeedAlsoAcrossTheWrap) {
  Fc14Image m = NotesOn({0}, 2);
  m.sequence.push_back(SameForAllVoices(0, 0));
  m.sequence.push_back(SameForAllVoices(0, 0));
  Load(m);
  for (int entry = 0; entry < 7; ++entry) {
    EXPECT_EQ(song.replayer.speed, entry == 0 ? 3 : 2);
    Ticks(32 * 2);
    EXPECT_EQ(song.replayer.speed, 2);
    EXPECT_EQ(song.replayer.sequencePosition, static_cast<uint32_t>(entry % 3)) << entry;
  }
}

TEST_F(SequencerTest, OnlyTheFirstPatternEndOfARowMovesTheSong) {
  // Entry 0: voice 2 plays pattern 1, which ends at row 10; the others play pattern 0 (32 rows).
  Fc14Image m = NotesOn({}, 1);
  Pattern ends{};
  ends[20] = kPatternEndMark;
  Pattern marked{};
  marked[0] = 30;                           // entry 1's pattern for voice 2
  Pattern entryTwo{};
  entryTwo[0] = 40;
  m.patterns = {Pattern{}, ends, marked, entryTwo};
  SequenceRow e0 = SameForAllVoices(0, 1);
  e0[6] = 1;
  SequenceRow e1 = SameForAllVoices(2, 0);
  SequenceRow e2 = SameForAllVoices(3, 0);
  m.sequence = {e0, e1, e2};
  Load(m);
  Ticks(10);                                // rows 0..9 of entry 0
  EXPECT_EQ(song.replayer.sequencePosition, 0u);
  Tick();                                   // row 10: voice 2's pattern ends
  EXPECT_EQ(song.replayer.sequencePosition, 1u);
  EXPECT_EQ(V(2).patternData, 2u);
  EXPECT_EQ(V(2).note, 30);
  EXPECT_EQ(V(0).patternData, 0u);
  Ticks(21);                                // rows 11..31
  EXPECT_EQ(song.replayer.sequencePosition, 1u);
  Tick();                                   // voices 0, 1, 3 end: the song moves to entry 2
  EXPECT_EQ(song.replayer.sequencePosition, 2u);
  EXPECT_EQ(V(0).patternData, 3u);
  EXPECT_EQ(V(0).note, 40);
  EXPECT_EQ(V(2).patternData, 2u);          // voice 2 goes on in entry 1's pattern
  EXPECT_EQ(V(2).patternPosition, 46);      // row 22 of entry 1's pattern
}

TEST_F(SequencerTest, PatternBeyondTheLoadedOnesPlaysEmptyRowsAndTheNoteGoesOn) {
  Fc14Image m = NotesOn({0}, 1);
  SequenceRow e1 = SameForAllVoices(0, 0);
  e1[0] = 200;                              // voice 0: a slot nothing was loaded into
  m.sequence.push_back(e1);
  Load(m);
  Ticks(32);
  ASSERT_EQ(P(0).dmaOn, 1u);
  Ticks(32);
  EXPECT_EQ(V(0).patternData, 200u);
  EXPECT_EQ(P(0).dmaOn, 1u);
  EXPECT_EQ(V(0).note, 25);
}

TEST_F(SequencerTest, InstrumentBeyondTheLoadedOnesSilencesTheVoice) {
  Fc14Image m = NotesOn({0, 4}, 1);
  m.patterns[0][9] = 1;                     // row 4: instrument 1, but only 1 volume macro exists
  Load(m);
  Ticks(4);
  ASSERT_EQ(P(0).dmaOn, 1u);
  Tick();
  EXPECT_EQ(P(0).dmaOn, 0u);
  EXPECT_EQ(V(0).frequencyMacro, 255u);
  EXPECT_EQ(V(0).volumeMacro, 255u * 64);
  EXPECT_EQ(V(0).volumeSpeed, 0);
  Ticks(20);
  EXPECT_EQ(P(0).dmaOn, 0u);
}

TEST_F(SequencerTest, SoundTransposeShiftsTheInstrument) {
  Fc14Image m = NotesOn({0}, 1);
  m.volumeMacros.push_back(MakeMacro({1, 0, 0, 0, 0, 33, 0xE1}));
  m.sequence[0] = SameForAllVoices(0, 1, 0, 1);
  Load(m);
  Tick();
  EXPECT_EQ(V(0).currentVolume, 33);
  EXPECT_EQ(V(0).volumeMacro, 1u * 64 + 5);
}

TEST_F(SequencerTest, PortamentoRows) {
  // Rows: 0 note with portamento (value 3 from row 1's info); 2 note byte 0x80; 3 info 0x00;
  // 4 info 0x40; 5 note 0, info 0x80 with value 0x23 on row 6; 31 announces, value in next slot.
  Fc14Image m = NotesOn({0}, 1);
  Pattern p = MakePattern({{25, 0x80}, {0, 0x03}, {0x80, 0x00}, {0, 0x00}, {0, 0x40}, {0, 0x80}, {0, 0x23}});
  p[63] = 0x80;
  Pattern next{};
  next[1] = 0x05;
  m.patterns = {p, next};
  Load(m);
  Tick();
  EXPECT_EQ(V(0).portamento, 3);
  Tick();                                   // row 1: info 0x03 has neither bit 6 nor 7
  EXPECT_EQ(V(0).portamento, 3);
  V(0).pitchOffset = -40;
  Tick();                                   // row 2: note byte 0x80 clears, starts no note
  EXPECT_EQ(V(0).portamento, 0);
  EXPECT_EQ(V(0).pitchOffset, 0);
  EXPECT_EQ(V(0).note, 25);
  V(0).portamento = 9;
  Tick();                                   // row 3: info 0x00 keeps it
  EXPECT_EQ(V(0).portamento, 9);
  Tick();                                   // row 4: info 0x40 ends it
  EXPECT_EQ(V(0).portamento, 0);
  V(0).pitchOffset = -6;
  Tick();                                   // row 5: a new one, pitchOffset kept
  EXPECT_EQ(V(0).portamento, 0x23);
  EXPECT_EQ(V(0).pitchOffset, -6);          // even tick: portamento rests
  Tick();
  EXPECT_EQ(V(0).pitchOffset, -6 + 3);      // 0x23: the period rises by 3
  Ticks(25);                                // to row 31
  EXPECT_EQ(V(0).patternPosition, 64);
  EXPECT_EQ(V(0).portamento, 0x05);         // from row 0 of slot 1
}

TEST_F(SequencerTest, NothingMovesUntilPlaying) {
  Load(NotesOn({0}, 1), /*start=*/false);
  const Replayer before = song.replayer;
  Ticks(3);
  EXPECT_EQ(song.replayer.speedCounter, before.speedCounter);
  EXPECT_EQ(song.replayer.sequencePosition, before.sequencePosition);
  EXPECT_EQ(V(0).patternPosition, before.voices[0].patternPosition);
  EXPECT_EQ(P(0).rate, 0u);
}

TEST_F(SequencerTest, PortamentoOnTheLastRowOfTheLastSlotReadsZero) {
  Fc14Image m = NotesOn({}, 1);
  m.sequence[0][0] = 255;
  Load(m);
  song.replayer.song.patterns[255 * 64 + 62] = 25;
  song.replayer.song.patterns[255 * 64 + 63] = 0x80;
  V(0).patternData = 255;
  V(0).patternPosition = 62;
  StepVoiceRow(song.replayer, V(0), song.audio);
  EXPECT_EQ(V(0).portamento, 0);
  EXPECT_EQ(V(0).note, 25);
}

}  // namespace
}  // namespace zelvo::testing
