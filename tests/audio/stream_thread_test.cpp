// The stream thread for real on the fake platform: wake-ups drive the refills, time-outs only loop,
// and the stop ends the thread (while it waits, while it retries a lost buffer) or, when it does not
// end in time, leaves the device and the wake alone so that the thread never touches them closed.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/audio/stream_fixture.h"

namespace zelvo::testing {
namespace {

constexpr uint32_t kPatience = 5000;   // ms a test waits for the thread before it counts as stuck

class StreamThreadTest : public StreamFixture {
 protected:
  // One wake-up with the play position at position; returns when the thread is back in its wait.
  void WakeAt(uint32_t position) {
    fake.sound.SetPlayPosition(position);
    const int waits = fake.timing.Waits();
    ASSERT_TRUE(fake.timing.BeatWhenWaiting(kPatience));
    ASSERT_TRUE(fake.timing.WaitForWaits(waits + 1, kPatience));
  }

  // A refill that hangs inside its fill until the test opens the gate.
  struct Gate {
    SoundStream* stream;
    std::atomic<bool> inside{false};
    std::atomic<bool> open{false};
    uint8_t block[kBlockBytes] = {};
  };

  Gate gate;

  // Starts the stream and wakes it with the position in the second half: returns once the thread hangs
  // in the refill of the first.
  void StartWithAHangingRefill() {
    gate.stream = &stream;
    gate.inside = false;
    gate.open = false;
    StreamInit(stream, fake.sound, fake.timing, [](void* context) {
      Gate& g = *static_cast<Gate*>(context);
      if (g.stream->filledHalf == 0 && g.stream->playCursor != 0) {
        g.inside = true;
        while (!g.open) std::this_thread::yield();
      }
      StreamWriteBlock(*g.stream, g.block);
    }, &gate);
    StreamStart(stream);
    fake.sound.SetPlayPosition(35280);
    ASSERT_TRUE(fake.timing.BeatWhenWaiting(kPatience));
    while (!gate.inside) std::this_thread::yield();
  }
};

TEST_F(StreamThreadTest, WakeUpsRefillEachHalfOnceAfterTheCursorLeftIt) {
  Init();
  StreamStart(stream);
  WakeAt(100);
  EXPECT_EQ(filler->fills, 2);
  WakeAt(35280);
  EXPECT_EQ(filler->fills, 3);
  EXPECT_TRUE(HalfHolds(0, 3));
  WakeAt(50000);
  EXPECT_EQ(filler->fills, 3);
  WakeAt(70559);
  EXPECT_EQ(filler->fills, 3);
  WakeAt(0);
  EXPECT_EQ(filler->fills, 4);
  EXPECT_TRUE(HalfHolds(1, 4));
  EXPECT_TRUE(HalfHolds(0, 3));
}

TEST_F(StreamThreadTest, WaitTimeOutsOnlyLoopWithoutReadingThePosition) {
  fake.timing.TimeOutNextWaits(3);
  Init();
  StreamStart(stream);
  ASSERT_TRUE(fake.timing.WaitForWaiter(kPatience));
  EXPECT_GE(fake.timing.Waits(), 4);
  EXPECT_EQ(fake.sound.PositionReads(), 0);
  EXPECT_EQ(filler->fills, 2);
  WakeAt(35280);
  EXPECT_EQ(fake.sound.PositionReads(), 1);
  EXPECT_EQ(filler->fills, 3);
}

TEST_F(StreamThreadTest, StopWhileWaitingEndsTheThreadThenCleansUpInOrder) {
  fake.timing.RunBeatEvery(5);
  Init();
  StreamStart(stream);
  ASSERT_TRUE(fake.timing.WaitForWaiter(kPatience));
  StreamStop(stream);
  EXPECT_TRUE(fake.timing.ThreadEnded());
  EXPECT_TRUE(fake.log.InOrder({"sound.Stop", "timing.ReleaseTimerResolution 40", "timing.JoinThread 2000",
                                "timing.StopBeat", "timing.CloseThread", "timing.CloseWake", "sound.Close"}));
  EXPECT_FALSE(fake.timing.Beating());
  EXPECT_EQ(fake.timing.ResolutionHolds(), 1);
  EXPECT_EQ(fake.timing.ResolutionReleases(), 1);
  EXPECT_EQ(stream.initialised, 0u);
  EXPECT_EQ(fake.sound.Misuse(), 0);
  EXPECT_EQ(fake.timing.Misuse(), 0);
}

TEST_F(StreamThreadTest, StopEndsARefillThatKeepsFindingTheBufferLost) {
  fake.timing.RunBeatEvery(5);
  Init();
  StreamStart(stream);
  fake.sound.LoseAlways(true);
  fake.sound.SetPlayPosition(35280);
  for (int i = 0; i < 5000 && fake.sound.Restores() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(fake.sound.Restores(), 3);
  StreamStop(stream);
  EXPECT_TRUE(fake.timing.ThreadEnded());
  EXPECT_FALSE(fake.sound.IsOpen());
  EXPECT_EQ(fake.sound.Misuse(), 0);
}

TEST_F(StreamThreadTest, ThreadThatDoesNotEndInTimeNeverTouchesAReleasedDevice) {
  // The fill of the next wake-up hangs until the test lets it go; the stop meanwhile gives up waiting.
  ASSERT_NO_FATAL_FAILURE(StartWithAHangingRefill());

  fake.timing.ForceJoinTimeout(true);
  const int writesBefore = fake.sound.Writes();
  StreamStop(stream);
  EXPECT_EQ(stream.initialised, 0u);
  EXPECT_TRUE(fake.sound.IsOpen());
  EXPECT_FALSE(fake.timing.WakeClosed());
  EXPECT_FALSE(fake.timing.Beating());
  EXPECT_TRUE(fake.timing.ThreadClosed());

  gate.open = true;
  ASSERT_TRUE(fake.timing.WaitUntilEnded(kPatience));
  EXPECT_EQ(fake.sound.Writes(), writesBefore);   // the late refill wrote nothing
  EXPECT_EQ(fake.sound.Misuse(), 0);
  EXPECT_EQ(fake.timing.Misuse(), 0);
}

TEST_F(StreamThreadTest, HoldStopsPlaybackAndRefillsUntilPlayOnWhichCanRenderBothHalvesAnew) {
  Init();
  StreamStart(stream);
  ASSERT_TRUE(fake.timing.WaitForWaiter(kPatience));   // in step with the thread from here on
  WakeAt(100);
  WakeAt(35280);
  ASSERT_EQ(filler->fills, 3);
  StreamHold(stream);
  EXPECT_FALSE(fake.sound.Playing());
  WakeAt(0);   // the cursor in the half filled last: a refill were due, but the thread is held
  WakeAt(40000);
  EXPECT_EQ(filler->fills, 3);

  StreamPlayOn(stream, false);   // a pause ends: nothing rendered, the cursor stays
  EXPECT_TRUE(fake.sound.Playing());
  EXPECT_EQ(filler->fills, 3);
  WakeAt(0);
  EXPECT_EQ(filler->fills, 4);
  EXPECT_TRUE(HalfHolds(1, 4));

  StreamHold(stream);
  fake.sound.SetPlayPosition(50000);
  StreamPlayOn(stream, true);   // a seek: both halves anew, from the start of the buffer
  EXPECT_EQ(filler->fills, 6);
  EXPECT_EQ(filler->halves.back(), 1);
  EXPECT_TRUE(HalfHolds(0, 5));
  EXPECT_TRUE(HalfHolds(1, 6));
  EXPECT_EQ(fake.sound.Position(), 0u);
  EXPECT_TRUE(fake.sound.Playing());
  WakeAt(100);
  EXPECT_EQ(filler->fills, 6);
  WakeAt(35280);
  EXPECT_EQ(filler->fills, 7);
  EXPECT_TRUE(HalfHolds(0, 7));
}

TEST_F(StreamThreadTest, HoldWaitsForARefillInProgressToEnd) {
  ASSERT_NO_FATAL_FAILURE(StartWithAHangingRefill());

  std::atomic<bool> held{false};
  std::thread holder([&] {
    StreamHold(stream);
    held = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(held);
  const int writesBefore = fake.sound.DoneWrites();
  gate.open = true;
  holder.join();
  EXPECT_EQ(fake.sound.DoneWrites(), writesBefore + 1);   // the refill in progress was written whole
  StreamPlayOn(stream, false);
}

}  // namespace
}  // namespace zelvo::testing
