// The Win32 backend as one object: the window (USER32, GDI32, KERNEL32), the DirectDraw screen, the
// DirectSound looping sound and the stream's timing (KERNEL32, WINMM). The process entry makes one and
// hands View() to the intro.
#pragma once

#include "platform/platform.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_looping_sound.h"
#include "platform/win32/win32_screen.h"
#include "platform/win32/win32_stream_timing.h"
#include "platform/win32/win32_window.h"

namespace zelvo {

struct Win32Platform {
  Win32Window window;
  Win32Screen screen;
  Win32LoopingSound sound;
  Win32StreamTiming timing;

  // module: the program's own module handle, for the window class and the window.
  explicit Win32Platform(HINSTANCE module) : window(module), screen(window) {}
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  // The seam's view of this backend.
  Platform View() { return Platform{window, screen, sound, timing}; }
};

}  // namespace zelvo
