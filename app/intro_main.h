// What a process entry needs to run the intro: the program's records (app/intro.h) and RunIntro. The
// entry of each system (SDL2, Win32) makes its backend's Platform, owns the one Intro instance (static
// storage: it holds the replayer, the sound output and the frame buffer) and ends the process with the
// returned code.
#pragma once

#include "platform/platform.h"

namespace zelvo {

struct Intro;   // defined in app/intro.h

// Runs the intro from window creation to shutdown on platform and returns the exit code: the wParam of
// the quit that ended the loop (0 for Esc and close), or 1 when the display could not be set up or
// locked (after its message box). The Intro must be zero-initialised (static storage) and used once.
int RunIntro(Intro& intro, const Platform& platform);

// The start of RunIntro, for entries that run the loop themselves (a web page, frame by frame): the
// window, the display and the music. False when the display could not be set up (its message shown,
// what it got given back); the intro then must not run.
bool OpenIntro(Intro& intro, const Platform& platform);

}  // namespace zelvo
