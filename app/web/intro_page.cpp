// The intro in a web page (index.html): the program's start-up, loop passes and shutdown on the web
// backend. The page starts it from a click or key (browsers give sound only then); each animation frame
// runs loop passes until one presents a frame; the backend's 40 ms beat does the stream's wake-ups.
// After the shutdown the page may start it again.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "app/intro.h"
#include "app/intro_program.h"
#include "bench/web_frame_timing.h"
#include "display/frame_blit.h"
#include "platform/web/web_platform.h"

namespace {

using namespace zelvo;

WebPlatform platform;
const Platform view = platform.View();
Intro intro;

enum class PageState : int { kWaiting = 0, kRunning = 1, kEnded = 2 };
PageState state = PageState::kWaiting;

EM_JS(void, zelvo_page_ended, (int exitCode), {
  if (window.zelvoPage && window.zelvoPage.introEnded) window.zelvoPage.introEnded(exitCode);
});

// The program has ended: the page's window stops listening until the next start.
void EndProgram() {
  platform.window.Close();
  state = PageState::kEnded;
}

// The shutdown after the loop; then the page offers a new start.
void EndIntro(const LoopEnd& end) {
  const bool displayOk = ShutdownIntro(intro, !end.displayFailed);
  EndProgram();
  zelvo_page_ended(end.displayFailed || !displayOk ? kDisplayFailureExitCode : end.quitCode);
}

// One animation frame: loop passes until one presents a frame, finds nothing to draw, or ends the loop.
EM_BOOL OnAnimationFrame(double /*time*/, void* /*user*/) {
  if (state != PageState::kRunning) return EM_FALSE;
  if (emscripten_get_now() < platform.window.HeldUntil()) return EM_TRUE;
  LoopEnd end{};
  for (;;) {
    const double start = emscripten_get_now();
    const LoopPass pass = RunLoopPass(intro, end);
    if (pass == LoopPass::kEnded) {
      EndIntro(end);
      return EM_FALSE;
    }
    if (pass == LoopPass::kPresented) RecordPresentedPass(emscripten_get_now() - start);
    if (pass != LoopPass::kEvent) return EM_TRUE;
  }
}

}  // namespace

extern "C" {

// Starts the intro as at program start: window, display, music and visuals; 1 when it runs, 0 when the
// display could not be set up (its message shown) or it runs already.
EMSCRIPTEN_KEEPALIVE int zelvo_intro_start() {
  if (state == PageState::kRunning) return 0;
  // A fresh program: the records as static storage starts them.
  std::memset(static_cast<void*>(&intro), 0, sizeof intro);
  if (!OpenIntro(intro, view)) {
    EndProgram();
    return 0;
  }
  state = PageState::kRunning;
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
  return 1;
}

// 0 waiting for the first start, 1 running, 2 ended.
EMSCRIPTEN_KEEPALIVE int zelvo_intro_state() { return static_cast<int>(state); }

// The CPU blit of the frame the GPU drew last into the screen's back buffer, for the page's tests to
// check the canvas against (Module.zelvoBack).
EMSCRIPTEN_KEEPALIVE void zelvo_blit_back() {
  ScreenLock lock{};
  if (platform.screen.Lock(lock) == LockResult::kReady) BlitFrame(intro.frame, intro.colours, lock.pixels, lock.pitch);
}

// Frames put on the canvas since the page was loaded.
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_frames_shown() { return platform.screen.FramesShown(); }

}  // extern "C"
