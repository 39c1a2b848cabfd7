// The display in a web page: the 800 x 600 RGB565 screen is memory that the back buffer's lock hands
// out; a flip turns it into RGBA and puts it on the page's canvas (id "screen"), which the page's style
// scales to fill the window with its aspect kept. The page's animation frames set the pace of flips.
#pragma once

#include <cstdint>

#include "platform/display_surface.h"

namespace zelvo {

class WebDisplayDevice;

// The primary surface or its back buffer; both belong to the device.
class WebDisplaySurface final : public DisplaySurface {
 public:
  PlatformResult Lock(SurfaceDesc& desc, uint32_t flags) override;
  PlatformResult Unlock(void* lpSurface) override;
  PlatformResult Flip(DisplaySurface* target, uint32_t flags) override;
  PlatformResult IsLost() override;
  PlatformResult Restore() override;
  PlatformResult GetAttachedSurface(uint32_t caps, DisplaySurface** attached) override;
  void Release() override;

  void Open(WebDisplayDevice& device, bool primary) {
    device_ = &device;
    primary_ = primary;
    inUse_ = true;
  }
  bool InUse() const { return inUse_; }

 private:
  WebDisplayDevice* device_ = nullptr;
  bool primary_ = false;
  bool inUse_ = false;
};

class WebDisplayDevice final : public DisplayDevice {
 public:
  PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t flags) override;
  PlatformResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
  PlatformResult CreateSurface(SurfaceDesc& desc, DisplaySurface** surface) override;
  void Release() override;

  void Open() { open_ = true; }
  bool InUse() const { return open_; }

  // For the surfaces.
  uint8_t* Pixels() { return reinterpret_cast<uint8_t*>(pixels_); }
  WebDisplaySurface& BackBuffer() { return back_; }
  // Converts the screen to RGBA and puts it on the canvas; counts the frame.
  PlatformResult Present();
  uint32_t FramesShown() const { return framesShown_; }

 private:
  static constexpr uint32_t kPixels = kDisplayModeWidth * kDisplayModeHeight;

  uint16_t pixels_[kPixels] = {};   // the screen, RGB565, black at start
  uint32_t rgba_[kPixels] = {};     // what the canvas gets: bytes R, G, B, A in memory order
  uint32_t toRgba_[65536] = {};     // every RGB565 colour as its RGBA word
  WebDisplaySurface primary_;
  WebDisplaySurface back_;
  uint32_t framesShown_ = 0;
  bool open_ = false;
  bool modeSet_ = false;
  bool cooperative_ = false;
};

// DirectDrawCreate in the page: fails when the page has no canvas "screen".
class WebDisplaySystem final : public DisplaySystem {
 public:
  PlatformResult DirectDrawCreate(DisplayDevice** device) override;
  // Frames put on the canvas since the page was loaded.
  uint32_t FramesShown() const { return device_.FramesShown(); }

 private:
  WebDisplayDevice device_;
};

}  // namespace zelvo
