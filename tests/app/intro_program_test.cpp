// The intro as a program on the fake platform, run whole: the start-up order with the music heard before
// the first frame, Esc, close, activation, focus, a quit with its own code, the shutdown order with its
// black frames, and the display failures that end the program with exit code 1 after their message.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/intro.h"
#include "app/intro_program.h"
#include "platform/fake/fake_platform.h"

namespace zelvo::testing {
namespace {

using Script = std::vector<std::pair<int, std::function<void(FakeWindow&)>>>;

class IntroProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A beat that runs by itself wakes the stream thread, so that the stop need not wait for its 500 ms
    // time-out.
    fake.timing.RunBeatEvery(10);
    fake.screen.pitch = 1664;
  }

  // Runs the intro; at empty poll `at` the script's step runs.
  int Run(Script script) {
    fake.window.onEmptyQueue = [script = std::move(script)](FakeWindow& w, int poll) {
      for (const auto& [at, step] : script) {
        if (at == poll) step(w);
      }
    };
    return RunIntro(intro, platform);
  }

  // True when the picture area (lines 64-535, 1600 bytes each) of memory is all zero (black).
  bool PictureBlack(const std::vector<uint8_t>& memory) {
    const size_t pitch = static_cast<size_t>(fake.screen.pitch);
    for (size_t line = 64; line <= 535; ++line) {
      const auto begin = memory.begin() + static_cast<std::ptrdiff_t>(line * pitch);
      if (!std::all_of(begin, begin + 1600, [](uint8_t b) { return b == 0; })) return false;
    }
    return true;
  }

  // How often line stands in the log between the first from and the first to after it.
  int CountBetween(const std::string& line, const std::string& from, const std::string& to) {
    const std::vector<std::string> lines = fake.log.Lines();
    const auto begin = std::find(lines.begin(), lines.end(), from);
    const auto end = std::find(begin, lines.end(), to);
    return static_cast<int>(std::count(begin, end, line));
  }

  std::unique_ptr<Intro> owned = std::make_unique<Intro>();
  Intro& intro = *owned;
  FakePlatform fake;   // after the intro: goes first, joining its thread while the intro still exists
  const Platform platform = fake.platform();
};

TEST_F(IntroProgramTest, StartsInOrderWithTheMusicHeardHalfASecondBeforeTheFirstFrame) {
  const int code = Run({{2, [](FakeWindow& w) { w.Post(WindowEventKind::kEscape); }}});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fake.window.title, "Zelvo!");
  EXPECT_TRUE(fake.log.InOrder({"window.Open Zelvo!", "screen.Open", "window.ShowPointer 0", "sound.Open 70560",
                                "timing.OpenWake", "timing.OpenThread", "timing.StartBeat 40", "sound.Write 0 35280",
                                "sound.Write 35280 35280", "sound.Rewind", "timing.StartThread",
                                "timing.HoldTimerResolution 40", "sound.Play", "window.Sleep 500", "screen.Flip"}));
  // Nothing is shown before the music has played for the pause.
  EXPECT_GT(fake.log.Find("screen.Flip"), fake.log.Find("window.Sleep 500"));
  EXPECT_GT(fake.log.Find("window.Sleep 500"), fake.log.Find("sound.Play"));
}

// The sprite's clock starts from the millisecond counter as start-up reads it, before the pause.
TEST_F(IntroProgramTest, SpriteClockStartsFromTheMillisecondCounterReadAtStartUp) {
  for (const uint32_t start : {123456u, 0xFFFFFF00u}) {
    SCOPED_TRACE(start);
    FakePlatform local;
    local.timing.RunBeatEvery(10);
    local.window.clock = start;
    auto localIntro = std::make_unique<Intro>();
    const Platform localPlatform = local.platform();
    ASSERT_TRUE(OpenIntro(*localIntro, localPlatform));
    EXPECT_EQ(localIntro->visuals.sprite.lastToggleTick, start);
    EXPECT_EQ(local.window.clock, start + kStartPause);
    ShutdownIntro(*localIntro, false);
  }
}

