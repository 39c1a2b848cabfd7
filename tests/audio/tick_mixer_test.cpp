// The tick mixer: sample values, blend, step, part ends, gains and channels.
#include "audio/tick_mixer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace zelvo {
namespace {

// Reads one little-endian signed 16-bit value: frames are 4 bytes with channel 0 first, so frame
// 10, channel 1 starts at byte 42.
int16_t Sample(const AudioState& audio, int frame, int channel) {
  const uint8_t* p = audio.outputBlock + 4 * frame + 2 * channel;
  return static_cast<int16_t>(p[0] | p[1] << 8);
}

class TickMixerTest : public ::testing::Test {
 protected:
  void SetUp() override { AudioReset(audio); }

  // Starts voice k on bytes [start, start + bytes) at the given period and volume, with that same
  // part as its repeat unless repeatBytes says otherwise.
  void Play(int k, const int8_t* start, uint32_t bytes, uint32_t period, uint32_t volume,
            const int8_t* repeat = nullptr, uint32_t repeatBytes = 0) {
    SelectVoice(audio, static_cast<uint32_t>(k));
    SetSampleStart(audio, start);
    SetSampleLength(audio, bytes / 2);
    SetVoiceDma(audio, 1);
    SetSampleStart(audio, repeat != nullptr ? repeat : start);
    SetSampleLength(audio, repeat != nullptr ? repeatBytes / 2 : bytes / 2);
    SetPeriod(audio, period);
    SetVolume(audio, volume);
  }

  void Tick() {
    // Each call rewinds to the start of the block, so every tick overwrites the same first tick's
    // worth of frames.
    audio.writePosition = audio.outputBlock;
    MixTick(audio);
    ConvertTick(audio);
  }

