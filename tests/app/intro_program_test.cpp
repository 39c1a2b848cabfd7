// The program shell on the fake platform, run whole: start-up order, Esc, close, activation, focus, a
// quit with its own code, the shutdown order with its black frames, and the display failures that end
// the program with exit code 1 after their message.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/intro.h"
#include "app/intro_main.h"
#include "app/intro_shell.h"
#include "platform/fake/fake_platform.h"

namespace zelvo::testing {
namespace {

class IntroShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A running timer wakes the stream thread, so that the stop need not wait for its 500 ms time-out.
    fake.threads.RunTimerEvery(10);
    fake.display.device.pitch = 1664;
  }

  // Runs the intro; at empty poll `at` the script's step runs.
  int Run(std::vector<std::pair<int, std::function<void(FakeWindowSystem&)>>> script) {
    fake.window.onEmptyQueue = [script = std::move(script)](FakeWindowSystem& w, int poll) {
      for (const auto& [at, step] : script) {
        if (at == poll) step(w);
      }
    };
    const Platform platform = fake.platform();
    return RunIntro(intro, platform);
  }

  // True when the picture area (lines 64-535, 1600 bytes each) of memory is all zero (black).
  bool PictureBlack(const std::vector<uint8_t>& memory) {
    const size_t pitch = static_cast<size_t>(fake.display.device.pitch);
    for (size_t line = 64; line <= 535; ++line) {
      const auto begin = memory.begin() + static_cast<std::ptrdiff_t>(line * pitch);
      if (!std::all_of(begin, begin + 1600, [](uint8_t b) { return b == 0; })) return false;
    }
    return true;
  }

  FakeDisplayDevice& device() { return fake.display.device; }

  std::unique_ptr<Intro> owned = std::make_unique<Intro>();
  Intro& intro = *owned;
  FakePlatform fake;   // last: goes first, joining its thread while the records still exist
};

TEST_F(IntroShellTest, StartsInOrderWithTheMusicPlayingBeforeTheFirstFrame) {
  const int code = Run({{2, [](FakeWindowSystem& w) { w.PostKeyDown(kVkEscape); }}});
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fake.log.InOrder({"RegisterClassExA Zelvo!", "CreateWindowExA Zelvo! Zelvo! 0 0 1920 1080",
                                "ShowWindow 1", "SetFocus", "display.DirectDrawCreate", "primary.GetAttachedSurface 4",
                                "ShowCursor 0", "sound.DirectSoundCreate", "stream.Play 0 0 1", "Sleep 500",
                                "primary.Flip"}));
  // The sound device is tied to the window in front at start-up, not to the intro's own.
  EXPECT_EQ(fake.sound.device.cooperativeWindow, fake.window.foreground);
  EXPECT_EQ(fake.display.device.cooperativeWindow, fake.window.mainWindow());
  EXPECT_EQ(fake.threads.thread.Priority(), 15);
}

TEST_F(IntroShellTest, EscQuitsWithZeroAfterFourBlackFramesAndShutsDownInOrder) {
  int flipsBeforeEsc = 0;
  const int code = Run({{1, [](FakeWindowSystem& w) { w.PostActivateApp(true); }},
                        {4, [&](FakeWindowSystem& w) {
                           flipsBeforeEsc = fake.display.device.primary.flips;
                           w.PostKeyDown(kVkEscape);
                         }}});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(intro.ActiveFlag, 0u);
  // The pass that posted the Esc still presents a frame; then four more at shutdown.
  EXPECT_EQ(device().primary.flips, flipsBeforeEsc + 1 + kShutdownFrames);
  EXPECT_TRUE(PictureBlack(device().ShownMemory()));
  EXPECT_TRUE(PictureBlack(device().BackMemory()));
  EXPECT_TRUE(std::all_of(std::begin(intro.frame.pixels), std::end(intro.frame.pixels),
                          [](uint8_t v) { return v == 64; }));
  EXPECT_TRUE(fake.log.InOrder({"PostQuitMessage 0", "WM_QUIT 0", "primary.Flip", "primary.Flip", "primary.Flip",
                                "primary.Flip", "stream.Stop", "timeEndPeriod 40", "thread.WaitForSingleObject 2000",
                                "sound.Release", "Sleep 10", "back.Release", "primary.Release", "display.Release",
                                "Sleep 100", "ShowCursor 1"}));
  EXPECT_TRUE(fake.threads.thread.Ended());
  EXPECT_EQ(fake.window.cursorCount, 0);
  EXPECT_TRUE(fake.window.boxes.empty());
  EXPECT_EQ(device().misuse, 0);
  EXPECT_EQ(fake.sound.device.UseAfterRelease(), 0);
  EXPECT_EQ(LoadFlag(intro.music.replayer.musicInitialised), 0u);
}

