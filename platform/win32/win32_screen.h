// The screen on DirectDraw (its first interface versions, as DirectDrawCreate gives them): exclusive
// full-screen mode at 800 x 600 x 16 for the program's window, the flipping primary with one back buffer,
// lock, flip, lost surfaces and their restore; flips paced to the refresh where the driver does not wait.
#pragma once

#include <cstdint>

#include "platform/screen.h"
#include "platform/win32/flip_pacer.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_window.h"

namespace zelvo {

class Win32Screen final : public Screen {
 public:
  // window: the window the display is taken for, read when the screen opens.
  explicit Win32Screen(const Win32Window& window) : window_(window) {}
  Win32Screen(const Win32Screen&) = delete;
  Win32Screen& operator=(const Win32Screen&) = delete;

  ScreenOpen Open() override;
  LockResult Lock(ScreenLock& lock) override;
  void Unlock() override;
  FlipResult Flip() override;
  bool RestoreBackBuffer() override;
  bool FrontLost() override;
  void RestoreFront() override;
  void Close() override;

 private:
  const Win32Window& window_;
  IDirectDraw* directDraw_ = nullptr;
  IDirectDrawSurface* primary_ = nullptr;
  IDirectDrawSurface* backBuffer_ = nullptr;
  void* lockedPixels_ = nullptr;   // the lpSurface of the last lock, for the unlock
  FlipPacer pacer_;
  int64_t ticksPerMillisecond_ = 1;
};

}  // namespace zelvo
