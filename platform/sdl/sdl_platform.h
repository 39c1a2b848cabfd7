// The SDL2 backend as one object: the four systems of the platform layer, wired to one record of run
// figures. A process entry keeps one in static storage and hands View() to the intro.
#pragma once

#include "platform/platform.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_figures.h"
#include "platform/sdl/sdl_sound_device.h"
#include "platform/sdl/sdl_thread_system.h"
#include "platform/sdl/sdl_window_system.h"

namespace zelvo {

struct SdlPlatform {
  SdlFigures figures;
  SdlWindowSystem window;
  SdlDisplaySystem display;
  SdlSoundSystem sound;
  SdlThreadSystem threads;

  SdlPlatform() {
    display.SetFigures(&figures);
    sound.SetFigures(&figures);
    threads.SetFigures(&figures);
  }
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // The intro in an ordinary resizable 800 x 600 window instead of full screen. Call before the run.
  void UseWindow() {
    window.SetWindowed(true);
    display.SetWindowed(true);
  }

  // The platform layer's view of this backend.
  Platform View() { return Platform{window, display, sound, threads}; }
};

// The program's one SdlPlatform, made on the first call in static storage and never destroyed: when the
// process exits (also by an exit from inside SDL when the display connection breaks) the stream thread
// and SDL's audio thread may still be running and using it.
SdlPlatform& TheSdlPlatform();

}  // namespace zelvo
