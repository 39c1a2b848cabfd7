// The screen as the presentation uses it: an exclusive full-screen mode of 800 x 600 x 16 (RGB565) with a
// flipping primary surface and one attached back buffer that is locked for drawing (first pixel and line
// pitch), unlocked and flipped; lost surfaces are reported and restored (the shape of DirectDraw). Backends
// keep their state private; the objects handed out stay owned by the backend and end with Release.
#pragma once

#include <cstdint>

#include "platform/platform_types.h"

namespace zelvo {

// DDSURFACEDESC, the members the presentation uses.
struct SurfaceDesc {
  uint32_t dwSize;              // kSurfaceDescBytes
  uint32_t dwFlags;             // which members are valid: kDdsd...
  uint32_t dwBackBufferCount;   // CreateSurface: back buffers in the flipping chain
  int32_t lPitch;               // after Lock: bytes from the start of one line to the start of the next
  void* lpSurface;              // after Lock: the first pixel of the locked surface
  uint32_t ddsCaps;             // ddsCaps.dwCaps: kDdscaps...
};

constexpr uint32_t kSurfaceDescBytes = 108;            // sizeof(DDSURFACEDESC)
constexpr uint32_t kDdsclFullscreen = 0x01;            // DDSCL_FULLSCREEN
constexpr uint32_t kDdsclExclusive = 0x10;             // DDSCL_EXCLUSIVE
constexpr uint32_t kDdsdCaps = 0x1;                    // DDSD_CAPS
constexpr uint32_t kDdsdPitch = 0x8;                   // DDSD_PITCH
constexpr uint32_t kDdsdBackBufferCount = 0x20;        // DDSD_BACKBUFFERCOUNT
constexpr uint32_t kDdscapsBackBuffer = 0x4;           // DDSCAPS_BACKBUFFER
constexpr uint32_t kDdscapsComplex = 0x8;              // DDSCAPS_COMPLEX
constexpr uint32_t kDdscapsFlip = 0x10;                // DDSCAPS_FLIP
constexpr uint32_t kDdscapsPrimarySurface = 0x200;     // DDSCAPS_PRIMARYSURFACE
constexpr uint32_t kDdscapsVideoMemory = 0x4000;       // DDSCAPS_VIDEOMEMORY
constexpr uint32_t kDdlockWait = 1;                    // DDLOCK_WAIT: wait while the device is busy
constexpr uint32_t kDdflipWait = 1;                    // DDFLIP_WAIT: wait until the flip can be made

constexpr uint32_t kDisplayModeWidth = 800;            // the exclusive mode: 800 x 600, 16 bits (RGB565)
constexpr uint32_t kDisplayModeHeight = 600;
constexpr uint32_t kDisplayModeBitsPerPixel = 16;

// IDirectDrawSurface: the primary surface (front of the flipping chain) or its back buffer.
class DisplaySurface {
 public:
  virtual ~DisplaySurface() = default;
  // Locks the whole surface for writing (desc.dwFlags kDdsdPitch; kDdlockWait waits while busy): 0 with
  // desc.lPitch and desc.lpSurface filled in; kSurfaceLost when the surface's memory was lost.
  virtual PlatformResult Lock(SurfaceDesc& desc, uint32_t flags) = 0;
  // Ends the lock that gave lpSurface. The result may be ignored.
  virtual PlatformResult Unlock(void* lpSurface) = 0;
  // Primary: shows the back buffer's picture (target null: the next in the chain). With kDdflipWait it
  // waits until the flip can be made, so successive flips follow the display's refresh. kSurfaceLost when lost.
  virtual PlatformResult Flip(DisplaySurface* target, uint32_t flags) = 0;
  // 0 when the surface's memory is in place, kSurfaceLost when it was lost.
  virtual PlatformResult IsLost() = 0;
  // Gives a lost surface its memory back (contents undefined); a failure when it cannot yet.
  virtual PlatformResult Restore() = 0;
  // Primary: the attached surface with caps (kDdscapsBackBuffer) into *attached; 0 on success.
  virtual PlatformResult GetAttachedSurface(uint32_t caps, DisplaySurface** attached) = 0;
  // Ends the caller's use of the surface; the pointer is invalid afterwards.
  virtual void Release() = 0;
};

// IDirectDraw: the display device.
class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;
  // Takes the display for window (kDdsclExclusive | kDdsclFullscreen); 0 on success.
  virtual PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t flags) = 0;
  // Switches to width x height at bitsPerPixel (800, 600, 16); 0 on success.
  virtual PlatformResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
  // Creates the flipping primary of desc.dwBackBufferCount back buffers into *surface; 0 on success.
  virtual PlatformResult CreateSurface(SurfaceDesc& desc, DisplaySurface** surface) = 0;
  // Closes the device and leaves the display mode; its surfaces must have been released first.
  virtual void Release() = 0;
};

// The entry to the display system (DirectDrawCreate on the default display).
class DisplaySystem {
 public:
  virtual ~DisplaySystem() = default;
  // Opens the default display: 0 with *device set, or a failure with *device null.
  virtual PlatformResult DirectDrawCreate(DisplayDevice** device) = 0;
};

}  // namespace zelvo
