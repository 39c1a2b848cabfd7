// The music control on the fake platform: the replayer plays only after the start has rendered its two
// silent blocks, the first refill is the song's first ten ticks exactly as an offline render gives them,
// and the stop ends the stream before the replayer is cleared.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "player/offline_song.h"
#include "replayer/module_loader.h"
#include "replayer/music_control.h"
#include "tests/support/fc14_image.h"
#include "tests/support/reference_render.h"

namespace zelvo::testing {
namespace {

class MusicControlTest : public ::testing::Test {
 protected:
  // A beat that runs by itself wakes the thread, so that a stop need not wait for its 500 ms time-out.
  void SetUp() override { fake.timing.RunBeatEvery(10); }
  void TearDown() override { MusicStop(music); }

  std::unique_ptr<Music> owned = std::make_unique<Music>();
  Music& music = *owned;
  std::vector<uint8_t> image = FourVoiceSong().Build();
  FakePlatform fake;   // last: goes first, joining its thread while the records still exist
};

TEST_F(MusicControlTest, StartBeforeInitDoesNothing) {
  MusicStart(music);
  EXPECT_EQ(LoadFlag(music.replayer.musicPlaying), 0u);
  EXPECT_TRUE(fake.log.Lines().empty());
}

TEST_F(MusicControlTest, PrefillIsSilenceAndTheFirstRefillIsTheSongsFirstTicks) {
  MusicInit(music, fake.sound, fake.timing);
  EXPECT_EQ(LoadFlag(music.replayer.musicInitialised), 1u);
  ASSERT_TRUE(LoadModule(music.replayer, image.data(), image.size()).ok);
  MusicStart(music);
  EXPECT_EQ(LoadFlag(music.replayer.musicPlaying), 1u);
  FakeLoopingSound& buffer = fake.sound;
  const std::vector<uint8_t> prefill = buffer.Bytes(0, kStreamBufferBytes);
  EXPECT_EQ(prefill, std::vector<uint8_t>(kStreamBufferBytes, 0));

  // The play position enters half 1: half 0 is refilled by the stream thread on the next beat. Wait for
  // that write itself: the thread may be anywhere in its loop when the position moves.
  buffer.SetPlayPosition(kHalfBytes);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (buffer.HalfWrites(0) < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(buffer.HalfWrites(0), 2) << "the prefill, then one refill";

  const std::vector<uint8_t> expected = ReferenceRender(image, kTicksPerBlock, kIntroSilentTicks);
  const std::vector<uint8_t> refill = buffer.Bytes(0, kBlockBytes);
  EXPECT_EQ(refill, expected);
  EXPECT_NE(refill, std::vector<uint8_t>(kBlockBytes, 0));
}

TEST_F(MusicControlTest, StopEndsTheStreamThenClearsTheReplayer) {
  MusicInit(music, fake.sound, fake.timing);
  ASSERT_TRUE(LoadModule(music.replayer, image.data(), image.size()).ok);
  MusicStart(music);
  MusicStop(music);
  EXPECT_TRUE(fake.timing.ThreadEnded());
  EXPECT_FALSE(fake.sound.IsOpen());
  EXPECT_EQ(LoadFlag(music.replayer.musicInitialised), 0u);
  EXPECT_EQ(LoadFlag(music.replayer.musicPlaying), 0u);
  EXPECT_EQ(music.replayer.sequenceCount, 0u);
}

// Without a sound device the song plays on unheard: the two silent blocks of the start, then the song's
// first ten ticks on the fifth beat, nothing written.
TEST_F(MusicControlTest, WithoutASoundDeviceTheSongPlaysOnUnheard) {
  fake.sound.SetNoDevice(true);
  fake.timing.RunBeatEvery(0);   // beats only when the test gives them
  MusicInit(music, fake.sound, fake.timing);
  ASSERT_TRUE(LoadModule(music.replayer, image.data(), image.size()).ok);
  MusicStart(music);
  EXPECT_EQ(LoadFlag(music.replayer.musicPlaying), 1u);
  EXPECT_EQ(music.replayer.voices[0].note, 0u) << "the start's blocks are silence";
  ASSERT_TRUE(fake.timing.WaitForWaiter(5000));   // the thread is in its first wait: beats count from here
  for (int beat = 1; beat <= 5; ++beat) {
    const int waits = fake.timing.Waits();
    ASSERT_TRUE(fake.timing.BeatWhenWaiting(5000));
    ASSERT_TRUE(fake.timing.WaitForWaits(waits + 1, 5000));   // the thread is back in its wait
  }
  EXPECT_EQ(music.replayer.voices[0].note, 13u) << "the bass's first note has started";
  EXPECT_EQ(fake.sound.Writes(), 0);
  fake.timing.Beat();   // the stop need not wait for the thread's time-out
}

}  // namespace
}  // namespace zelvo::testing
