// The process entry of the intro on SDL2 systems: makes the SDL backend, runs the intro on it and ends
// the process with the intro's exit code. Takes no arguments and reads no settings.
#define SDL_MAIN_HANDLED   // our own main: SDL needs no wrapper on the systems this entry serves
#include <SDL.h>

#include "app/intro.h"
#include "app/intro_main.h"
#include "platform/sdl/sdl_platform.h"

namespace {

// The program's one intro, in static storage (zero-initialised as the intro requires).
zelvo::Intro intro;

}  // namespace

int main() {
  SDL_SetMainReady();
  zelvo::SdlPlatform& platform = zelvo::TheSdlPlatform();
  const int exitCode = zelvo::RunIntro(intro, platform.View());
  platform.window.Close();   // the window outlives the display that presented into it
  SDL_Quit();
  return exitCode;
}
