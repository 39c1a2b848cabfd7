// The effect engine of one voice: frequency macro, volume sequence, vibrato, portamento, pitch bend
// and the period and volume it hands to Paula.
#include "replayer/voice_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "replayer/sequencer.h"

namespace zelvo {
namespace {

// Runs RunVoiceEffects on one voice whose song tables are filled by hand, so each test writes
// macro bytes directly instead of loading a module. The replayer and audio state live behind
// unique_ptr, and r and audio are references to them.
class VoiceEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sample table is written after the reset, so the entries below are the ones every test
    // sees.
    ReplayerReset(r);
    AudioReset(audio);
    // Every table entry 16 words long, looping over itself, 64 bytes apart.
    for (uint32_t i = 0; i < kSampleEntries; ++i) {
      // The tests read wavetable n from entry 10 + n. For example, wavetable 0 is entry 10,
      // starting at byte 640, and wavetable 1 is entry 11, at byte 704.
      r.song.SampleTable[i] = SampleEntry{64 * i, 16, 0, 16};
    }
    r.song.SampleTable[0] = SampleEntry{0, 20, 0, 1};       // a one-shot sample
    // Slot 255 of both macro tables starts with kMacroEnd, so a voice sent to macro 255 meets an
    // end at its first byte, index 16320.
    r.song.volumeMacros[255 * 64] = kMacroEnd;
    r.song.frequencyMacros[255 * 64] = kMacroEnd;
    // Paula() reads audio.voices[1], and the arpeggio test checks that selectedVoice is 1.
    v.voiceIndex = 1;
  }

  // A note start as the sequencer makes it: frequency macro slot 0, volume macro slot 0.
  void Start(uint8_t note, std::initializer_list<uint8_t> frequency, std::initializer_list<uint8_t> volume,
             uint8_t volumeSpeed = 1) {
    // Clears slot 0 of both tables, because tests that call Start in a loop would otherwise keep
    // bytes from the previous case.
    std::memset(r.song.frequencyMacros, 0, 64);
    std::memset(r.song.volumeMacros, 0, 64);
    std::copy(frequency.begin(), frequency.end(), r.song.frequencyMacros);
    // Byte 0 of the volume macro holds the speed. The volume steps begin at byte 5, which is why
    // volumeMacro starts at 5.
    r.song.volumeMacros[0] = volumeSpeed;
    std::copy(volume.begin(), volume.end(), r.song.volumeMacros + 5);
    v.note = note;
    v.frequencyMacro = 0;
    v.frequencyPosition = 0;
    v.volumeMacro = 5;
    v.volumePosition = 0;
    v.volumeSpeed = volumeSpeed;
    // The countdown starts at the speed; with the default of 1, each Run moves the volume sequence
    // one step, as the per-tick volumes in the tests show.
    v.volumeCountdown = volumeSpeed;
  }

  void Run() { RunVoiceEffects(r, v, audio); }
  const PaulaVoice& Paula() const { return audio.voices[1]; }
  // Integer division of the Paula clock by the period.
  uint32_t RateOf(uint16_t period) const { return kPaulaClock / period; }
  // Note indices sit 12 entries into PeriodTable. Note 25 reads PeriodTable[37], the base period
  // the vibrato test swings around.
  uint32_t RateOfIndex(uint32_t index) const { return RateOf(PeriodTable[index + 12]); }
  // The pointer Paula should hold for an entry: sampleData plus that entry's start byte.
  const int8_t* Sample(uint32_t entry) const { return r.song.sampleData + r.song.SampleTable[entry].start; }

  // The owners are declared before the references, so r and audio bind to objects that already
  // exist.
  std::unique_ptr<Replayer> replayerOwned = std::make_unique<Replayer>();
  std::unique_ptr<AudioState> audioOwned = std::make_unique<AudioState>();
  Replayer& r = *replayerOwned;
  AudioState& audio = *audioOwned;
  // The voice under test is held here, not in r.voices, and is passed to RunVoiceEffects by
  // reference.
  VoiceState v{};
};

TEST_F(VoiceEffectsTest, ArpeggioMacroRestartsThenStepsOctavesAndQueuesAWaveform) {
  Start(25, {0xE2, 0x0A, 0x00, 0x0C, 0xE4, 0x0B, 0x00}, {40});
  Run();
  EXPECT_EQ(audio.selectedVoice, 1);
  EXPECT_EQ(Paula().dmaOn, 1u);
  EXPECT_EQ(Paula().currentStart, Sample(10));              // wavetable 0
  // Entry 10 is 16 words long, so Paula gets 32.
  EXPECT_EQ(Paula().currentLength, 32);
  EXPECT_EQ(Paula().rate, RateOfIndex(25));
  EXPECT_EQ(Paula().volume, 40u);
  Run();
  EXPECT_EQ(Paula().rate, RateOfIndex(37));                 // an octave up
  Run();
  EXPECT_EQ(Paula().rate, RateOfIndex(25));
  // By the third Run, wavetable 1 (entry 11) is only queued in nextStart, while entry 10 keeps
  // playing.
  EXPECT_EQ(Paula().nextStart, Sample(11));                 // heard after the current part
  EXPECT_EQ(Paula().currentStart, Sample(10));
}