TEST_F(IntroProgramTest, EscQuitsWithZeroAfterFourBlackFramesAndShutsDownInOrder) {
  int flipsBeforeEsc = 0;
  const int code = Run({{1, [](FakeWindow& w) { w.Post(WindowEventKind::kActivated, 1); }},
                        {4, [&](FakeWindow& w) {
                           flipsBeforeEsc = fake.screen.flips;
                           w.Post(WindowEventKind::kEscape);
                         }}});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(intro.ActiveFlag, 0u);
  // The pass that queued the Esc still presents a frame; then four more at shutdown.
  EXPECT_EQ(fake.screen.flips, flipsBeforeEsc + 1 + kShutdownFrames);
  EXPECT_EQ(CountBetween("screen.Flip", "window.quit 0", "sound.Stop"), kShutdownFrames);
  EXPECT_TRUE(PictureBlack(fake.screen.ShownMemory()));
  EXPECT_TRUE(PictureBlack(fake.screen.BackMemory()));
  EXPECT_TRUE(std::all_of(std::begin(intro.frame.pixels), std::end(intro.frame.pixels),
                          [](uint8_t v) { return v == 64; }));
  EXPECT_TRUE(fake.log.InOrder({"window.AskQuit 0", "window.quit 0", "screen.Flip", "sound.Stop",
                                "timing.ReleaseTimerResolution 40", "timing.JoinThread 2000", "sound.Close",
                                "window.Sleep 10", "screen.Close", "window.Sleep 100", "window.ShowPointer 1"}));
  EXPECT_TRUE(fake.timing.ThreadEnded());
  EXPECT_TRUE(fake.window.pointerShown);
  EXPECT_TRUE(fake.window.messages.empty());
  EXPECT_EQ(fake.screen.misuse, 0);
  EXPECT_EQ(fake.sound.Misuse(), 0);
  EXPECT_EQ(fake.timing.Misuse(), 0);
  EXPECT_EQ(LoadFlag(intro.music.replayer.musicInitialised), 0u);
}

TEST_F(IntroProgramTest, CloseClosesTheWindowAndQuitsWithZeroKeepingTheActiveFlag) {
  const int code = Run({{1, [](FakeWindow& w) { w.Post(WindowEventKind::kActivated, 1); }},
                        {3, [](FakeWindow& w) { w.Post(WindowEventKind::kCloseAsked); }}});
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fake.log.InOrder({"window.Close", "window.AskQuit 0", "window.quit 0", "window.ShowPointer 1"}));
  EXPECT_EQ(intro.ActiveFlag, 1u);
  // Composing went on at shutdown (the flag is set), in black: both buffers blank all the same.
  EXPECT_EQ(CountBetween("screen.Flip", "window.quit 0", "sound.Stop"), kShutdownFrames);
  EXPECT_TRUE(PictureBlack(fake.screen.ShownMemory()));
  EXPECT_TRUE(PictureBlack(fake.screen.BackMemory()));
  EXPECT_EQ(intro.frame.pixels[0], 0);   // a composed frame (upper band), not the fill of 64
}

// The loop presents nothing while another window has the focus, but the shutdown frames are presented
// all the same, so both buffers are black when the display is given back.
TEST_F(IntroProgramTest, ShutdownFramesArePresentedAlsoWhenAnotherWindowHasTheFocus) {
  int flipsAtFocusLoss = 0;
  const int code = Run({{1, [](FakeWindow& w) { w.Post(WindowEventKind::kActivated, 1); }},
                        {3, [&](FakeWindow& w) {
                           w.focused = false;
                           w.Post(WindowEventKind::kDeactivated);
                         }},
                        {4, [&](FakeWindow& w) {
                           flipsAtFocusLoss = fake.screen.flips;
                           w.AskQuit(0);
                         }}});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fake.screen.flips, flipsAtFocusLoss + kShutdownFrames);
  EXPECT_EQ(CountBetween("screen.Flip", "window.quit 0", "sound.Stop"), kShutdownFrames);
  EXPECT_TRUE(PictureBlack(fake.screen.ShownMemory()));
  EXPECT_TRUE(PictureBlack(fake.screen.BackMemory()));
  EXPECT_TRUE(fake.window.messages.empty());
}

