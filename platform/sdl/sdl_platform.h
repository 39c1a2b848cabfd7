// The SDL2 backend as one object: the window, the screen, the looping sound and the stream's timing,
// wired to one record of run figures. A process entry keeps one in static storage and hands View() to
// the intro.
#pragma once

#include "platform/platform.h"
#include "platform/sdl/sdl_figures.h"
#include "platform/sdl/sdl_looping_sound.h"
#include "platform/sdl/sdl_screen.h"
#include "platform/sdl/sdl_stream_timing.h"
#include "platform/sdl/sdl_window.h"

namespace zelvo {

struct SdlPlatform {
  SdlFigures figures;
  SdlWindow window;
  SdlScreen screen{window};
  SdlLoopingSound sound;
  SdlStreamTiming timing;

  SdlPlatform() {
    screen.SetFigures(&figures);
    sound.SetFigures(&figures);
    timing.SetFigures(&figures);
  }
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // The intro in an ordinary resizable 800 x 600 window instead of full screen. Call before the run.
  void UseWindow() {
    window.SetWindowed(true);
    screen.SetWindowed(true);
  }

  // The platform seam's view of this backend.
  Platform View() { return Platform{window, screen, sound, timing}; }
};

// The program's one SdlPlatform, made on the first call in static storage and never destroyed: when the
// process exits (also by an exit from inside SDL when the display connection breaks) the stream thread
// and SDL's audio thread may still be running and using it.
SdlPlatform& TheSdlPlatform();

}  // namespace zelvo
