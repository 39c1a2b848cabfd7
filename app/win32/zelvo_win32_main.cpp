// The process entry of the native Windows intro zelvo.exe. The program links no C runtime: this is
// the image's entry point itself. It takes nothing, gets the module handle, runs the intro on the Win32
// backend and ends the process with the intro's exit code.
#include <new>

#include "app/intro.h"
#include "app/intro_program.h"
#include "assets/pages/credits_pages.h"
#include "assets/picture/credits_picture.h"
#include "assets/song/embedded_song.h"
#include "platform/win32/win32_platform.h"

namespace {

// Room for the program's one Intro in static storage: zeros in .bss, which cost nothing in the file.
// The Intro is made in it by the entry, not by a static initialiser: without a C runtime no static
// initialiser ever runs (and the compiler makes one for the Intro, whose records carry starting values).
alignas(zelvo::Intro) unsigned char introStorage[sizeof(zelvo::Intro)];

}  // namespace

// The image entry point (linked with -e ZelvoEntry / /ENTRY:ZelvoEntry). It never returns.
extern "C" void ZelvoEntry() {
  zelvo::UnpackCreditsPicture();   // into .bss, before anything reads them
  zelvo::UnpackEmbeddedSong();
  zelvo::UnpackCreditsPages();
  zelvo::Intro* intro = ::new (static_cast<void*>(introStorage)) zelvo::Intro();   // zeroed, then starting values
  zelvo::Win32Platform platform(::GetModuleHandleA(nullptr));
  const zelvo::Platform seam = platform.View();
  const int exitCode = zelvo::RunIntro(*intro, seam);
  ::ExitProcess(static_cast<UINT>(exitCode));
}
