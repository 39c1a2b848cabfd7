// The SDL window on SDL's dummy video driver: which SDL events reach the intro as which window events
// (focus as activation, Esc, close requests, a termination signal), none from other windows, the quit
// asked for coming after everything else, and nothing after the window is closed but kClosed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/sdl_window.h"

namespace zelvo {
namespace {

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    window.Open("Zelvo!");
    ASSERT_NE(window.Handle(), nullptr);
    ourId = SDL_GetWindowID(window.Handle());
    Drain();   // what SDL said about the window's own opening
  }

  std::vector<WindowEvent> Drain() {
    std::vector<WindowEvent> taken;
    WindowEvent event{};
    while (window.NextEvent(event)) taken.push_back(event);
    return taken;
  }

  void PushWindowEvent(Uint8 what, Uint32 windowId) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = windowId;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushKey(SDL_Keycode key, Uint32 windowId) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = windowId;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  SdlWindow window;
  Uint32 ourId = 0;
};

struct Expected {
  WindowEventKind kind;
  int32_t value;
};

void ExpectEvents(const std::vector<WindowEvent>& taken, const std::vector<Expected>& expected) {
  ASSERT_EQ(taken.size(), expected.size());
  for (size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i].kind, expected[i].kind) << "event " << i;
    EXPECT_EQ(taken[i].value, expected[i].value) << "event " << i;
  }
}

TEST_F(SdlWindowTest, SdlEventsBecomeTheIntrosEventsInOrderWithTheQuitLast) {
  window.AskQuit(3);   // asked first, comes last
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, ourId);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, ourId + 1);   // another window's
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, ourId);
  PushKey(SDLK_a, ourId);
  PushKey(SDLK_ESCAPE, ourId + 1);                          // another window's
  PushKey(SDLK_ESCAPE, ourId);
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED, ourId);          // handled by the system
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE, ourId);
  PushQuit();                                               // a termination signal
  ExpectEvents(Drain(), {{WindowEventKind::kActivated, 1},
                         {WindowEventKind::kDeactivated, 0},
                         {WindowEventKind::kOther, 0},
                         {WindowEventKind::kEscape, 0},
                         {WindowEventKind::kCloseAsked, 0},
                         {WindowEventKind::kCloseAsked, 0},
                         {WindowEventKind::kQuit, 3}});
}

TEST_F(SdlWindowTest, AClosedWindowGivesKClosedAndNothingElse) {
  window.Close();
  PushKey(SDLK_ESCAPE, ourId);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE, ourId);
  window.Close();   // once only
  EXPECT_FALSE(window.HasFocus());
  ExpectEvents(Drain(), {{WindowEventKind::kClosed, 0}});
  window.AskQuit(0);
  ExpectEvents(Drain(), {{WindowEventKind::kQuit, 0}});
  EXPECT_NE(window.Handle(), nullptr) << "the screen may still present into it until Destroy";
  window.Destroy();
  EXPECT_EQ(window.Handle(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(SdlWindowTest, WaitingEndsAtOnceWhenAnEventWaits) {
  window.AskQuit(0);
  const uint32_t start = window.Milliseconds();
  window.WaitForEvent(5000);
  EXPECT_LT(window.Milliseconds() - start, 1000u) << "the quit asked for waits";
  Drain();
  const uint32_t again = window.Milliseconds();
  PushKey(SDLK_a, ourId);   // waits in SDL's own queue
  window.WaitForEvent(5000);
  EXPECT_LT(window.Milliseconds() - again, 1000u) << "an event in SDL's queue waits";
}

}  // namespace
}  // namespace zelvo
