// The SDL backend's stream timing on its own: the beating wake (beats end a wait, a beat with nobody
// waiting is lost, no beat after the stop) and the held-back thread (runs only once let go, raised; one
// never let go ends at once without running; one still running is given back detached).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sdl/beat_wake.h"
#include "platform/sdl/held_back_thread.h"
#include "platform/sdl/sdl_stream_timing.h"

namespace zelvo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(SdlBeatWake, BeatsEndWaitsUntilStoppedAndNeverAfter) {
  BeatWake wake;
  ASSERT_TRUE(wake.StartBeat(10ms));
  EXPECT_FALSE(wake.StartBeat(10ms)) << "a second beat while one runs";
  for (int beat = 0; beat < 3; ++beat) EXPECT_TRUE(wake.Wait(5000ms));
  wake.StopBeat();
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(wake.Wait(100ms));
  EXPECT_GE(Clock::now() - start, 100ms) << "a wait without a beat lasts its whole time";
  EXPECT_TRUE(wake.StartBeat(10ms)) << "a stopped beat can start again";
  EXPECT_TRUE(wake.Wait(5000ms));
  wake.StopBeat();
}

TEST(SdlBeatWake, ABeatDueWhileNobodyWaitsIsLost) {
  BeatWake wake;
  ASSERT_TRUE(wake.StartBeat(5ms));
  std::this_thread::sleep_for(50ms);   // several beats fall due with nobody waiting
  EXPECT_FALSE(wake.Wait(0ms));
  wake.StopBeat();
}

TEST(SdlBeatWake, AWaiterAlreadyWaitingGetsTheFirstBeat) {
  BeatWake wake;
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = wake.Wait(30000ms) ? 1 : 0; });
  std::this_thread::sleep_for(50ms);   // the waiter is inside its wait before the beat starts
  ASSERT_TRUE(wake.StartBeat(10ms));
  // Woken by the first beat, not left waiting for its own 30 s.
  for (int i = 0; i < 1000 && result.load() < 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(result.load(), 1);
  wake.StopBeat();   // ends a wait that is still inside (a failed check above) at its deadline only
  waiter.join();
}

void CountRun(void* context) { static_cast<std::atomic<int>*>(context)->fetch_add(1); }

TEST(SdlHeldBackThread, RunsItsRoutineOnlyOnceLetGoAndRaised) {
  HeldBackThread thread;
  std::atomic<int> runs{0};
  ASSERT_TRUE(thread.Open(CountRun, &runs));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(runs.load(), 0) << "held back";
  EXPECT_EQ(thread.Granted(), GrantedPriority::kNotAsked);
  thread.Start();
  EXPECT_TRUE(thread.Join(5000ms));
  EXPECT_EQ(runs.load(), 1);
  EXPECT_NE(thread.Granted(), GrantedPriority::kNotAsked) << "the thread asked SDL for its priority";
  thread.Start();   // an ended thread runs nothing again
  thread.Close();
  EXPECT_EQ(runs.load(), 1);
}

TEST(SdlHeldBackThread, NeverLetGoItEndsAtOnceWithoutRunning) {
  std::atomic<int> runs{0};
  {
    HeldBackThread thread;
    ASSERT_TRUE(thread.Open(CountRun, &runs));
    EXPECT_TRUE(thread.Join(0ms));
    thread.Start();   // too late: it has ended
    thread.Close();
    // Given back, it can be made again.
    ASSERT_TRUE(thread.Open(CountRun, &runs));
    thread.Close();
  }
  EXPECT_EQ(runs.load(), 0);
}

struct Gate {
  std::atomic<bool> entered{false};
  std::atomic<bool> open{false};
};

void WaitAtGate(void* context) {
  auto& gate = *static_cast<Gate*>(context);
  gate.entered = true;
  while (!gate.open.load()) std::this_thread::sleep_for(1ms);
}

TEST(SdlHeldBackThread, OneStillRunningGoesOnDetachedAndBlocksANewOneUntilItLeaves) {
  static HeldBackThread thread;   // outlives the detached thread whatever happens below
  static Gate gate;
  ASSERT_TRUE(thread.Open(WaitAtGate, &gate));
  thread.Start();
  while (!gate.entered.load()) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(thread.Join(50ms)) << "still running";
  thread.Close();
  std::atomic<int> runs{0};
  EXPECT_FALSE(thread.Open(CountRun, &runs)) << "a new thread while the given-back one still runs";
  gate.open = true;
  bool opened = false;
  for (int i = 0; i < 500 && !opened; ++i) {
    std::this_thread::sleep_for(10ms);
    opened = thread.Open(CountRun, &runs);
  }
  ASSERT_TRUE(opened) << "the given-back thread left";
  thread.Start();
  EXPECT_TRUE(thread.Join(5000ms));
  thread.Close();
  EXPECT_EQ(runs.load(), 1);
}

TEST(SdlStreamTiming, NoBeatWithoutTheWakeAndNoSecondWake) {
  SdlStreamTiming timing;
  EXPECT_FALSE(timing.StartBeat(40));
  ASSERT_TRUE(timing.OpenWake());
  EXPECT_FALSE(timing.OpenWake());
  ASSERT_TRUE(timing.StartBeat(10));
  EXPECT_EQ(timing.WaitForWake(5000), WakeResult::kWoken);
  timing.StopBeat();
  EXPECT_EQ(timing.WaitForWake(50), WakeResult::kTimedOut);
  timing.CloseWake();
  EXPECT_TRUE(timing.OpenWake()) << "closed, it can be made again";
  timing.CloseWake();
}

}  // namespace
}  // namespace zelvo
