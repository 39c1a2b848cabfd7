// The process entry of the intro on SDL2 systems: reads the command line, makes the SDL backend, runs
// the intro on it and ends the process with the intro's exit code. Without arguments the intro takes
// the whole screen; --window puts it in an ordinary window.
#define SDL_MAIN_HANDLED   // our own main: SDL needs no wrapper on the systems this entry serves
#include <SDL.h>

#include <CLI/CLI.hpp>

#include "app/intro.h"
#include "app/intro_program.h"
#include "platform/sdl/sdl_platform.h"

namespace {

// The program's one intro, in static storage (zero-initialised as the intro requires).
zelvo::Intro intro;

constexpr int kUsageExitCode = 2;   // a command line the intro does not take: nothing starts

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Zelvo! - a music intro: an FC14 song on four emulated Paula voices, sine bars, a sprite and\n"
               "credits pages. Esc or closing the window ends it.",
               "zelvo"};
  bool windowed = false;
  cli.add_flag("--window", windowed,
               "Run in an 800 x 600 window that can be resized\n(the picture keeps its aspect) instead of full screen")
      ->disable_flag_override();   // --window takes no value
  cli.set_version_flag("--version", "zelvo " ZELVO_VERSION);
  cli.footer("Exit status: 0 after Esc or closing the window, 1 when the display cannot be set up, 2 for a\n"
             "command line it does not take.");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return cli.exit(e);   // --help or --version has been answered
  } catch (const CLI::ParseError& e) {
    static_cast<void>(cli.exit(e));   // the reason and a hint at --help, on the error output
    return kUsageExitCode;
  }

  SDL_SetMainReady();
  zelvo::SdlPlatform& platform = zelvo::TheSdlPlatform();
  if (windowed) {
    platform.UseWindow();
  }
  const int exitCode = zelvo::RunIntro(intro, platform.View());
  platform.window.Destroy();   // the window outlives the screen that presented into it
  // SDL_Quit would wait for a sound device that stopped answering: the end of the process takes it.
  if (!platform.sound.Stuck()) SDL_Quit();
  return exitCode;
}