TEST_F(IntroProgramTest, InactiveAppKeepsPresentingTheLastPictureAndActivationBringsItBack) {
  std::vector<uint8_t> atDeactivation;
  std::vector<uint8_t> whileInactive;
  std::vector<uint8_t> afterActivation;
  const int code = Run({{1, [](FakeWindow& w) { w.Post(WindowEventKind::kActivated, 1); }},
                        {5, [](FakeWindow& w) { w.Post(WindowEventKind::kDeactivated); }},
                        {6, [&](FakeWindow&) { atDeactivation.assign(intro.frame.pixels, intro.frame.pixels + kFrameBytes); }},
                        {12, [&](FakeWindow& w) {
                           whileInactive.assign(intro.frame.pixels, intro.frame.pixels + kFrameBytes);
                           w.Post(WindowEventKind::kActivated, 1);
                         }},
                        {16, [&](FakeWindow& w) {
                           afterActivation.assign(intro.frame.pixels, intro.frame.pixels + kFrameBytes);
                           w.AskQuit(0);
                         }}});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(atDeactivation, whileInactive);
  EXPECT_NE(whileInactive, afterActivation);
  EXPECT_GE(fake.screen.flips, 16);   // frames went on being presented while inactive
}

TEST_F(IntroProgramTest, WithoutFocusNothingIsPresentedAndTheLoopWaitsInsteadOfSpinning) {
  int flipsAtFocusLoss = 0;
  int flipsBeforeFocus = 0;
  const int code = Run({{2, [&](FakeWindow& w) {
                           w.focused = false;
                           flipsAtFocusLoss = fake.screen.flips;
                         }},
                        {8, [&](FakeWindow& w) {
                           flipsBeforeFocus = fake.screen.flips;
                           w.focused = true;
                         }},
                        {10, [](FakeWindow& w) { w.Post(WindowEventKind::kEscape); }}});
  EXPECT_EQ(code, 0);
  // From the poll that lost the focus (2) to the one before it came back (7) nothing was presented, and
  // each of those passes waited for the next event instead of polling again at once.
  EXPECT_GT(flipsAtFocusLoss, 0);
  EXPECT_EQ(flipsBeforeFocus, flipsAtFocusLoss);
  EXPECT_EQ(fake.window.eventWaits, 6);
  // The music was not touched meanwhile.
  EXPECT_EQ(fake.log.Count("sound.Stop"), 1);
  EXPECT_GT(fake.log.Find("sound.Stop"), fake.log.Find("window.quit 0"));
}

TEST_F(IntroProgramTest, OtherEventsChangeNothing) {
  const int code = Run({{1, [](FakeWindow& w) {
                           w.Post(WindowEventKind::kActivated, 1);
                           w.Post(WindowEventKind::kOther);
                           w.Post(WindowEventKind::kOther);
                         }},
                        {3, [](FakeWindow& w) { w.AskQuit(0); }}});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(intro.ActiveFlag, 1u);
  EXPECT_EQ(fake.log.Count("window.AskQuit 0"), 1);   // only the script's
  EXPECT_EQ(fake.log.Count("window.Close"), 0);
}

TEST_F(IntroProgramTest, QuitAskedFromElsewhereGivesItsCodeAsExitCodeAfterTheWholeShutdown) {
  for (const int32_t quitCode : {7, -3, 0}) {
    SCOPED_TRACE(quitCode);
    FakePlatform local;
    local.timing.RunBeatEvery(10);
    local.window.onEmptyQueue = [quitCode](FakeWindow& w, int poll) {
      if (poll == 3) w.AskQuit(quitCode);
    };
    auto localIntro = std::make_unique<Intro>();
    const Platform localPlatform = local.platform();
    EXPECT_EQ(RunIntro(*localIntro, localPlatform), quitCode);
    const std::string quit = "window.quit " + std::to_string(quitCode);
    EXPECT_TRUE(local.log.InOrder({quit, "screen.Flip", "sound.Stop", "screen.Close", "window.ShowPointer 1"}));
    EXPECT_TRUE(local.window.messages.empty());
  }
}

// No sound device at the start: the intro runs silent without a message box and looks for one once a
// second; one that turns up is played, from where the music has reached.
TEST_F(IntroProgramTest, NoSoundDeviceRunsSilentWithoutAMessageAndTakesOneThatTurnsUp) {
  fake.sound.SetNoDevice(true);
  int opensWithoutDevice = 0;
  const int code = Run({{1, [](FakeWindow& w) { w.Post(WindowEventKind::kActivated, 1); }},
                        {3, [this, &opensWithoutDevice](FakeWindow& w) {
                           opensWithoutDevice = fake.sound.Opens();
                           fake.sound.SetNoDevice(false);
                           w.clock += 1000;
                         }},
                        {6, [](FakeWindow& w) { w.Post(WindowEventKind::kEscape); }}});
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fake.window.messages.empty());
  EXPECT_TRUE(fake.timing.ThreadStarted());
  EXPECT_EQ(opensWithoutDevice, 2) << "the start's, and the first look a second later";
  EXPECT_EQ(fake.sound.Opens(), 3);
  EXPECT_EQ(fake.log.Count("sound.Play"), 1);
  EXPECT_GE(fake.sound.DoneWrites(), 2) << "both halves written for the device";
  EXPECT_GE(fake.screen.shownFrames, 4 + kShutdownFrames);
  EXPECT_EQ(fake.sound.Misuse(), 0);
}

