// The display on DirectDraw (first interface versions, as DirectDrawCreate gives them): exclusive
// full-screen mode, the flipping primary with one back buffer, lock, flip, lost surfaces and restore.
#pragma once

#include <cstdint>

#include "platform/display_surface.h"
#include "platform/win32/flip_pacer.h"
#include "platform/win32/win32_api.h"

namespace zelvo {

// An IDirectDrawSurface: the primary (front of the flipping chain) or its attached back buffer.
class Win32DisplaySurface final : public DisplaySurface {
 public:
  PlatformResult Lock(SurfaceDesc& desc, uint32_t flags) override;
  PlatformResult Unlock(void* lpSurface) override;
  PlatformResult Flip(DisplaySurface* target, uint32_t flags) override;
  PlatformResult IsLost() override;
  PlatformResult Restore() override;
  PlatformResult GetAttachedSurface(uint32_t caps, DisplaySurface** attached) override;
  void Release() override;

  bool InUse() const { return surface_ != nullptr; }
  // Takes over a surface the device created; attachSlot is where its attached surface goes, and
  // refreshHz the display's refresh rate for pacing flips (0 when unknown).
  void Adopt(IDirectDrawSurface* surface, Win32DisplaySurface* attachSlot, uint32_t refreshHz);

 private:
  IDirectDrawSurface* surface_ = nullptr;
  Win32DisplaySurface* attachSlot_ = nullptr;
  FlipPacer pacer_;
  int64_t ticksPerMillisecond_ = 1;
};

// An IDirectDraw with room for the primary and its back buffer.
class Win32DisplayDevice final : public DisplayDevice {
 public:
  PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t flags) override;
  PlatformResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
  PlatformResult CreateSurface(SurfaceDesc& desc, DisplaySurface** surface) override;
  void Release() override;

  bool InUse() const { return directDraw_ != nullptr; }
  void Adopt(IDirectDraw* directDraw) { directDraw_ = directDraw; }

 private:
  IDirectDraw* directDraw_ = nullptr;
  Win32DisplaySurface primary_;
  Win32DisplaySurface backBuffer_;
};

// DirectDrawCreate on the default display; one device at a time, held inside this object.
class Win32DisplaySystem final : public DisplaySystem {
 public:
  PlatformResult DirectDrawCreate(DisplayDevice** device) override;

 private:
  Win32DisplayDevice device_;
};

}  // namespace zelvo
