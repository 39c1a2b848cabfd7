// The sound stream on the fake platform without its thread running: set-up and its failures, the prefill
// and start, the refill rule one wake-up at a time, the block write and its lost-buffer retry.
#include <string>
#include <vector>

#include "tests/audio/stream_fixture.h"

namespace zelvo::testing {
namespace {

using SoundStreamTest = StreamFixture;

TEST_F(SoundStreamTest, SetUpOpensTheLoopingBufferAndMakesTheHeldBackThreadAndTheBeat) {
  Init();
  EXPECT_EQ(stream.initialised, 1u);
  EXPECT_EQ(fake.sound.Size(), 70560u);
  EXPECT_TRUE(fake.sound.IsOpen());
  EXPECT_FALSE(fake.sound.Playing());
  EXPECT_TRUE(fake.timing.WakeOpen());
  EXPECT_TRUE(fake.timing.ThreadMade());
  EXPECT_FALSE(fake.timing.ThreadStarted());
  EXPECT_TRUE(fake.timing.Beating());
  EXPECT_EQ(fake.timing.BeatPeriod(), 40u);
  EXPECT_EQ(stream.timerPeriod, 40u);
  EXPECT_EQ(fake.timing.ResolutionHolds(), 0);
  EXPECT_EQ(filler->fills, 0);
}

// Each step of the set-up failing: nothing later is made, what was made is given back (a device that
// never opened is not closed), the stream stays silent, and start, stop and the block write do nothing.
TEST_F(SoundStreamTest, EachSetUpFailureLeavesASilentStreamAndNothingBehind) {
  struct Case {
    const char* name;
    void (*script)(FakePlatform&);
    bool soundOpened;
    bool wakeMade;     // made, so it has to be closed again
    bool threadMade;
    WithoutDevice withoutDevice;
  };
  const Case cases[] = {
      {"no sound device", [](FakePlatform& f) { f.sound.SetNoDevice(true); }, false, false, false,
       WithoutDevice::kNoStream},
      {"wake", [](FakePlatform& f) { f.timing.failWake = true; }, true, false, false, WithoutDevice::kNoStream},
      {"thread", [](FakePlatform& f) { f.timing.failThread = true; }, true, true, false, WithoutDevice::kNoStream},
      {"beat", [](FakePlatform& f) { f.timing.failBeat = true; }, true, true, true, WithoutDevice::kNoStream},
      {"no sound device to look for later, and no beat",
       [](FakePlatform& f) {
         f.sound.SetNoDevice(true);
         f.timing.failBeat = true;
       },
       false, true, true, WithoutDevice::kLookLater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    c.script(local);
    auto localStream = std::make_unique<SoundStream>();
    Filler localFiller{};
    localFiller.stream = localStream.get();
    StreamInit(*localStream, local.sound, local.timing, Fill, &localFiller, c.withoutDevice);
    EXPECT_EQ(localStream->initialised, 0u);
    EXPECT_EQ(localStream->sound, nullptr);
    EXPECT_FALSE(local.sound.IsOpen());
    EXPECT_EQ(local.log.Count("sound.Close"), c.soundOpened ? 1 : 0);
    EXPECT_FALSE(local.timing.Beating());
    EXPECT_EQ(local.timing.WakeClosed(), c.wakeMade);
    EXPECT_EQ(local.timing.ThreadClosed(), c.threadMade);
    const size_t linesBefore = local.log.Lines().size();
    StreamStart(*localStream);
    StreamStop(*localStream);
    StreamWriteBlock(*localStream, localFiller.block);
    EXPECT_EQ(localFiller.fills, 0);
    EXPECT_EQ(local.log.Lines().size(), linesBefore);
    EXPECT_FALSE(local.timing.ThreadStarted());
    EXPECT_EQ(local.sound.Misuse(), 0);
  }
}

TEST_F(SoundStreamTest, StartRendersBothHalvesThenRewindsStartsTheThreadHoldsTheResolutionAndPlays) {
  Init();
  StreamStart(stream);
  EXPECT_EQ(filler->halves, (std::vector<int>{0, 1}));
  EXPECT_TRUE(HalfHolds(0, 1));
  EXPECT_TRUE(HalfHolds(1, 2));
  EXPECT_EQ(stream.filledHalf, 1u);
  EXPECT_TRUE(fake.log.InOrder({"sound.Write 0 35280", "sound.Write 35280 35280", "sound.Rewind",
                                "timing.StartThread", "timing.HoldTimerResolution 40", "sound.Play"}));
  EXPECT_TRUE(fake.sound.Playing());
  EXPECT_TRUE(fake.timing.ThreadStarted());
}

// The refill rule, one wake-up after another: the position read, then what was written where.
TEST_F(SoundStreamTest, RefillsTheHalfJustPlayedOnceThePositionEntersTheOther) {
  struct Step {
    uint32_t position;
    int fills;          // fills so far, the two of the start included
    uint32_t filledHalf;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"position still in half 0 after the start", {{0, 2, 1}, {100, 2, 1}, {35279, 2, 1}}},
      {"position at 35280 refills half 0", {{35280, 3, 0}}},
      {"70559 then 0 refills half 1", {{35280, 3, 0}, {70559, 3, 0}, {0, 4, 1}}},
      {"two wake-ups in one half refill once", {{40000, 3, 0}, {50000, 3, 0}, {1000, 4, 1}, {2000, 4, 1}}},
      {"a full turn", {{35280, 3, 0}, {0, 4, 1}, {35280, 5, 0}, {0, 6, 1}}},
      {"behind by more than a half waits for the position", {{35280, 3, 0}, {36000, 3, 0}, {69000, 3, 0},
                                                              {100, 4, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    auto localStream = std::make_unique<SoundStream>();
    Filler localFiller{};
    localFiller.stream = localStream.get();
    StreamInit(*localStream, local.sound, local.timing, Fill, &localFiller);
    // The prefill as the start makes it, without letting the thread run: the test is the thread.
    localStream->filledHalf = 0;
    Fill(&localFiller);
    localStream->filledHalf = 1;
    Fill(&localFiller);
    for (const Step& step : c.steps) {
      local.sound.SetPlayPosition(step.position);
      StreamPoll(*localStream);
      EXPECT_EQ(localStream->playCursor, step.position);
      EXPECT_EQ(localFiller.fills, step.fills) << "position " << step.position;
      EXPECT_EQ(localStream->filledHalf, step.filledHalf) << "position " << step.position;
    }
    // Every fill wrote the half that filledHalf named at the time.
    for (size_t i = 0; i < localFiller.halves.size(); ++i) {
      EXPECT_EQ(localFiller.halves[i], static_cast<int>(i % 2));
    }
    StreamStop(*localStream);
  }
}

// A device that goes away: the music goes on silent at one block every fifth beat with nothing written;
// the device is looked for once a second, and when one opens both halves are rendered from where the
// music has reached and played from the start of the buffer.
TEST_F(SoundStreamTest, LostDevicePlaysOnSilentAndIsOpenedAgainOnceASecond) {
  Init();
  StreamStart(stream);
  const int writes = fake.sound.Writes();
  const int reads = fake.sound.PositionReads();
  StreamKeepUp(stream, 5000);
  EXPECT_EQ(stream.silent, 0u) << "a device that is there";
  fake.sound.GoAway();
  StreamKeepUp(stream, 5000);
  EXPECT_EQ(stream.silent, 1u);
  for (int beat = 0; beat < 12; ++beat) StreamWake(&stream);
  EXPECT_EQ(filler->fills, 4) << "two blocks in twelve beats";
  EXPECT_EQ(fake.sound.Writes(), writes) << "nothing written while silent";
  EXPECT_EQ(fake.sound.PositionReads(), reads) << "no position read while silent";

  const int opens = fake.sound.Opens();
  StreamKeepUp(stream, 5999);
  EXPECT_EQ(fake.sound.Opens(), opens) << "looked for again only after a second";
  fake.sound.SetNoDevice(true);
  StreamKeepUp(stream, 6000);
  EXPECT_EQ(fake.sound.Opens(), opens + 1);
  EXPECT_EQ(stream.silent, 1u);
  EXPECT_EQ(stream.holdRequested, 0u) << "still none: on silent";
  for (int beat = 0; beat < 5; ++beat) StreamWake(&stream);
  EXPECT_EQ(filler->fills, 5);

  fake.sound.SetNoDevice(false);
  fake.sound.SetPlayPosition(1234);
  StreamKeepUp(stream, 7000);
  EXPECT_EQ(fake.sound.Opens(), opens + 2);
  EXPECT_EQ(stream.silent, 0u);
  EXPECT_TRUE(HalfHolds(0, 6));
  EXPECT_TRUE(HalfHolds(1, 7));
  EXPECT_EQ(fake.sound.Position(), 0u);
  EXPECT_TRUE(fake.sound.Playing());
  EXPECT_EQ(fake.sound.Misuse(), 0);
}

// A backend whose look for a device ends later, on its own: the stream never waits for it, starts the
// next look a second after one that found nothing, and takes a device found at the first call after the
// look ended, without waiting for the second to be over.
TEST_F(SoundStreamTest, ADeviceThatALookFindsLaterIsTakenAtTheNextCall) {
  fake.sound.SetNoDevice(true);
  fake.sound.SetLooksEndLater(true);
  filler->stream = &stream;
  StreamInit(stream, fake.sound, fake.timing, Fill, filler.get(), WithoutDevice::kLookLater);
  StreamStart(stream);
  ASSERT_EQ(stream.silent, 1u);

  const struct { uint32_t nowMs; bool endLook; int looks; } steps[] = {
      {1000, false, 1},   // the first look starts
      {1500, false, 1},   // going on: nothing to take
      {1600, true, 1},    // ended with nothing: the next starts a second after the last
      {2000, false, 2},
      {2999, false, 2},
      {3000, false, 3},   // one going on is not started again, only asked
  };
  for (const auto& step : steps) {
    if (step.endLook) fake.sound.EndLook();
    StreamKeepUp(stream, step.nowMs);
    EXPECT_EQ(fake.sound.Looks(), step.looks) << "at " << step.nowMs << " ms";
    EXPECT_EQ(stream.silent, 1u);
    EXPECT_EQ(stream.holdRequested, 0u) << "on silent between the looks";
  }
  EXPECT_EQ(fake.sound.Opens(), 1) << "only the start opened";

  fake.sound.SetNoDevice(false);
  fake.sound.EndLook();
  StreamKeepUp(stream, 3020);
  EXPECT_EQ(fake.sound.Looks(), 4);
  EXPECT_EQ(fake.sound.Opens(), 2);
  EXPECT_EQ(stream.silent, 0u);
  EXPECT_TRUE(HalfHolds(0, 3));
  EXPECT_TRUE(HalfHolds(1, 4));
  EXPECT_TRUE(fake.sound.Playing());
  StreamKeepUp(stream, 3040);
  EXPECT_EQ(fake.sound.Looks(), 4) << "no look while a device plays";
  StreamStop(stream);
  EXPECT_FALSE(fake.sound.IsOpen());
  EXPECT_EQ(fake.sound.Misuse(), 0);
  EXPECT_EQ(fake.timing.Misuse(), 0);
}

// A stream set up without a device for a program that plays on unheard: all but the device is made, the
// start renders its halves into nothing and plays nothing, the music keeps its pace at one block every
// fifth beat, and a device is looked for once a second as after a loss; the one that turns up gets both
// halves rendered from where the music has reached, played from the start of the buffer.
TEST_F(SoundStreamTest, WithoutADeviceAtTheStartPlaysOnSilentAndTakesOneThatTurnsUp) {
  fake.sound.SetNoDevice(true);
  filler->stream = &stream;
  StreamInit(stream, fake.sound, fake.timing, Fill, filler.get(), WithoutDevice::kLookLater);
  EXPECT_EQ(stream.initialised, 1u);
  EXPECT_EQ(stream.silent, 1u);
  EXPECT_FALSE(fake.sound.IsOpen());
  EXPECT_TRUE(fake.timing.ThreadMade());
  EXPECT_TRUE(fake.timing.Beating());

  StreamStart(stream);
  EXPECT_EQ(filler->fills, 2);
  EXPECT_TRUE(fake.timing.ThreadStarted());
  EXPECT_EQ(fake.timing.ResolutionHolds(), 1);
  for (int beat = 0; beat < 12; ++beat) StreamWake(&stream);
  EXPECT_EQ(filler->fills, 4) << "two blocks in twelve beats";
  EXPECT_EQ(fake.sound.Writes(), 0) << "nothing written while silent";
  EXPECT_EQ(fake.sound.PositionReads(), 0);

  // Looked for once a second (the clock's start counts as the last look).
  const struct { uint32_t nowMs; int opens; } looks[] = {{999, 1}, {1000, 2}, {1999, 2}, {2000, 3}};
  for (const auto& look : looks) {
    StreamKeepUp(stream, look.nowMs);
    EXPECT_EQ(fake.sound.Opens(), look.opens) << "at " << look.nowMs << " ms";
    EXPECT_EQ(stream.silent, 1u);
    EXPECT_EQ(stream.holdRequested, 0u) << "on silent between the looks";
  }
  for (int beat = 0; beat < 5; ++beat) StreamWake(&stream);
  EXPECT_EQ(filler->fills, 5);

  fake.sound.SetNoDevice(false);
  StreamKeepUp(stream, 3000);
  EXPECT_EQ(fake.sound.Opens(), 4);
  EXPECT_EQ(stream.silent, 0u);
  EXPECT_TRUE(HalfHolds(0, 6));
  EXPECT_TRUE(HalfHolds(1, 7));
  EXPECT_EQ(fake.sound.Position(), 0u);
  EXPECT_TRUE(fake.sound.Playing());
  // From here on the stream refills as it does with a device from the start.
  fake.sound.SetPlayPosition(kHalfBytes);
  StreamWake(&stream);
  EXPECT_TRUE(HalfHolds(0, 8));
  StreamStop(stream);
  EXPECT_FALSE(fake.sound.IsOpen());
  EXPECT_EQ(fake.sound.Misuse(), 0);
  EXPECT_EQ(fake.timing.Misuse(), 0);
}

TEST_F(SoundStreamTest, RefillWritesTheNewBlockIntoTheHalfJustPlayed) {
  Init();
  stream.filledHalf = 1;
  fake.sound.SetPlayPosition(35280);
  StreamPoll(stream);
  EXPECT_TRUE(HalfHolds(0, 1));
  EXPECT_TRUE(HalfHolds(1, 0));
  fake.sound.SetPlayPosition(0);
  StreamPoll(stream);
  EXPECT_TRUE(HalfHolds(0, 1));
  EXPECT_TRUE(HalfHolds(1, 2));
}

// A lost buffer is restored and the block written again, as often as it takes, unless a quit is asked
// for; any other failure drops the block and the half keeps its sound.
TEST_F(SoundStreamTest, LostBufferIsRestoredAndWrittenAgainOtherFailuresDropTheBlock) {
  struct Case {
    const char* name;
    int lostWrites;
    bool writesFail;
    bool quitRequested;
    int writes;       // Write calls for the one block
    int restores;
    bool written;
  };
  const Case cases[] = {
      {"lost once", 1, false, false, 2, 1, true},
      {"lost 25 times", 25, false, false, 26, 25, true},
      {"lost with a quit asked for: given up", 1000, false, true, 1, 0, false},
      {"other failure: dropped, not retried", 0, true, false, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    auto localStream = std::make_unique<SoundStream>();
    Filler localFiller{};
    localFiller.stream = localStream.get();
    StreamInit(*localStream, local.sound, local.timing, Fill, &localFiller);
    local.sound.LoseNextWrites(c.lostWrites);
    local.sound.FailWrites(c.writesFail);
    localStream->quitRequested = c.quitRequested ? 1 : 0;
    localStream->filledHalf = 1;
    Fill(&localFiller);
    EXPECT_EQ(local.sound.Writes(), c.writes);
    EXPECT_EQ(local.sound.Restores(), c.restores);
    EXPECT_EQ(local.sound.DoneWrites(), c.written ? 1 : 0);
    const std::vector<uint8_t> half = local.sound.Bytes(kHalfBytes, kHalfBytes);
    EXPECT_EQ(half, std::vector<uint8_t>(kHalfBytes, c.written ? 1 : 0));
    localStream->quitRequested = 0;
    StreamStop(*localStream);
  }
}

TEST_F(SoundStreamTest, LostBufferOnceIsRestoredBeforeTheSecondWrite) {
  Init();
  fake.sound.LoseNextWrites(1);
  stream.filledHalf = 1;
  Fill(filler.get());
  EXPECT_TRUE(fake.log.InOrder({"sound.Write 35280 35280", "sound.Restore", "sound.Write 35280 35280"}));
  EXPECT_TRUE(HalfHolds(1, 1));
}

TEST_F(SoundStreamTest, DroppedBlockLeavesTheHalfWithItsPreviousSound) {
  Init();
  stream.filledHalf = 0;
  Fill(filler.get());
  fake.sound.FailWrites(true);
  Fill(filler.get());
  EXPECT_EQ(fake.sound.Restores(), 0);
  EXPECT_TRUE(HalfHolds(0, 1));
}

TEST_F(SoundStreamTest, StopClosesTheDeviceAndEveryOperationThenDoesNothing) {
  Init();
  StreamStart(stream);
  StreamStop(stream);
  EXPECT_EQ(stream.initialised, 0u);
  EXPECT_EQ(stream.sound, nullptr);
  EXPECT_FALSE(fake.sound.IsOpen());
  const size_t lines = fake.log.Lines().size();
  StreamStart(stream);
  StreamStop(stream);
  StreamWriteBlock(stream, filler->block);
  EXPECT_EQ(fake.log.Lines().size(), lines);
  EXPECT_EQ(fake.sound.Misuse(), 0);
  EXPECT_EQ(fake.timing.Misuse(), 0);
}

TEST_F(SoundStreamTest, StopBeforeStartEndsTheThreadThatNeverRan) {
  Init();
  StreamStop(stream);
  EXPECT_TRUE(fake.timing.ThreadEnded());
  EXPECT_EQ(filler->fills, 0);
  EXPECT_FALSE(fake.sound.IsOpen());
  EXPECT_EQ(fake.sound.PositionReads(), 0);
}

}  // namespace
}  // namespace zelvo::testing
