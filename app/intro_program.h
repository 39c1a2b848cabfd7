// The intro as a program, platform-free: start-up, the loop and the shutdown over the platform seam.
// A process entry makes its backend's Platform, owns the one Intro (static storage: it holds the
// replayer, the sound output and the frame buffer) and calls RunIntro; a web page calls OpenIntro,
// RunLoopPass and ShutdownIntro itself, frame by frame; tests call the steps one by one.
#pragma once

#include <cstdint>

#include "app/intro.h"
#include "platform/platform.h"

namespace zelvo {

// The window's title.
inline constexpr char kWindowTitle[] = "Zelvo!";
// The exit code after a display failure has been shown: a failure is not reported as success.
constexpr int kDisplayFailureExitCode = 1;
// How long the loop waits for the next event while the window lacks the focus, instead of spinning: the
// focus coming back is an event and ends the wait at once, and so does a termination signal where the
// window system's wait is interrupted by one (SDL on X11). The bound only limits how long a wake-up that
// is not an event may go unnoticed elsewhere; each expiry wakes an idle process for nothing.
constexpr uint32_t kUnfocusedWait = 1000;
constexpr uint32_t kStartPause = 500;      // ms of music before the first frame
constexpr uint32_t kShutdownPause = 10;    // ms between the music's stop and the display's release
constexpr int kShutdownFrames = 4;            // black frames at shutdown: both buffers of the chain and more
constexpr uint8_t kBlankPixel = 64;        // what FillFrameBuffer writes

// Runs the intro from the window's opening to the shutdown on platform and returns the exit code: that of
// the quit that ended the loop (0 for Esc and close), or 1 when the display could not be set up or
// locked (after its message box). The Intro must be zero-initialised (static storage) and used once.
int RunIntro(Intro& intro, const Platform& platform);

// The start of RunIntro: the window, the display, the pointer hidden, then StartIntro. False when the
// display could not be set up (its message shown, what it got given back); the intro then must not run.
bool OpenIntro(Intro& intro, const Platform& platform);

// How the intro answers a window event: activation sets ActiveFlag to its on value and deactivation to
// 0; Esc clears it and asks to quit with 0; a close request closes the window, and the window gone asks
// to quit with 0. Returns true for kQuit, whose value is then the exit code.
bool HandleWindowEvent(Intro& intro, const WindowEvent& event);

// Music set up, the song loaded, the colour table built, the visuals started,
// the music started, then a pause of 500 ms.
void StartIntro(Intro& intro);

// How the loop ended.
struct LoopEnd {
  bool displayFailed;   // a lock failed with its message shown
  int quitCode;         // else: the exit code of the quit
};

// What one pass of the loop did.
enum class LoopPass {
  kEvent,       // took an event and answered it
  kPresented,   // found no event waiting and presented a frame
  kIdle,        // found no event waiting and the window without the focus: nothing drawn
  kEnded,       // took the quit or the display failed: end holds how
};

// One pass of the loop: takes one event and answers it, or, with none waiting, presents a frame if the
// window has the focus. On kEnded, end says how the loop ended.
LoopPass RunLoopPass(Intro& intro, LoopEnd& end);

// Takes one event per pass and answers it; on a pass with none waiting presents a frame if the window has
// the focus, and otherwise waits at most kUnfocusedWait for the next event. Ends at the quit or when the
// display fails.
LoopEnd RunLoop(Intro& intro);

// Sets every FrameBuffer pixel to 64.
void FillFrameBuffer(FrameBuffer& frame);

// The ordered shutdown: colours black, FrameBuffer 64, four frames presented (when blankFrames), music
// stopped, 10 ms, display released, pointer shown. Returns false if a lock failed on the way.
bool ShutdownIntro(Intro& intro, bool blankFrames);

}  // namespace zelvo
