// The program shell's steps, platform-free: RunIntro (app/intro_main.h) calls them in order; tests call
// them one by one.
#pragma once

#include <cstdint>

#include "app/intro.h"

namespace zelvo {

// The window class and the window title.
inline constexpr char kClassName[] = "Zelvo!";
inline constexpr char kWindowTitle[] = "Zelvo!";
// The exit code after a display failure has been shown: a failure is not reported as success.
constexpr int kDisplayFailureExitCode = 1;
// How long the loop waits for the next message while the window lacks the focus, instead of spinning:
// the focus coming back is a message and ends the wait at once, and so does a termination signal where
// the window system's wait is interrupted by one (SDL on X11). The bound only limits how long a wake-up
// that is not a message may go unnoticed elsewhere; each expiry wakes an idle process for nothing.
constexpr uint32_t kUnfocusedWait = 1000;
constexpr uint32_t kStartPause = 500;      // ms of music before the first frame
constexpr uint32_t kShutdownPause = 10;    // ms between the music's stop and the display's release
constexpr int kShutdownFrames = 4;            // black frames at shutdown: both buffers of the chain and more
constexpr uint8_t kBlankPixel = 64;        // what FillFrameBuffer writes

// The window procedure: activation sets ActiveFlag, Esc clears it and asks to quit with 0, a close
// request destroys the window, its destruction asks to quit with 0; everything else goes to the default.
intptr_t WindowProc(Intro& intro, WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Music set up on the foreground window, the song loaded, the colour table built, the visuals started,
// the music started, then a pause of 500 ms.
void StartIntro(Intro& intro);

// How the message loop ended.
struct LoopEnd {
  bool displayFailed;   // a lock failed with its message shown
  int quitCode;         // else: the wParam of the WM_QUIT
};

// What one pass of the message loop did.
enum class LoopPass {
  kMessage,     // took a message and dispatched it
  kPresented,   // found the queue empty and presented a frame
  kIdle,        // found the queue empty and the main window without the focus: nothing drawn
  kEnded,       // took WM_QUIT (posted again) or the display failed: end holds how
};

// One pass of the message loop: takes one message and dispatches it, or, with an empty queue, presents a
// frame if the main window has the focus. On kEnded, end says how the loop ended.
LoopPass RunLoopPass(Intro& intro, LoopEnd& end);

// Takes one message per pass and dispatches it; on a pass with an empty queue presents a frame if the
// main window has the focus, and otherwise waits at most 250 ms for the next message. Ends at WM_QUIT
// (posted again for whoever looks next) or when the display fails.
LoopEnd RunMessageLoop(Intro& intro);

// Sets every FrameBuffer pixel to 64.
void FillFrameBuffer(FrameBuffer& frame);

// The ordered shutdown: colours black, FrameBuffer 64, four frames presented (when blankFrames), music
// stopped, 10 ms, display released, pointer shown. Returns false if a lock failed on the way.
bool ShutdownIntro(Intro& intro, bool blankFrames);

}  // namespace zelvo
