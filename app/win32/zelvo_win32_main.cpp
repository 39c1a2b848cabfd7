// The process entry of the native Windows intro zelvo.exe. The program links no C runtime: this is
// the image's entry point itself. It takes nothing, gets the module handle, runs the intro on the Win32
// backend and ends the process with the intro's exit code.
#include "app/intro.h"
#include "app/intro_main.h"
#include "platform/win32/win32_platform.h"

namespace {

// The program's one Intro, in static storage: zero-initialised as RunIntro requires, and it costs
// nothing in the file (it lives in .bss).
zelvo::Intro intro;

}  // namespace

// The image entry point (linked with -e ZelvoEntry / /ENTRY:ZelvoEntry). It never returns.
extern "C" void ZelvoEntry() {
  zelvo::Win32Platform platform(::GetModuleHandleA(nullptr));
  const int exitCode = zelvo::RunIntro(intro, platform.View());
  ::ExitProcess(static_cast<UINT>(exitCode));
}
