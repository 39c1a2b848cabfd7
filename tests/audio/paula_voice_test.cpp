// The Paula register model: selection, clamps, the next/current latch, switching on and off.
#include "audio/paula_voice.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelvo {
namespace {

// Each test gets a freshly reset AudioState and a zeroed 64-byte buffer whose address serves as
// sample data; the tests compare pointers into it, never its contents.
class PaulaVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override { AudioReset(audio); }
  // Gives direct access to voice k's registers, so tests can read them or plant values that the
  // setters would not write.
  PaulaVoice& Voice(int k) { return audio.voices[k]; }

  // Declared before audio, because members are built in declaration order and the reference must
  // bind to an object that already exists.
  std::unique_ptr<AudioState> owned = std::make_unique<AudioState>();
  AudioState& audio = *owned;
  int8_t sample[64] = {};
};

TEST_F(PaulaVoiceTest, ResetLeavesFourSilentVoicesWithFixedPans) {
  // Voices 0 and 3 take pan 255 and voices 1 and 2 take 0; every voice starts off with both start
  // pointers on SilentSample.
  const uint32_t pans[4] = {255, 0, 0, 255};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Voice(k).voiceNumber, k);
    EXPECT_EQ(Voice(k).pan, pans[k]);
    EXPECT_EQ(Voice(k).dmaOn, 0u);
    EXPECT_EQ(Voice(k).rate, 0u);
    EXPECT_EQ(Voice(k).nextStart, audio.SilentSample);
    EXPECT_EQ(Voice(k).currentStart, audio.SilentSample);
  }
}

TEST_F(PaulaVoiceTest, SelectVoiceTakesTheLowTwoBits) {
  // Only the low two bits select: 5 (binary 101) picks 1, 0x103 picks 3, and 0xFFFFFFFE picks 2.
  const struct { uint32_t arg; uint8_t voice; } cases[] = {{0, 0}, {3, 3}, {5, 1}, {0x103, 3}, {0xFFFFFFFE, 2}};
  for (const auto& c : cases) {
    SelectVoice(audio, c.arg);
    EXPECT_EQ(audio.selectedVoice, c.voice) << c.arg;
  }
}

// Periods 30, 0x9000 and 0xFFFF all give the rate of 64, since 0x9000 and 0xFFFF are negative as
// signed 16-bit values; 30000 gives the rate of 27392; 0x1006B keeps only its low 16 bits, 0x6B or
// 107.
TEST_F(PaulaVoiceTest, PeriodIsClampedAsSigned16Bit) {
  const struct { uint32_t period; uint32_t rate; } cases[] = {
      {30, 55420},   {64, 55420},  {0x9000, 55420}, {0xFFFF, 55420}, {428, 8287},
      {113, 31388},  {3424, 1035}, {27392, 129},    {30000, 129},    {0x1006B, 33148},
  };
  // Voice 2 stays selected, so each SetPeriod overwrites the same rate.
  SelectVoice(audio, 2);
  for (const auto& c : cases) {
    SetPeriod(audio, c.period);
    EXPECT_EQ(Voice(2).rate, c.rate) << c.period;
  }
}

// 0x10000 has zero low 16 bits, which switches the voice off and leaves the rate from period 428
// untouched.
TEST_F(PaulaVoiceTest, PeriodWithLowBitsZeroSwitchesOffAndKeepsRate) {
  SelectVoice(audio, 1);
  SetPeriod(audio, 428);
  // Switched on by hand, so the test does not depend on SetVoiceDma's own checks.
  Voice(1).dmaOn = 1;
  SetPeriod(audio, 0x10000);
  EXPECT_EQ(Voice(1).dmaOn, 0u);
  EXPECT_EQ(Voice(1).rate, 8287u);
}

TEST_F(PaulaVoiceTest, VolumeTakesLowByteAndPlaysFullAs63) {
  // Only the low byte counts, and anything above 63 plays as 63: 0x140 keeps 0x40 (64) and gives
  // 63, 0x100 keeps 0, and 0xFF gives 63.
  const struct { uint32_t in; uint32_t out; } cases[] = {{0, 0}, {40, 40}, {63, 63}, {64, 63}, {0x140, 63}, {0x100, 0}, {0xFF, 63}};
  for (const auto& c : cases) {
    SetVolume(audio, c.in);
    // No voice was selected since the reset, so the writes land on voice 0.
    EXPECT_EQ(Voice(0).volume, c.out) << c.in;
  }
}

TEST_F(PaulaVoiceTest, StartAndLengthRegisters) {
  SetSampleStart(audio, sample);
  SetSampleStart(audio, nullptr);          // ignored
  EXPECT_EQ(Voice(0).nextStart, sample);
  // The length register counts 16-bit words, so 16 words become 32 bytes.
  SetSampleLength(audio, 16);
  EXPECT_EQ(Voice(0).nextLength, 32);
  SetVoiceDma(audio, 1);
  ASSERT_EQ(Voice(0).dmaOn, 1u);
  SetSampleLength(audio, 0);               // stops at once, keeps the length register
  EXPECT_EQ(Voice(0).dmaOn, 0u);
  EXPECT_EQ(Voice(0).nextLength, 32);
}

TEST_F(PaulaVoiceTest, SwitchOnLatchesNextAndRestarts) {
  SetVoiceDma(audio, 1);                   // right after a reset: length 0, stays off
  EXPECT_EQ(Voice(0).dmaOn, 0u);

  SetSampleStart(audio, sample);
  SetSampleLength(audio, 8);
  SetVoiceDma(audio, 1);
  // Planted by hand to show what the switch-off keeps and the next switch-on clears.
  Voice(0).position = 9;
  Voice(0).positionFraction = 77;
  SetSampleStart(audio, sample + 32);      // written after the switch-on: the repeat part only
  SetSampleLength(audio, 4);
  // The current registers were latched at switch-on from the first start and its 8 words, so later
  // writes change only the next registers.
  EXPECT_EQ(Voice(0).currentStart, sample);
  EXPECT_EQ(Voice(0).currentLength, 16);

  SetVoiceDma(audio, 0);
  EXPECT_EQ(Voice(0).position, 9);         // off keeps registers and position
  SetVoiceDma(audio, 1);                   // on again: restarts from the next registers
  EXPECT_EQ(Voice(0).dmaOn, 1u);
  EXPECT_EQ(Voice(0).currentStart, sample + 32);
  EXPECT_EQ(Voice(0).currentLength, 8);
  EXPECT_EQ(Voice(0).position, 0);
  EXPECT_EQ(Voice(0).positionFraction, 0u);
}

TEST_F(PaulaVoiceTest, VoiceWithOnlyALengthStaysInsideSilentSample) {
  SetSampleLength(audio, 100);             // no start written: the voice would play SilentSample
  SetVoiceDma(audio, 1);
  EXPECT_EQ(Voice(0).currentStart, audio.SilentSample);
  EXPECT_EQ(Voice(0).currentLength, 15);   // 15 bytes and the look-ahead byte fit in its 16
}

}  // namespace
}  // namespace zelvo
