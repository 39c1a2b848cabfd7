// The intro in a web page (index.html): the program shell's start-up, loop passes and shutdown on the
// web backend. The page starts it from a click or key (browsers give sound only then); each animation
// frame runs loop passes until one presents a frame; the stream's 40 ms wake-ups poll the play cursor.
// After the shutdown the page may start it again.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <new>

#include "app/intro.h"
#include "app/intro_main.h"
#include "app/intro_shell.h"
#include "audio/sound_stream.h"
#include "platform/web/web_platform.h"

namespace {

using namespace zelvo;

WebPlatform platform;
Platform view = platform.View();
Intro intro;

enum class PageState : int { kWaiting = 0, kRunning = 1, kEnded = 2 };
PageState state = PageState::kWaiting;

// Time spent in loop passes that presented a frame (compose, blit, conversion and put to the canvas),
// and, measured among them under the same conditions, plain copies of the picture's screen lines.
double presentMs = 0.0;
uint32_t presentsTimed = 0;
double copyMs = 0.0;
uint32_t copiesTimed = 0;
constexpr uint32_t kFramesPerCopyBatch = 30;   // every 30th frame
constexpr uint32_t kCopiesPerBatch = 50;
constexpr size_t kPictureLineBytes = 472 * 1600;   // screen lines 64-535
uint8_t copyFrom[kPictureLineBytes];
uint8_t copyTo[kPictureLineBytes];
uint32_t copySink;   // read back, so the copies cannot be left out

// Copies the picture's screen lines count times; returns the milliseconds it took.
double TimePlainCopies(uint32_t count) {
  const double start = emscripten_get_now();
  for (uint32_t i = 0; i < count; ++i) {
    copyFrom[(i * 7919u) % kPictureLineBytes] = static_cast<uint8_t>(i);
    std::memcpy(copyTo, copyFrom, kPictureLineBytes);
    copySink += copyTo[(i * 104729u) % kPictureLineBytes];
  }
  return emscripten_get_now() - start;
}

EM_JS(void, zelvo_page_ended, (int exitCode), {
  if (window.zelvoPage && window.zelvoPage.introEnded) window.zelvoPage.introEnded(exitCode);
});

void EndIntro(const LoopEnd& end) {
  const bool displayOk = ShutdownIntro(intro, !end.displayFailed);
  state = PageState::kEnded;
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
    if (pass == LoopPass::kPresented) {
      presentMs += emscripten_get_now() - start;
      if (++presentsTimed % kFramesPerCopyBatch == 0) {
        copyMs += TimePlainCopies(kCopiesPerBatch);
        copiesTimed += kCopiesPerBatch;
      }
    }
    if (pass != LoopPass::kMessage) return EM_TRUE;
  }
}

}  // namespace

extern "C" {

// Starts the intro as at program start: window, display, music and visuals; 1 when it runs, 0 when the
// display could not be set up (its message shown) or it runs already.
EMSCRIPTEN_KEEPALIVE int zelvo_intro_start() {
  if (state == PageState::kRunning) return 0;
  platform.window.Reset();
  // A fresh program: the records as static storage starts them.
  std::memset(static_cast<void*>(&intro), 0, sizeof intro);
  // The backend does the stream thread's work while that thread would run: from the stream's start to its stop.
  platform.threads.SetWakeUpWork(StreamWakeUp, &intro.music.output.stream);
  if (!OpenIntro(intro, view)) {
    state = PageState::kEnded;
    return 0;
  }
  state = PageState::kRunning;
  emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
  return 1;
}

// 0 waiting for the first start, 1 running, 2 ended.
EMSCRIPTEN_KEEPALIVE int zelvo_intro_state() { return static_cast<int>(state); }

// Frames put on the canvas since the page was loaded.
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_frames_shown() { return platform.display.FramesShown(); }

// Mean milliseconds of a loop pass that presented a frame, 0 before the first.
EMSCRIPTEN_KEEPALIVE double zelvo_present_ms() { return presentsTimed == 0 ? 0.0 : presentMs / presentsTimed; }
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_presents_timed() { return presentsTimed; }

// Mean milliseconds of a plain copy of the picture's screen lines (472 x 1600 bytes), timed among the
// frames; 0 before the first 30 frames.
EMSCRIPTEN_KEEPALIVE double zelvo_plain_copy_ms() {
  if (copiesTimed == 0 || copySink == 0xFFFFFFFFu) return 0.0;
  return copyMs / copiesTimed;
}

}  // extern "C"
