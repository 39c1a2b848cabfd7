// The Win32 backend as one object: window system (USER32/GDI32/KERNEL32), DirectDraw display,
// DirectSound device and the KERNEL32/WINMM thread system. The process entry makes one and hands View()
// to the intro.
#pragma once

#include "platform/platform.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_display.h"
#include "platform/win32/win32_sound_device.h"
#include "platform/win32/win32_thread_system.h"
#include "platform/win32/win32_window_system.h"

namespace zelvo {

struct Win32Platform {
  Win32WindowSystem window;
  Win32DisplaySystem display;
  Win32SoundSystem sound;
  Win32ThreadSystem threads;

  // module: the program's own module handle, for the window class and the window.
  explicit Win32Platform(HINSTANCE module) : window(module) {}
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  // The platform layer's view of this backend.
  Platform View() { return Platform{window, display, sound, threads}; }
};

}  // namespace zelvo