  std::unique_ptr<AudioState> owned = std::make_unique<AudioState>();
  AudioState& audio = *owned;
};

TEST_F(TickMixerTest, SilentVoicesGiveABlockOfZeros) {
  // 0xAA marks any byte that a tick fails to write.
  std::memset(audio.outputBlock, 0xAA, sizeof audio.outputBlock);
  audio.writePosition = audio.outputBlock;
  for (int t = 0; t < kTicksPerBlock; ++t) {
    MixTick(audio);
    ConvertTick(audio);
    audio.writePosition += kTickBytes;
  }
  for (uint8_t byte : audio.outputBlock) ASSERT_EQ(byte, 0);
}

TEST_F(TickMixerTest, ConstantFullScaleBytesGiveTheDocumentedLevels) {
  // The levels follow value*98*255*256 >> 16 at volume 63, and the shift floors: 127 gives 12397,
  // 1 gives 97, but -1 gives -98.
  const struct { int8_t value; int16_t left; } cases[] = {{127, 12397}, {-128, -12495}, {1, 97}, {-1, -98}};
  for (const auto& c : cases) {
    // 65 bytes, of which 64 are played and the last is only read ahead by the blend.
    std::vector<int8_t> data(65, c.value);
    AudioReset(audio);
    Play(0, data.data(), 64, 428, 63);
    Tick();
    for (int f = 0; f < kTickFrames; f += 97) {
      EXPECT_EQ(Sample(audio, f, 0), c.left) << int{c.value};
      EXPECT_EQ(Sample(audio, f, 1), 0);
    }
  }
}

// The result moves from s0 toward s1 by a quarter of fraction/2^32 of the gap, floored: 0 to 100
// at one half gives 12.5 and so 12, 0 to -100 gives -13, and -128 to 127 near 1 gives -64.25 and
// so -65.
TEST(BlendSample, ReachesAQuarterOfTheWayAtMost) {
  const struct { int32_t s0, s1; uint32_t fraction; int32_t s; } cases[] = {
      {0, 100, 0x80000000u, 12},    {0, -100, 0x80000000u, -13}, {0, 100, 0, 0},
      {0, 100, 0xFFFFFFFFu, 24},    {-128, 127, 0xFFFFFFFFu, -65}, {50, 50, 0x80000000u, 50},
  };
  for (const auto& c : cases) EXPECT_EQ(BlendSample(c.s0, c.s1, c.fraction), c.s) << c.s0 << " " << c.s1;
}

TEST_F(TickMixerTest, StepIsTheRateOver44100In32Point32) {
  // Step holds the whole bytes per output frame and stepFraction the rest in units of 2^-32:
  // period 64 gives a rate of 55420, and 55420/44100 is about 1.2567, so step is 1 and the
  // fraction is about 0.2567*2^32.
  const struct { uint32_t period; uint32_t step, fraction; } cases[] = {
      {428, 0, 807083763}, {64, 1, 1102472330}, {27392, 0, 12563509}};
  int8_t data[40] = {};
  for (const auto& c : cases) {
    Play(1, data, 32, c.period, 10);
    Tick();
    EXPECT_EQ(audio.voices[1].step, c.step) << c.period;
    EXPECT_EQ(audio.voices[1].stepFraction, c.fraction) << c.period;
  }
}

TEST_F(TickMixerTest, LoopingPartPlaysOnWithoutAGap) {
  std::array<int8_t, 33> data{};
  for (size_t i = 0; i < 32; ++i) data[i] = static_cast<int8_t>(i % 2 == 0 ? 100 : -100);
  Play(0, data.data(), 32, 113, 63);       // 31388 bytes/s: about 628 bytes per tick, many loops
  audio.voices[0].position = 32;
  audio.voices[0].positionFraction = 0x40000000u;
  Tick();
  EXPECT_EQ(audio.voices[0].dmaOn, 1u);
  // The first frame already wrapped: position 0 with the same fraction.
  const int32_t expected = BlendSample(data[0], data[1], 0x40000000u) * 98 * 255 * 256 >> 16;
  EXPECT_EQ(expected, 8492);
  EXPECT_EQ(Sample(audio, 0, 0), expected);
  // Wrapping keeps the position inside the 32-byte part.
  EXPECT_LT(audio.voices[0].position, 32);
}

TEST_F(TickMixerTest, OneShotSampleEndsInsideTheTick) {
  std::vector<int8_t> data(102, 100);
  int8_t stop[4] = {};
  // A one-word repeat is shorter than three bytes, and such a part switches the voice off once the
  // first part ends.
  Play(3, data.data(), 100, 428, 63, stop, 2);   // repeat of one word: plays once
  Tick();
  EXPECT_EQ(audio.voices[3].dmaOn, 0u);
  // 100 bytes at 8287 bytes/s last 532 frames: sound before, silence after.
  EXPECT_NE(Sample(audio, 500, 0), 0);
  EXPECT_EQ(Sample(audio, 540, 0), 0);
  EXPECT_EQ(Sample(audio, 881, 0), 0);
}

TEST_F(TickMixerTest, RepeatPartElsewhereIsReadFromTheNextFrame) {
  std::vector<int8_t> first(11, 10);
  std::vector<int8_t> repeat(9, -50);
  Play(0, first.data(), 10, 64, 63, repeat.data(), 8);   // 55420 bytes/s: 1.26 bytes per frame
  Tick();
  // Frames 0..7 cover bytes 0..8.8 of the first part; then the repeat part is heard.
  EXPECT_GT(Sample(audio, 6, 0), 0);
  EXPECT_LT(Sample(audio, 9, 0), 0);
  // Reaching the end of the first part latched the repeat into the current registers.
  EXPECT_EQ(audio.voices[0].currentStart, repeat.data());
  EXPECT_EQ(audio.voices[0].currentLength, 8);
}

TEST_F(TickMixerTest, VolumeZeroHoldsThePlace) {
  std::vector<int8_t> data(2001, 1);
  Play(2, data.data(), 2000, 428, 40);
  Tick();
  const int32_t position = audio.voices[2].position;
  const uint32_t fraction = audio.voices[2].positionFraction;
  // Play left voice 2 selected, so the volume write goes to it.
  SetVolume(audio, 0);
  Tick();
  Tick();
  EXPECT_EQ(audio.voices[2].position, position);
  EXPECT_EQ(audio.voices[2].positionFraction, fraction);
  SetVolume(audio, 40);
  Tick();
  EXPECT_GT(audio.voices[2].position, position);
}

TEST_F(TickMixerTest, PartsShorterThanThreeBytesSwitchOff) {
  int8_t data[8] = {50, 50, 50, 50};
  for (int32_t length : {1, 2}) {
    Play(0, data, 4, 428, 63);
    // Written straight into the current register after the latch, since the length setter only
    // takes whole words.
    audio.voices[0].currentLength = length;
    Tick();
    EXPECT_EQ(audio.voices[0].dmaOn, 0u) << length;
    EXPECT_EQ(Sample(audio, 0, 0), 0);
  }
}

TEST_F(TickMixerTest, VoicesZeroAndThreeLeftOneAndTwoRight) {
  std::vector<int8_t> data(65, 64);
  for (int k = 0; k < 4; ++k) {
    // Reset on each pass, so only the voice under test plays.
    AudioReset(audio);
    Play(k, data.data(), 64, 428, 63);
    Tick();
    const bool left = k == 0 || k == 3;
    EXPECT_EQ(Sample(audio, 10, 0) != 0, left) << k;
    EXPECT_EQ(Sample(audio, 10, 1) != 0, !left) << k;
  }
}

TEST_F(TickMixerTest, TickRoutineRunsBeforeTheVoicesAreMixed) {
  struct Context {
    AudioState* audio;
    std::vector<int8_t> data = std::vector<int8_t>(65, 127);
    int calls = 0;
  } context{&audio};
  // The routine switches voice 0 on without writing a repeat, so its next registers still hold the
  // same part.
  audio.tickCallback = [](void* p) {
    auto* c = static_cast<Context*>(p);
    ++c->calls;
    SelectVoice(*c->audio, 0);
    SetSampleStart(*c->audio, c->data.data());
    SetSampleLength(*c->audio, 32);
    SetVoiceDma(*c->audio, 1);
    SetPeriod(*c->audio, 428);
    SetVolume(*c->audio, 63);
  };
  audio.tickContext = &context;
  Tick();
  EXPECT_EQ(context.calls, 1);
  EXPECT_EQ(Sample(audio, 0, 0), 12397);   // the writes of the routine count for the whole tick
}

}  // namespace
}  // namespace zelvo