TEST_F(VoiceEffectsTest, DrumMacroPlaysTheSampleAtAFixedPitchThenAWavetable) {
  Start(40, {0xE2, 0x00, 0x98, 0x98, 0xE2, 0x19, 0x00}, {50});
  Run();
  EXPECT_EQ(Paula().currentStart, Sample(0));
  EXPECT_EQ(Paula().rate, RateOf(428));                     // fixed index 0x18 = 24, whatever the note
  Run();
  EXPECT_EQ(Paula().rate, RateOf(428));
  Run();
  // Wavetable 15 is entry 25. Its position is reset to 0, and the rate follows note 40 again.
  EXPECT_EQ(Paula().currentStart, Sample(25));              // wavetable 15, restarted
  EXPECT_EQ(Paula().position, 0);
  EXPECT_EQ(Paula().rate, RateOfIndex(40));
}

TEST_F(VoiceEffectsTest, VolumeSequenceWithSustain) {
  // 0x2F is 47. After the two 0x20 bytes, the 0xE8 0x40 holds 32 until the 71st tick reads 0x1C,
  // which is 28.
  Start(25, {0x00, 0xE1}, {0x2F, 0x28, 0x24, 0x20, 0x20, 0xE8, 0x40, 0x1C});
  std::vector<uint32_t> volumes;
  for (int tick = 1; tick <= 71; ++tick) {
    Run();
    volumes.push_back(Paula().volume);
  }
  const uint32_t first[] = {47, 40, 36, 32, 32, 32};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(volumes[i], first[i]) << "tick " << i + 1;
  for (size_t i = 6; i < 70; ++i) EXPECT_EQ(volumes[i], 32u) << "tick " << i + 1;
  EXPECT_EQ(volumes[70], 28u);                              // the 71st tick
}

TEST_F(VoiceEffectsTest, VibratoSwingsAroundTheNoteAfterItsDelay) {
  // Offsets from PeriodTable[37]. With a delay of 12, the first 12 Runs keep the plain note's
  // rate, and then the same swing follows.
  const int expected[] = {-8, -12, -4, 4, 12, 4, -4, -12, -12, -4, 4, 12};
  for (const uint8_t delay : {uint8_t{0}, uint8_t{12}}) {
    Start(25, {0x00, 0xE1}, {40});
    v.vibratoSpeed = 2;
    v.vibratoDepth = 3;
    v.vibratoValue = 3;
    v.vibratoRising = 0;
    v.vibratoDelay = delay;
    v.portamentoToggle = 0;
    for (int tick = 0; tick < delay; ++tick) {
      Run();
      EXPECT_EQ(Paula().rate, RateOfIndex(25)) << "delay tick " << tick;
    }
    for (int tick = 0; tick < 12; ++tick) {
      Run();
      const int period = PeriodTable[37] + expected[tick];
      EXPECT_EQ(Paula().rate, RateOf(static_cast<uint16_t>(period))) << "delay " << int{delay} << " tick " << tick;
    }
  }
}