TEST_F(IntroShellTest, CloseDestroysTheWindowAndQuitsWithZeroKeepingTheActiveFlag) {
  const int code = Run({{1, [](FakeWindowSystem& w) { w.PostActivateApp(true); }},
                        {3, [](FakeWindowSystem& w) { w.PostClose(); }}});
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fake.log.InOrder({"DestroyWindow", "PostQuitMessage 0", "WM_QUIT 0", "ShowCursor 1"}));
  EXPECT_EQ(intro.ActiveFlag, 1u);
  // Composing went on at shutdown (the flag is set), in black: both buffers blank all the same.
  EXPECT_TRUE(PictureBlack(device().ShownMemory()));
  EXPECT_TRUE(PictureBlack(device().BackMemory()));
  EXPECT_EQ(intro.frame.pixels[0], 0);   // a composed frame (upper band), not the fill of 64
}

TEST_F(IntroShellTest, InactiveAppKeepsPresentingTheLastPictureAndActivationBringsItBack) {
  std::vector<uint8_t> atDeactivation;
  std::vector<uint8_t> whileInactive;
  std::vector<uint8_t> afterActivation;
  const int code = Run({{1, [](FakeWindowSystem& w) { w.PostActivateApp(true); }},
                        {5, [](FakeWindowSystem& w) { w.PostActivateApp(false); }},
                        {6, [&](FakeWindowSystem&) { atDeactivation.assign(intro.frame.pixels, intro.frame.pixels + kFrameBytes); }},
                        {12, [&](FakeWindowSystem& w) {
                           whileInactive.assign(intro.frame.pixels, intro.frame.pixels + kFrameBytes);
                           w.PostActivateApp(true);
                         }},
                        {16, [&](FakeWindowSystem& w) {
                           afterActivation.assign(intro.frame.pixels, intro.frame.pixels + kFrameBytes);
                           w.PostQuitMessage(0);
                         }}});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(atDeactivation, whileInactive);
  EXPECT_NE(whileInactive, afterActivation);
  EXPECT_GE(device().primary.flips, 16);   // frames went on being presented while inactive
}

TEST_F(IntroShellTest, WithoutFocusNothingIsPresentedAndTheLoopWaitsInsteadOfSpinning) {
  int flipsAtFocusLoss = 0;
  int flipsBeforeFocus = 0;
  const int code = Run({{2, [&](FakeWindowSystem& w) {
                           w.focused = false;
                           flipsAtFocusLoss = fake.display.device.primary.flips;
                         }},
                        {8, [&](FakeWindowSystem& w) {
                           flipsBeforeFocus = fake.display.device.primary.flips;
                           w.focused = true;
                         }},
                        {10, [](FakeWindowSystem& w) { w.PostKeyDown(kVkEscape); }}});
  EXPECT_EQ(code, 0);
  // From the poll that lost the focus (2) to the one before it came back (7) nothing was presented.
  EXPECT_GT(flipsAtFocusLoss, 0);
  EXPECT_EQ(flipsBeforeFocus, flipsAtFocusLoss);
  EXPECT_EQ(fake.log.Count("WaitMessage " + std::to_string(kUnfocusedWait)), 6);
  // The music was not touched meanwhile.
  EXPECT_EQ(fake.log.Count("stream.Stop"), 1);
  EXPECT_GT(fake.log.Find("stream.Stop"), fake.log.Find("WM_QUIT 0"));
}

TEST_F(IntroShellTest, KeysOtherThanEscChangeNothing) {
  const int code = Run({{1, [](FakeWindowSystem& w) {
                           w.PostActivateApp(true);
                           w.PostKeyDown('A');
                           w.PostKeyDown(0x0D);
                         }},
                        {3, [](FakeWindowSystem& w) { w.PostQuitMessage(0); }}});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fake.log.Count("DefWindowProcA 256"), 2);
  EXPECT_EQ(fake.log.Count("PostQuitMessage 0"), 2);   // the script's, and the loop's re-post
}

