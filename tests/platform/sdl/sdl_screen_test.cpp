// The SDL screen on SDL's dummy video driver: which step its opening stops at without video or without
// a window, and an open screen that locks a whole 800 x 600 back buffer, flips it (counted) and is given
// back; and, as on a desktop without a graphics card (the dummy driver's renderer is SDL's software
// one), each flip's picture drawn into the window's own pixels, full screen and windowed. The picture
// on a real display is judged by the end-to-end screenshots.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <tuple>

#include "display/rgb565.h"
#include "platform/sdl/sdl_screen.h"
#include "platform/sdl/sdl_window.h"

namespace zelvo {
namespace {

using Rgb8Tuple = std::tuple<int, int, int>;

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

TEST_F(SdlScreenTest, WithoutAGraphicsCardEachFlipIsDrawnIntoTheWindowsOwnPixels) {
  for (const bool windowed : {false, true}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    window.SetWindowed(windowed);
    screen.SetWindowed(windowed);
    window.Open("Zelvo!");
    ASSERT_EQ(screen.Open(), ScreenOpen::kOpen);
    for (uint16_t frame = 1; frame <= 2; ++frame) {
      // Every screen line in a colour of its own, different in every frame.
      auto colour = [frame](int line) { return static_cast<uint16_t>(line * 109 + frame * 4099); };
      ScreenLock lock{};
      ASSERT_EQ(screen.Lock(lock), LockResult::kReady);
      for (int line = 0; line < kScreenHeight; ++line) {
        const uint16_t value = colour(line);
        for (int column = 0; column < kScreenWidth; ++column) {
          std::memcpy(lock.pixels + ptrdiff_t{line} * lock.pitch + 2 * column, &value, 2);
        }
      }
      screen.Unlock();
      ASSERT_EQ(screen.Flip(), FlipResult::kDone);
      SDL_Surface* surface = SDL_GetWindowSurface(window.Handle());
      ASSERT_NE(surface, nullptr);
      ASSERT_EQ(surface->format->BytesPerPixel, 4) << SDL_GetPixelFormatName(surface->format->format);
      ASSERT_GE(surface->h, kScreenHeight);
      // The dummy desktop is 4:3 like the screen: the picture covers the whole surface, first line to
      // last, left column to right.
      const struct {
        int x, y, line;
      } probes[] = {{0, 0, 0}, {surface->w - 1, 0, 0}, {surface->w / 2, surface->h / 2, kScreenHeight / 2},
                    {0, surface->h - 1, kScreenHeight - 1}, {surface->w - 1, surface->h - 1, kScreenHeight - 1}};
      for (const auto& probe : probes) {
        uint32_t shown = 0;
        const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
        std::memcpy(&shown, pixels + ptrdiff_t{probe.y} * surface->pitch + 4 * probe.x, 4);
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(shown, surface->format, &r, &g, &b);
        const Rgb8 wanted = WidenRgb565(colour(probe.line));
        EXPECT_EQ((Rgb8Tuple{r, g, b}), (Rgb8Tuple{wanted.red, wanted.green, wanted.blue}))
            << "frame " << frame << " at " << probe.x << ", " << probe.y;
      }
    }
    screen.Close();
    window.Destroy();
  }
}

}  // namespace
}  // namespace zelvo