TEST_F(VoiceEffectsTest, PortamentoActsOnEveryOtherTick) {
  // Value 3 lowers the offset by 3, 0x23 raises it by 3 and 0x20 moves nothing; with the toggle
  // starting at 0, changes land on ticks 0 and 2.
  const struct { uint8_t portamento; int16_t offsets[4]; } cases[] = {
      {3, {-3, -3, -6, -6}}, {0x23, {3, 3, 6, 6}}, {0x20, {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    Start(25, {0x00, 0xE1}, {40});
    v.portamento = c.portamento;
    v.pitchOffset = 0;
    v.portamentoToggle = 0;
    for (int tick = 0; tick < 4; ++tick) {
      Run();
      EXPECT_EQ(v.pitchOffset, c.offsets[tick]) << int{c.portamento} << " tick " << tick;
    }
  }
}

TEST_F(VoiceEffectsTest, PitchBendAndPeriodClamps) {
  Start(25, {0x00, 0xE1}, {40});
  v.bendSpeed = -5;
  v.bendTime = 2;
  for (int tick = 0; tick < 6; ++tick) Run();
  // A bend speed of -5 adds 5 to pitchOffset each time, and bendTime counts down from 2 to 0.
  EXPECT_EQ(v.pitchOffset, 10);                             // two steps of +5, on ticks 1 and 3
  EXPECT_EQ(v.bendTime, 0);

  // From period 113, an offset of -50 still plays 113, and -200 plays 3424.
  const struct { int16_t offset; uint32_t rate; } clamps[] = {{-50, RateOf(113)}, {-200, RateOf(3424)}, {0, RateOf(113)}};
  for (const auto& c : clamps) {
    Start(47, {0x00, 0xE1}, {40});                          // index 47: period 113
    v.bendTime = 0;
    v.pitchOffset = c.offset;
    Run();
    EXPECT_EQ(Paula().rate, c.rate) << c.offset;
  }
}

TEST_F(VoiceEffectsTest, VolumeBytesAbove63PlayAs63) {
  Start(25, {0x00, 0xE1}, {0x40, 0xFF, 0xE5, 0x3F, 0x00});
  const uint32_t volumes[] = {63, 63, 63, 63, 0};
  for (uint32_t volume : volumes) {
    Run();
    EXPECT_EQ(Paula().volume, volume);
  }
}

TEST_F(VoiceEffectsTest, VolumeSlideStepsEveryOtherVisitAndStopsAtZero) {
  Start(25, {0x00, 0xE1}, {0x0A, 0xEA, 0xFC, 0x05, 0x30});
  v.slideToggle = 0;
  // 10 falls by 4 on every other Run: 10, 6, 6, 2, 2. The next step would give -2 but stops at 0,
  // and then the byte after the slide, 0x30, is read.
  const uint32_t volumes[] = {10, 6, 6, 2, 2, 0, 0x30};
  for (uint32_t volume : volumes) {
    Run();
    EXPECT_EQ(Paula().volume, volume);
  }
  EXPECT_EQ(v.slideTime, 0);
}

TEST_F(VoiceEffectsTest, GoToTheSilentMacroEndsInTheSameTick) {
  // 0xE7 0xFF jumps to macro 255, whose first byte is the end set in SetUp. The note stays at 25 +
  // 7 = 32.
  Start(25, {0x07, 0xE7, 0xFF}, {40});
  Run();
  EXPECT_EQ(v.macroValue, 7);
  Run();
  EXPECT_EQ(v.frequencyMacro, 255u);
  EXPECT_EQ(v.macroValue, 7);                               // not renewed
  EXPECT_EQ(Paula().rate, RateOfIndex(32));
}

TEST_F(VoiceEffectsTest, WaveformWithoutRepeatPartSwitchesOffAtOnce) {
  // Entry 12 is wavetable 2, the one the 0xE2 0x0C selects.
  r.song.SampleTable[12].repeatLength = 0;
  Start(25, {0xE2, 0x0C, 0x00}, {40});
  Run();
  EXPECT_EQ(Paula().dmaOn, 0u);
}

TEST_F(VoiceEffectsTest, LoopTargetIsTestedForCommandsButEndIsAValueThere) {
  // 0xE0 0x03 jumps to byte 3, where 0xE1 is then read as a value rather than as an end.
  Start(25, {0x07, 0xE0, 0x03, 0xE1, 0x02}, {40});
  Run();
  EXPECT_EQ(v.macroValue, 7);
  Run();
  EXPECT_EQ(v.macroValue, 0xE1);                            // bit 7: fixed index 0x61
  EXPECT_EQ(Paula().rate, RateOfIndex(0x61));
  Run();
  EXPECT_EQ(v.macroValue, 2);
}

TEST_F(VoiceEffectsTest, SustainOfNWaitsNTicks) {
  Start(25, {0x01, 0xE8, 0x02, 0x05, 0xE8, 0x00, 0x09}, {40});
  const uint8_t values[] = {1, 1, 1, 5, 9};   // the 0xE8 02 on tick 2: the next byte on tick 4
  for (uint8_t value : values) {
    Run();
    EXPECT_EQ(v.macroValue, value);
  }
}

TEST_F(VoiceEffectsTest, EndlessCommandChainsEndTheTick) {
  // A go-to that names its own macro, and a volume loop onto itself: each tick gives up after a
  // bounded number of steps, and the period and volume are still written.
  Start(25, {0xE7, 0x00}, {0xE0, 0x05});
  // macroValue 12 lifts note 25 to index 37 while each tick breaks off its chain.
  v.macroValue = 12;
  v.currentVolume = 21;
  for (int tick = 0; tick < 3; ++tick) Run();
  EXPECT_EQ(Paula().rate, RateOfIndex(37));
  EXPECT_EQ(Paula().volume, 21u);
}

TEST_F(VoiceEffectsTest, VolumeLoopIntoTheHeaderReadsTheHeader) {
  Start(25, {0x00, 0xE1}, {30, 0xE0, 0x02});
  // The loop target 2 counts from the macro's start, not from the steps at byte 5, so it lands on
  // a header byte.
  r.song.volumeMacros[2] = 17;                              // header byte 2: vibrato speed
  Run();
  EXPECT_EQ(Paula().volume, 30u);
  Run();
  EXPECT_EQ(Paula().volume, 17u);
}

}  // namespace
}  // namespace zelvo
