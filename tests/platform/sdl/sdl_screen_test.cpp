// The SDL screen on SDL's dummy video driver: which step its opening stops at without video or without
// a window, and an open screen that locks a whole 800 x 600 back buffer, flips it (counted) and is given
// back. The picture itself is judged by the end-to-end screenshots.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_screen.h"
#include "platform/sdl/sdl_window.h"

namespace zelvo {
namespace {

class SdlScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0); }

  SdlWindow window;
  SdlScreen screen{window};   // declared after the window: closed before it
};

TEST_F(SdlScreenTest, WithoutVideoThereIsNoDevice) {
  EXPECT_EQ(screen.Open(), ScreenOpen::kNoDevice);
  ScreenLock lock{};
  EXPECT_EQ(screen.Lock(lock), LockResult::kFailed);
  screen.Close();
}

TEST_F(SdlScreenTest, WithoutAWindowTheDisplayCannotBeTaken) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  EXPECT_EQ(screen.Open(), ScreenOpen::kNotExclusive);
  screen.Close();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(SdlScreenTest, AnOpenScreenLocksTheWholeBackBufferAndCountsItsFlips) {
  SdlFigures figures;
  screen.SetFigures(&figures);
  window.Open("Zelvo!");
  ASSERT_EQ(screen.Open(), ScreenOpen::kOpen);
  for (int frame = 0; frame < 3; ++frame) {
    ScreenLock lock{};
    ASSERT_EQ(screen.Lock(lock), LockResult::kReady);
    ASSERT_NE(lock.pixels, nullptr);
    ASSERT_GE(lock.pitch, kScreenWidth * 2);
    for (int line = 0; line < kScreenHeight; ++line) {
      std::memset(lock.pixels + static_cast<size_t>(line) * static_cast<size_t>(lock.pitch), frame, kScreenWidth * 2);
    }
    screen.Unlock();
    EXPECT_EQ(screen.Flip(), FlipResult::kDone);
  }
  EXPECT_EQ(figures.flips.load(), 3u);
  EXPECT_FALSE(screen.FrontLost());
  EXPECT_TRUE(screen.RestoreBackBuffer());
  screen.Close();
  ScreenLock lock{};
  EXPECT_EQ(screen.Lock(lock), LockResult::kFailed) << "closed";
  screen.Close();   // nothing the second time
  window.Destroy();
}

}  // namespace
}  // namespace zelvo
