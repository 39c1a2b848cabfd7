// The SDL2 backend on its own and under the real sound stream: the pulse-only wake event, held-back
// threads, the timer's pulses and stop, and a stream played through SDL's disk driver whose capture
// must hold every block once, in order.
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

TEST(SdlWakeEvent, APulseWithNobodyWaitingIsLost) {
  SdlThreadSystem threads;
  WakeEvent* event = threads.CreateEventA();
  ASSERT_NE(event, nullptr);
  event->PulseEvent();
  EXPECT_EQ(event->WaitForSingleObject(50), kWaitTimeout);
  event->CloseHandle();
}

TEST(SdlWakeEvent, APulseReleasesTheWaiter) {
  SdlThreadSystem threads;
  WakeEvent* event = threads.CreateEventA();
  ASSERT_NE(event, nullptr);
  std::atomic<bool> stop{false};
  // Pulses until the waiter is through: the first pulses may come before it waits and are lost.
  std::thread pulser([&] {
    while (!stop.load()) {
      event->PulseEvent();
      std::this_thread::sleep_for(5ms);
    }
  });
  EXPECT_EQ(event->WaitForSingleObject(5000), kWaitObject0);
  stop = true;
  pulser.join();
  event->CloseHandle();
}

uint32_t CountRun(void* context) {
  static_cast<std::atomic<int>*>(context)->fetch_add(1);
  return 7;
}

TEST(SdlThread, RunsItsRoutineOnlyOnceResumed) {
  SdlThreadSystem threads;
  std::atomic<int> runs{0};
  PlatformThread* thread = threads.CreateThread(CountRun, &runs);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(thread->SetThreadPriority(kThreadPriorityTimeCritical), kOk);
  EXPECT_EQ(thread->WaitForSingleObject(100), kWaitTimeout);   // held back
  EXPECT_EQ(runs.load(), 0);
  thread->ResumeThread();
  EXPECT_EQ(thread->WaitForSingleObject(5000), kWaitObject0);
  EXPECT_EQ(runs.load(), 1);
  thread->CloseHandle();
}

TEST(SdlThread, NeverRunsWhenClosedWithoutResume) {
  SdlThreadSystem threads;
  std::atomic<int> runs{0};
  PlatformThread* thread = threads.CreateThread(CountRun, &runs);
  ASSERT_NE(thread, nullptr);
  thread->CloseHandle();
  EXPECT_EQ(runs.load(), 0);
  // The slot is free again for the next thread.
  PlatformThread* again = threads.CreateThread(CountRun, &runs);
  ASSERT_NE(again, nullptr);
  again->ResumeThread();
  EXPECT_EQ(again->WaitForSingleObject(5000), kWaitObject0);
  again->CloseHandle();
  EXPECT_EQ(runs.load(), 1);
}

TEST(SdlTimer, PulsesUntilKilledAndNeverAfter) {
  SdlThreadSystem threads;
  WakeEvent* event = threads.CreateEventA();
  ASSERT_NE(event, nullptr);
  const uint32_t timer = threads.timeSetEvent(10, 10, *event);
  ASSERT_NE(timer, 0u);
  EXPECT_EQ(event->WaitForSingleObject(5000), kWaitObject0);
  threads.timeKillEvent(timer);
  EXPECT_EQ(event->WaitForSingleObject(100), kWaitTimeout);
  event->CloseHandle();
}

TEST(SdlTimer, APulseDueWhileNobodyWaitsIsLost) {
  SdlThreadSystem threads;
  WakeEvent* event = threads.CreateEventA();
  ASSERT_NE(event, nullptr);
  const uint32_t timer = threads.timeSetEvent(5, 5, *event);
  ASSERT_NE(timer, 0u);
  std::this_thread::sleep_for(50ms);   // several pulses fall due with nobody waiting
  EXPECT_EQ(event->WaitForSingleObject(0), kWaitTimeout);
  threads.timeKillEvent(timer);
  event->CloseHandle();
}

TEST(SdlTimer, AWaiterAlreadyWaitingGetsTheFirstPulse) {
  SdlThreadSystem threads;
  WakeEvent* event = threads.CreateEventA();
  ASSERT_NE(event, nullptr);
  std::atomic<uint32_t> result{0};
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    result = event->WaitForSingleObject(30000);
    returned = true;
  });
  std::this_thread::sleep_for(50ms);   // the waiter is inside its wait before the timer exists
  const uint32_t timer = threads.timeSetEvent(10, 10, *event);
  ASSERT_NE(timer, 0u);
  // Woken by the timer's first pulse, not left waiting for its own 30 s.
  for (int i = 0; i < 1000 && !returned; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(returned.load());
  waiter.join();
  EXPECT_EQ(result.load(), kWaitObject0);
  threads.timeKillEvent(timer);
  event->CloseHandle();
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
  StreamInit(stream, platform.sound, platform.threads, FillNumbered, &blocks, nullptr);
  ASSERT_EQ(stream.initialised, 1u);
  StreamStart(stream);
  std::this_thread::sleep_for(2500ms);   // about 12 blocks of 200 ms
  StreamStop(stream);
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
