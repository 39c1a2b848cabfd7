// The SDL backend's sound: the looping buffer on SDL's dummy device, and the real sound stream over the
// backend's looping sound and timing, played through SDL's disk driver, whose capture must hold every
// block once, in order, from a stream thread that asked for its priority.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_stream.h"
#include "platform/sdl/sdl_platform.h"

namespace zelvo {
namespace {

using namespace std::chrono_literals;

// The looping buffer on SDL's dummy device (which calls back at the real pace and plays nothing): writes
// land where they are asked for and no further, the position runs while playing and only then, rewinds
// to the start, and a closed buffer takes nothing.
TEST(SdlLoopingSound, PlaysRoundFromTheStartAndTakesWritesWithinTheBuffer) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  SdlLoopingSound sound;
  EXPECT_FALSE(sound.Open(kStreamBufferBytes + 4)) << "larger than the stream's buffer";
  EXPECT_FALSE(sound.Open(kStreamBufferBytes - 2)) << "not a whole number of frames";
  ASSERT_TRUE(sound.Open(kStreamBufferBytes));
  EXPECT_FALSE(sound.Open(kStreamBufferBytes)) << "open already";
  EXPECT_EQ(sound.PlayPosition(), 0u);

  static uint8_t block[kHalfBytes];
  struct Case {
    uint32_t offset;
    uint32_t count;
    WriteResult expected;
  };
  const Case cases[] = {
      {0, kHalfBytes, WriteResult::kDone},
      {kHalfBytes, kHalfBytes, WriteResult::kDone},
      {kHalfBytes + 4, kHalfBytes, WriteResult::kFailed},   // past the end
      {kStreamBufferBytes, 4, WriteResult::kFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sound.Write(c.offset, block, c.count), c.expected) << "offset " << c.offset << " count " << c.count;
  }

  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(sound.PlayPosition(), 0u) << "moved while stopped";
  sound.Play();
  uint32_t position = 0;
  for (int i = 0; i < 300 && position == 0; ++i) {
    std::this_thread::sleep_for(10ms);
    position = sound.PlayPosition();
  }
  EXPECT_NE(position, 0u) << "standing still while playing";
  EXPECT_LT(position, kStreamBufferBytes);
  EXPECT_EQ(position % kStreamFrameBytes, 0u);
  sound.Stop();
  const uint32_t stopped = sound.PlayPosition();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(sound.PlayPosition(), stopped) << "moved after the stop";
  sound.Rewind();
  EXPECT_EQ(sound.PlayPosition(), 0u);
  sound.Close();
  EXPECT_EQ(sound.Write(0, block, 4), WriteResult::kFailed);
  sound.Close();   // nothing when not open
}

TEST(SdlLoopingSound, NoDeviceLeavesNothingOpen) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
  SdlLoopingSound sound;
  EXPECT_FALSE(sound.Open(kStreamBufferBytes));
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  EXPECT_TRUE(sound.Open(kStreamBufferBytes)) << "a device that comes later opens";
  sound.Close();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Looks for a device never wait: the first only starts an open, a later one takes the device it found
// (which then plays as an opened one); without a device they find nothing and say nothing; a look's open
// left going by a close leaves nothing open once it has ended.
TEST(SdlLoopingSound, LooksForADeviceWithoutWaitingAndTakeTheOneFound) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  const auto waitFor = [](auto condition) {
    for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(10ms);
    return condition();
  };
  {
    SdlLoopingSound sound;
    EXPECT_FALSE(sound.LookForDevice(kStreamBufferBytes)) << "the first look only starts";
    ASSERT_TRUE(waitFor([&] { return sound.DeviceFound(); }));
    ASSERT_TRUE(sound.LookForDevice(kStreamBufferBytes));
    EXPECT_FALSE(sound.DeviceFound());
    EXPECT_FALSE(sound.Open(kStreamBufferBytes)) << "open already";
    sound.Play();
    EXPECT_TRUE(waitFor([&] { return sound.PlayPosition() != 0; })) << "standing still while playing";
    sound.Close();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  {
    SdlLoopingSound sound;
    EXPECT_FALSE(sound.LookForDevice(kStreamBufferBytes));
    sound.Close();   // the look's open may still go on: it closes what it opens itself
    EXPECT_TRUE(waitFor([&] { return !sound.Stuck(); }));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
  {
    SdlLoopingSound sound;
    ::testing::internal::CaptureStderr();
    for (int look = 0; look < 3; ++look) {
      EXPECT_FALSE(sound.LookForDevice(kStreamBufferBytes));
      EXPECT_TRUE(waitFor([&] { return !sound.Stuck(); }));
      EXPECT_FALSE(sound.DeviceFound());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a look says nothing";
    sound.Close();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
}

// A fill routine that writes block number b as frames (b + 1, f + 1), f the frame within the block:
// any lost, repeated or torn block shows in the capture.
struct NumberedBlocks {
  SoundStream* stream = nullptr;
  int16_t next = 0;
  uint8_t block[kHalfBytes] = {};
};

void FillNumbered(void* context) {
  auto& blocks = *static_cast<NumberedBlocks*>(context);
  for (uint32_t frame = 0; frame < kHalfBytes / 4; ++frame) {
    const auto left = static_cast<int16_t>(blocks.next + 1);
    const auto right = static_cast<int16_t>(frame + 1);
    blocks.block[4 * frame] = static_cast<uint8_t>(left & 0xFF);
    blocks.block[4 * frame + 1] = static_cast<uint8_t>((left >> 8) & 0xFF);
    blocks.block[4 * frame + 2] = static_cast<uint8_t>(right & 0xFF);
    blocks.block[4 * frame + 3] = static_cast<uint8_t>((right >> 8) & 0xFF);
  }
  ++blocks.next;
  StreamWriteBlock(*blocks.stream, blocks.block);
}

TEST(SdlSoundStream, PlaysEveryBlockOnceInOrderThroughTheDiskDriver) {
  const std::string capture = ::testing::TempDir() + "zelvo_sdl_stream_capture.raw";
  std::remove(capture.c_str());
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
  ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1), 0);

  static SdlPlatform platform;   // large: the screen and the loop buffer live inside
  static SoundStream stream;
  static NumberedBlocks blocks;
  blocks.stream = &stream;
  StreamInit(stream, platform.sound, platform.timing, FillNumbered, &blocks);
  ASSERT_EQ(stream.initialised, 1u);
  StreamStart(stream);
  std::this_thread::sleep_for(2500ms);   // about 12 blocks of 200 ms
  StreamStop(stream);
  EXPECT_NE(platform.timing.ThreadPriority(), GrantedPriority::kNotAsked);
  EXPECT_EQ(stream.initialised, 0u);

  std::ifstream in(capture, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size() % 4, 0u);
  auto sample = [&](size_t frame, int channel) {
    const size_t at = 4 * frame + 2 * static_cast<size_t>(channel);
    return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
  };
  const size_t frames = bytes.size() / 4;
  size_t frame = 0;
  while (frame < frames && sample(frame, 0) == 0) ++frame;   // silence while paused before the start
  int played = 0;
  for (; frame < frames && sample(frame, 0) != 0; ++frame, ++played) {
    const int expectedBlock = played / 8820 + 1;
    const int expectedFrame = played % 8820 + 1;
    if (sample(frame, 0) != expectedBlock || sample(frame, 1) != expectedFrame) {
      FAIL() << "frame " << played << " of the sound holds block " << sample(frame, 0) << " frame "
             << sample(frame, 1) << ", block " << expectedBlock << " frame " << expectedFrame << " expected";
    }
  }
  for (; frame < frames; ++frame) {
    ASSERT_EQ(sample(frame, 0), 0) << "sound after the stop, at frame " << frame;
  }
  // 2.5 s were played from the start: at least 10 whole blocks went out, and every refill came in time.
  EXPECT_GE(played, 10 * 8820);
  EXPECT_GE(platform.figures.refills.load(), 8u);
  std::remove(capture.c_str());
}

}  // namespace
}  // namespace zelvo