// A screen that does not open, also for a window that did not: its message, what the open got given
// back, exit code 1, and neither the pointer hidden nor any sound.
TEST_F(IntroProgramTest, DisplayThatCannotBeOpenedShowsItsMessageAndExitsWithOne) {
  struct Case {
    const char* name;
    bool windowOpens;
    ScreenOpen failingStep;
    const char* message;
  };
  const Case cases[] = {
      {"no display mode", true, ScreenOpen::kNoMode, "Couldn't set display mode"},
      {"the window did not open", false, ScreenOpen::kOpen, "Couldn't set DirectDraw cooperative level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    local.window.openFails = !c.windowOpens;
    local.screen.failingStep = c.failingStep;
    auto localIntro = std::make_unique<Intro>();
    const Platform localPlatform = local.platform();
    const int code = RunIntro(*localIntro, localPlatform);
    EXPECT_EQ(code, kDisplayFailureExitCode);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(local.window.messages.size(), 1u);
    EXPECT_EQ(local.window.messages[0].text, c.message);
    EXPECT_EQ(local.window.messages[0].caption, "Zelvo!");
    EXPECT_EQ(local.log.Count("window.ShowPointer 0"), 0);
    EXPECT_EQ(local.sound.Opens(), 0);
    EXPECT_EQ(local.screen.closes, 1);
    EXPECT_EQ(local.screen.flips, 0);
    EXPECT_EQ(local.screen.misuse, 0);
  }
}

TEST_F(IntroProgramTest, LockFailureWhileRunningShowsItsMessageStopsTheMusicAndExitsWithOne) {
  const int code = Run({{2, [this](FakeWindow&) { fake.screen.lockFails = true; }}});
  EXPECT_EQ(code, 1);
  ASSERT_EQ(fake.window.messages.size(), 1u);   // the shutdown frames are not tried again
  EXPECT_EQ(fake.window.messages[0].text, "Couldn't lock surface");
  EXPECT_TRUE(fake.timing.ThreadEnded());
  EXPECT_FALSE(fake.sound.IsOpen());
  EXPECT_FALSE(fake.screen.open);
  EXPECT_EQ(fake.screen.closes, 1);
  EXPECT_TRUE(fake.window.pointerShown);
}

TEST_F(IntroProgramTest, AnswersToWindowEvents) {
  intro.platform = &platform;
  struct Case {
    WindowEvent event;
    uint32_t activeBefore;
    uint32_t activeAfter;
    bool quits;
    const char* logged;   // the window call it makes, or null
  };
  const Case cases[] = {
      {{WindowEventKind::kActivated, 1}, 0, 1, false, nullptr},
      {{WindowEventKind::kActivated, 0x12345}, 0, 0x12345, false, nullptr},
      {{WindowEventKind::kDeactivated, 0}, 1, 0, false, nullptr},
      {{WindowEventKind::kEscape, 0}, 1, 0, false, "window.AskQuit 0"},
      {{WindowEventKind::kOther, 0}, 1, 1, false, nullptr},
      {{WindowEventKind::kCloseAsked, 0}, 1, 1, false, "window.Close"},
      {{WindowEventKind::kClosed, 0}, 1, 1, false, "window.AskQuit 0"},
      {{WindowEventKind::kQuit, 5}, 1, 1, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.event.kind));
    fake.log.Clear();
    intro.ActiveFlag = c.activeBefore;
    EXPECT_EQ(HandleWindowEvent(intro, c.event), c.quits);
    EXPECT_EQ(intro.ActiveFlag, c.activeAfter);
    const std::vector<std::string> lines = fake.log.Lines();
    if (c.logged == nullptr) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines.front(), c.logged);
    }
  }
}

}  // namespace
}  // namespace zelvo::testing