TEST_F(IntroShellTest, QuitPostedFromElsewhereGivesItsCodeAsExitCodeAndIsPostedAgain) {
  const int code = Run({{3, [](FakeWindowSystem& w) { w.PostQuitMessage(7); }}});
  EXPECT_EQ(code, 7);
  EXPECT_TRUE(fake.log.InOrder({"PostQuitMessage 7", "WM_QUIT 7", "PostQuitMessage 7", "ShowCursor 1"}));
}

TEST_F(IntroShellTest, NoSoundDeviceRunsSilentWithoutAMessage) {
  fake.sound.createResult = kGenericFailure;
  const int code = Run({{1, [](FakeWindowSystem& w) { w.PostActivateApp(true); }},
                        {4, [](FakeWindowSystem& w) { w.PostKeyDown(kVkEscape); }}});
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fake.window.boxes.empty());
  EXPECT_FALSE(fake.threads.thread.Started());
  EXPECT_GE(device().primary.flips, 4 + kShutdownFrames);
}

TEST_F(IntroShellTest, DisplaySetUpFailureShowsItsMessageAndExitsWithOne) {
  fake.display.device.modeResult = kGenericFailure;
  const int code = Run({});
  EXPECT_EQ(code, kDisplayFailureExitCode);
  EXPECT_EQ(code, 1);
  ASSERT_EQ(fake.window.boxes.size(), 1u);
  EXPECT_EQ(fake.window.boxes[0].text, "Couldn't set display mode");
  EXPECT_EQ(fake.window.boxes[0].caption, "Zelvo!");
  EXPECT_EQ(fake.window.boxes[0].owner, fake.window.mainWindow());
  // Before the pointer is hidden, and before any sound.
  EXPECT_EQ(fake.log.Count("ShowCursor 0"), 0);
  EXPECT_EQ(fake.sound.creates, 0);
  EXPECT_EQ(device().misuse, 0);
}

TEST_F(IntroShellTest, LockFailureWhileRunningShowsItsMessageStopsTheMusicAndExitsWithOne) {
  const int code = Run({{2, [this](FakeWindowSystem&) {
    fake.display.device.backBuffer.lockFailure = kGenericFailure;
  }}});
  EXPECT_EQ(code, 1);
  ASSERT_EQ(fake.window.boxes.size(), 1u);
  EXPECT_EQ(fake.window.boxes[0].text, "Couldn't lock surface");
  EXPECT_TRUE(fake.threads.thread.Ended());
  EXPECT_TRUE(fake.sound.device.Released());
  EXPECT_TRUE(device().released);
  EXPECT_EQ(fake.window.cursorCount, 0);
  EXPECT_EQ(fake.log.Count("MessageBoxA Zelvo!: Couldn't lock surface"), 1);
}

TEST_F(IntroShellTest, WindowProcedureTable) {
  const Platform platform = fake.platform();
  intro.platform = &platform;
  WindowHandle window = reinterpret_cast<WindowHandle>(0x1000);
  struct Case {
    uint32_t message;
    uintptr_t wParam;
    uint32_t activeBefore;
    uint32_t activeAfter;
    const char* logged;   // the platform call it makes, or null
  };
  const Case cases[] = {
      {kWmActivateApp, 1, 0, 1, nullptr},
      {kWmActivateApp, 0x12345, 0, 0x12345, nullptr},
      {kWmActivateApp, 0, 1, 0, nullptr},
      {kWmKeyDown, kVkEscape, 1, 0, "PostQuitMessage 0"},
      {kWmKeyDown, 'X', 1, 1, "DefWindowProcA 256"},
      {kWmClose, 0, 1, 1, "DestroyWindow"},
      {kWmDestroy, 0, 1, 1, "PostQuitMessage 0"},
      {0x0200, 0, 1, 1, "DefWindowProcA 512"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fake.log.Clear();
    intro.ActiveFlag = c.activeBefore;
    EXPECT_EQ(WindowProc(intro, window, c.message, c.wParam, 0), 0);
    EXPECT_EQ(intro.ActiveFlag, c.activeAfter);
    const std::vector<std::string> lines = fake.log.Lines();
    if (c.logged == nullptr) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.front(), c.logged);
    }
  }
}

}  // namespace
}  // namespace zelvo::testing
