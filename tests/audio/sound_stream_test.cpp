// The sound stream on the fake device without its thread running: set-up and its failures, the prefill
// and start, the refill rule one wake-up at a time, the block write and its lost-buffer retry.
#include <string>
#include <vector>

#include "tests/stream/stream_fixture.h"

namespace zelvo::testing {
namespace {

using SoundStreamTest = StreamFixture;

TEST_F(SoundStreamTest, SetUpAsksForTheLoopingBufferInTheStreamFormat) {
  Init();
  FakeSoundDevice& device = fake.sound.device;
  EXPECT_EQ(stream.initialised, 1u);
  EXPECT_EQ(device.cooperativeWindow, window);
  EXPECT_EQ(device.cooperativeLevel, 3u);
  EXPECT_EQ(device.primaryDesc.dwSize, 20u);
  EXPECT_EQ(device.primaryDesc.dwFlags, 0x1u);
  EXPECT_EQ(device.primaryDesc.dwBufferBytes, 0u);
  EXPECT_EQ(device.primaryDesc.lpwfxFormat, nullptr);
  EXPECT_EQ(device.streamDesc.dwSize, 20u);
  EXPECT_EQ(device.streamDesc.dwFlags, 0x18000u);
  EXPECT_EQ(device.streamDesc.dwBufferBytes, 70560u);
  for (const WaveFormat& f : {device.streamFormat, device.primary.Format(), stream.formatCopy}) {
    EXPECT_EQ(f.wFormatTag, 1);
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nSamplesPerSec, 44100u);
    EXPECT_EQ(f.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(f.nBlockAlign, 4);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.cbSize, 0);
  }
  EXPECT_EQ(fake.threads.thread.Priority(), 15);
  EXPECT_FALSE(fake.threads.thread.Started());
  EXPECT_TRUE(fake.threads.TimerActive());
  EXPECT_EQ(fake.threads.TimerDelay(), 40u);
  EXPECT_EQ(fake.threads.TimerResolution(), 40u);
  EXPECT_EQ(stream.timerPeriod, 40u);
  EXPECT_EQ(filler->fills, 0);
}

TEST_F(SoundStreamTest, RefusedPrimaryFormatIsNoFailure) {
  fake.sound.device.primary.SetFormatResult(kGenericFailure);
  Init();
  EXPECT_EQ(stream.initialised, 1u);
}

// Each step of the set-up failing: nothing later is made, what was made is undone, the stream stays
// silent, and start and stop do nothing.
TEST_F(SoundStreamTest, EachSetUpFailureLeavesASilentStreamAndNothingBehind) {
  struct Case {
    const char* name;
    void (*script)(FakePlatform&);
    bool deviceMade;
    bool eventMade;   // the event was made and has to be closed again
  };
  const Case cases[] = {
      {"no sound device", [](FakePlatform& f) { f.sound.createResult = kGenericFailure; }, false, false},
      {"cooperative level", [](FakePlatform& f) { f.sound.device.cooperativeResult = kGenericFailure; }, true, false},
      {"primary buffer", [](FakePlatform& f) { f.sound.device.primaryResult = kGenericFailure; }, true, false},
      {"stream buffer", [](FakePlatform& f) { f.sound.device.streamResult = kGenericFailure; }, true, false},
      {"event", [](FakePlatform& f) { f.threads.failEvent = true; }, true, false},
      {"thread", [](FakePlatform& f) { f.threads.failThread = true; }, true, true},
      {"timer", [](FakePlatform& f) { f.threads.failTimer = true; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    c.script(local);
    auto localStream = std::make_unique<SoundStream>();
    Filler localFiller{};
    localFiller.stream = localStream.get();
    StreamInit(*localStream, local.sound, local.threads, Fill, &localFiller, window);
    EXPECT_EQ(localStream->initialised, 0u);
    EXPECT_EQ(localStream->device, nullptr);
    EXPECT_EQ(local.sound.device.Released(), c.deviceMade);
    EXPECT_FALSE(local.threads.TimerActive());
    EXPECT_EQ(local.threads.event.Closed(), c.eventMade);
    EXPECT_EQ(local.threads.thread.Closed(), std::string(c.name) == "timer");
    const size_t linesBefore = local.log.Lines().size();
    StreamStart(*localStream);
    StreamStop(*localStream);
    StreamWriteBlock(*localStream, localFiller.block);
    EXPECT_EQ(localFiller.fills, 0);
    EXPECT_EQ(local.log.Lines().size(), linesBefore);
    EXPECT_FALSE(local.threads.thread.Started());
  }
}

TEST_F(SoundStreamTest, StartRendersBothHalvesThenRewindsResumesAndPlaysLooping) {
  Init();
  StreamStart(stream);
  EXPECT_EQ(filler->halves, (std::vector<int>{0, 1}));
  EXPECT_TRUE(HalfHolds(0, 1));
  EXPECT_TRUE(HalfHolds(1, 2));
  EXPECT_EQ(stream.filledHalf, 1u);
  EXPECT_TRUE(fake.log.InOrder({"stream.Lock 0 35280 0", "stream.Unlock 35280 0", "stream.Lock 35280 35280 0",
                                "stream.Unlock 35280 0", "stream.SetCurrentPosition 0", "thread.ResumeThread",
                                "timeBeginPeriod 40", "stream.Play 0 0 1"}));
  EXPECT_TRUE(buffer().Playing());
}

// The refill rule, one wake-up after another: the cursor read, then what was written where.
TEST_F(SoundStreamTest, RefillsTheHalfJustPlayedOnceTheCursorEntersTheOther) {
  struct Step {
    uint32_t cursor;
    int fills;          // fills so far, the two of the start included
    uint32_t filledHalf;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"cursor still in half 0 after the start", {{0, 2, 1}, {100, 2, 1}, {35279, 2, 1}}},
      {"cursor at 35280 refills half 0", {{35280, 3, 0}}},
      {"70559 then 0 refills half 1", {{35280, 3, 0}, {70559, 3, 0}, {0, 4, 1}}},
      {"two wake-ups in one half refill once", {{40000, 3, 0}, {50000, 3, 0}, {1000, 4, 1}, {2000, 4, 1}}},
      {"a full turn", {{35280, 3, 0}, {0, 4, 1}, {35280, 5, 0}, {0, 6, 1}}},
      {"behind by more than a half waits for the cursor", {{35280, 3, 0}, {36000, 3, 0}, {69000, 3, 0},
                                                            {100, 4, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    auto localStream = std::make_unique<SoundStream>();
    Filler localFiller{};
    localFiller.stream = localStream.get();
    StreamInit(*localStream, local.sound, local.threads, Fill, &localFiller, window);
    // The prefill as the start makes it, without letting the thread run: the test is the thread.
    localStream->filledHalf = 0;
    Fill(&localFiller);
    localStream->filledHalf = 1;
    Fill(&localFiller);
    for (const Step& step : c.steps) {
      local.sound.device.stream.SetPlayCursor(step.cursor);
      StreamPoll(*localStream);
      EXPECT_EQ(localStream->playCursor, step.cursor);
      EXPECT_EQ(localFiller.fills, step.fills) << "cursor " << step.cursor;
      EXPECT_EQ(localStream->filledHalf, step.filledHalf) << "cursor " << step.cursor;
    }
    // Every fill wrote the half that filledHalf named at the time.
    for (size_t i = 0; i < localFiller.halves.size(); ++i) {
      EXPECT_EQ(localFiller.halves[i], static_cast<int>(i % 2));
    }
    StreamStop(*localStream);
  }
}

TEST_F(SoundStreamTest, RefillWritesTheNewBlockIntoTheHalfJustPlayed) {
  Init();
  stream.filledHalf = 1;
  buffer().SetPlayCursor(35280);
  StreamPoll(stream);
  EXPECT_TRUE(HalfHolds(0, 1));
  EXPECT_TRUE(HalfHolds(1, 0));
  buffer().SetPlayCursor(0);
  StreamPoll(stream);
  EXPECT_TRUE(HalfHolds(0, 1));
  EXPECT_TRUE(HalfHolds(1, 2));
}

TEST_F(SoundStreamTest, LostBufferOnceIsRestoredAndTheBlockWritten) {
  Init();
  buffer().LoseNextLocks(1);
  stream.filledHalf = 1;
  Fill(filler.get());
  EXPECT_TRUE(fake.log.InOrder({"stream.Lock 35280 35280 0", "stream.Restore", "stream.Lock 35280 35280 0",
                                "stream.Unlock 35280 0"}));
  EXPECT_EQ(buffer().Locks(), 2);
  EXPECT_EQ(buffer().Restores(), 1);
  EXPECT_TRUE(HalfHolds(1, 1));
}

TEST_F(SoundStreamTest, LostBufferIsRetriedForAsLongAsNoQuitIsRequested) {
  Init();
  buffer().LoseNextLocks(25);
  stream.filledHalf = 0;
  Fill(filler.get());
  EXPECT_EQ(buffer().Restores(), 25);
  EXPECT_TRUE(HalfHolds(0, 1));
}

TEST_F(SoundStreamTest, LostBufferAfterTheQuitRequestGivesUp) {
  Init();
  buffer().LoseNextLocks(1000);   // as good as for ever, and a retry without the bound ends (and fails)
  stream.quitRequested = 1;
  stream.filledHalf = 0;
  Fill(filler.get());
  EXPECT_EQ(buffer().Locks(), 1);
  EXPECT_EQ(buffer().Unlocks(), 0);
  EXPECT_TRUE(HalfHolds(0, 0));
}

TEST_F(SoundStreamTest, OtherLockFailureDropsTheBlockAndTheHalfKeepsItsSound) {
  Init();
  stream.filledHalf = 0;
  Fill(filler.get());
  buffer().FailLocks(kGenericFailure);
  Fill(filler.get());
  EXPECT_EQ(buffer().Restores(), 0);
  EXPECT_EQ(buffer().Unlocks(), 1);
  EXPECT_TRUE(HalfHolds(0, 1));
}

TEST_F(SoundStreamTest, LockInTwoRegionsIsFilledWithinThem) {
  Init();
  buffer().SplitLocks(1000);
  stream.filledHalf = 1;
  Fill(filler.get());
  EXPECT_TRUE(fake.log.InOrder({"stream.Unlock 1000 34280"}));
  EXPECT_TRUE(HalfHolds(1, 1));
}

TEST_F(SoundStreamTest, StopReleasesTheDeviceAndEveryOperationThenDoesNothing) {
  Init();
  StreamStart(stream);
  StreamStop(stream);
  EXPECT_EQ(stream.initialised, 0u);
  EXPECT_EQ(stream.device, nullptr);
  EXPECT_EQ(stream.streamBuffer, nullptr);
  EXPECT_TRUE(fake.sound.device.Released());
  const size_t lines = fake.log.Lines().size();
  StreamStart(stream);
  StreamStop(stream);
  StreamWriteBlock(stream, filler->block);
  EXPECT_EQ(fake.log.Lines().size(), lines);
  EXPECT_EQ(fake.sound.device.UseAfterRelease(), 0);
}

TEST_F(SoundStreamTest, StopBeforeStartEndsTheThreadThatNeverRan) {
  Init();
  StreamStop(stream);
  EXPECT_TRUE(fake.threads.thread.Ended());
  EXPECT_EQ(filler->fills, 0);
  EXPECT_TRUE(fake.sound.device.Released());
}

}  // namespace
}  // namespace zelvo::testing
