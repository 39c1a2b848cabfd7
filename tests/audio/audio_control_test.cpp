// Audio control and the fill routine on the fake platform: the guards of audioOk, a missing device,
// and the ten ticks per block that RenderBlock renders and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/audio_control.h"
#include "platform/fake/fake_platform.h"

namespace zelvo::testing {
namespace {

struct TickCounter {
  int ticks = 0;
  static void Tick(void* context) { ++static_cast<TickCounter*>(context)->ticks; }
};

class AudioControlTest : public ::testing::Test {
 protected:
  // A beat that runs by itself wakes the thread, so that a stop need not wait for its 500 ms time-out.
  void SetUp() override { fake.timing.RunBeatEvery(10); }
  void TearDown() override { AudioStop(output); }

  TickCounter counter;
  std::unique_ptr<SoundOutput> owned = std::make_unique<SoundOutput>();
  SoundOutput& output = *owned;
  FakePlatform fake;   // last: goes first, joining its thread while the records still exist
};

TEST_F(AudioControlTest, StartAndStopBeforeInitDoNothing) {
  AudioStart(output);
  AudioStop(output);
  EXPECT_EQ(output.audio.audioOk, 0u);
  EXPECT_EQ(counter.ticks, 0);
  EXPECT_TRUE(fake.log.Lines().empty());
}

// Without a sound device the stream runs silent at the music's pace: the start's twenty ticks and then ten
// every fifth beat are rendered into nothing, and the device is looked for again.
TEST_F(AudioControlTest, NoSoundDeviceRunsSilentAndKeepsLooking) {
  fake.sound.SetNoDevice(true);
  fake.timing.RunBeatEvery(0);   // beats only when the test gives them
  AudioInit(output, fake.sound, fake.timing, TickCounter::Tick, &counter);
  EXPECT_EQ(output.audio.audioOk, 1u);
  EXPECT_EQ(output.stream.initialised, 1u);
  AudioStart(output);
  EXPECT_EQ(counter.ticks, 20);
  EXPECT_TRUE(fake.timing.ThreadStarted());
  ASSERT_TRUE(fake.timing.WaitForWaiter(5000));   // the thread is in its first wait: beats count from here
  for (int beat = 1; beat <= 5; ++beat) {
    const int waits = fake.timing.Waits();
    ASSERT_TRUE(fake.timing.BeatWhenWaiting(5000));
    ASSERT_TRUE(fake.timing.WaitForWaits(waits + 1, 5000));
  }
  EXPECT_EQ(counter.ticks, 30);
  EXPECT_EQ(fake.sound.Writes(), 0);
  const int opens = fake.sound.Opens();
  AudioKeepUp(output, 5000);
  EXPECT_EQ(fake.sound.Opens(), opens + 1);
  fake.sound.SetNoDevice(false);
  AudioKeepUp(output, 6000);
  EXPECT_TRUE(fake.sound.Playing());
  EXPECT_EQ(counter.ticks, 50) << "both halves rendered for the device";
  EXPECT_EQ(fake.sound.DoneWrites(), 2);
  fake.timing.Beat();   // the stop need not wait for the thread's time-out
  AudioStop(output);
  EXPECT_TRUE(fake.timing.ThreadEnded());
  EXPECT_FALSE(fake.sound.IsOpen());
  EXPECT_EQ(fake.sound.Misuse(), 0);
}

// Where devices cannot come and go (DirectSound's are fixed for the program's life), a missing device means
// no stream at all: nothing ticks and nothing is looked for.
TEST_F(AudioControlTest, NoSoundDeviceWhereNoneCanTurnUpRunsSilentWithoutTicking) {
  fake.sound.SetNoDevice(true);
  fake.sound.SetDeviceMayTurnUp(false);
  AudioInit(output, fake.sound, fake.timing, TickCounter::Tick, &counter);
  EXPECT_EQ(output.audio.audioOk, 1u);
  EXPECT_EQ(output.stream.initialised, 0u);
  const size_t lines = fake.log.Lines().size();
  const int opens = fake.sound.Opens();
  AudioStart(output);
  AudioKeepUp(output, 5000);
  AudioStop(output);
  EXPECT_EQ(counter.ticks, 0);
  EXPECT_EQ(fake.log.Lines().size(), lines);
  EXPECT_EQ(fake.sound.Opens(), opens);
  EXPECT_FALSE(fake.timing.ThreadStarted());
}

TEST_F(AudioControlTest, InitResetsTheVoicesAndRegistersTheTickRoutine) {
  output.audio.voices[2].volume = 40;
  output.audio.voices[2].dmaOn = 1;
  AudioInit(output, fake.sound, fake.timing, TickCounter::Tick, &counter);
  EXPECT_EQ(output.audio.voices[2].dmaOn, 0u);
  EXPECT_EQ(output.audio.voices[2].volume, 0u);
  EXPECT_EQ(output.audio.tickCallback, &TickCounter::Tick);
  EXPECT_EQ(output.audio.tickContext, &counter);
  EXPECT_EQ(output.stream.initialised, 1u);
}

TEST_F(AudioControlTest, StartRendersTwentyTicksBeforeTheThreadRunsAndStopEndsIt) {
  AudioInit(output, fake.sound, fake.timing, TickCounter::Tick, &counter);
  AudioStart(output);
  EXPECT_EQ(counter.ticks, 20);
  EXPECT_EQ(output.audio.writePosition, output.audio.outputBlock + kBlockBytes);
  EXPECT_TRUE(fake.sound.Playing());
  AudioStop(output);
  EXPECT_TRUE(fake.timing.ThreadEnded());
  EXPECT_FALSE(fake.sound.IsOpen());
  const size_t lines = fake.log.Lines().size();
  AudioStop(output);
  EXPECT_EQ(fake.log.Lines().size(), lines);
}

TEST_F(AudioControlTest, RenderBlockWritesTheOutputBlockIntoTheNamedHalf) {
  // A voice playing a constant byte of 127 at full volume on the left gives left samples of 12397.
  AudioInit(output, fake.sound, fake.timing, nullptr, nullptr);
  static const int8_t loud[64] = {127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
                                  127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
                                  127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
                                  127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127};
  SelectVoice(output.audio, 0);
  SetSampleStart(output.audio, loud);
  SetSampleLength(output.audio, 16);
  SetPeriod(output.audio, 428);
  SetVolume(output.audio, 63);
  SetVoiceDma(output.audio, 1);
  output.stream.filledHalf = 1;
  RenderBlock(output);
  const std::vector<uint8_t> half = fake.sound.Bytes(kHalfBytes, kHalfBytes);
  ASSERT_EQ(half.size(), kHalfBytes);
  EXPECT_TRUE(std::equal(half.begin(), half.end(), output.audio.outputBlock));
  const int16_t firstLeft = static_cast<int16_t>(half[0] | (half[1] << 8));
  const int16_t lastLeft = static_cast<int16_t>(half[kHalfBytes - 4] | (half[kHalfBytes - 3] << 8));
  EXPECT_EQ(firstLeft, 12397);
  EXPECT_EQ(lastLeft, 12397);
  EXPECT_EQ(fake.sound.HalfWrites(0), 0);
  EXPECT_EQ(fake.sound.HalfWrites(1), 1);
}

TEST_F(AudioControlTest, RenderBlockWithoutAudioOkRendersNothing) {
  AudioInit(output, fake.sound, fake.timing, TickCounter::Tick, &counter);
  output.audio.audioOk = 0;
  RenderBlock(output);
  EXPECT_EQ(counter.ticks, 0);
  EXPECT_EQ(fake.sound.Writes(), 0);
  output.audio.audioOk = 1;
}

}  // namespace
}  // namespace zelvo::testing
