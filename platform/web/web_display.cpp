// The display in a web page: a screen in memory, put on the canvas as RGBA once per flip.
#include "platform/web/web_display.h"

#include <emscripten.h>

#include "display/rgb565.h"

namespace zelvo {

namespace {

// Lock hands this out as lPitch, so a caller steps from one screen line to the next by exactly one
// line of 16-bit pixels.
constexpr int kPitchBytes = static_cast<int>(kDisplayModeWidth) * 2;   // 1600: RGB565 lines, no padding

// Returns 0 when the page has no element "screen" or it gives no 2D context, and SetDisplayMode
// then fails; otherwise it sizes the canvas, clears it to black and keeps the context on Module
// for zelvo_canvas_put.
EM_JS(int, zelvo_canvas_open, (int width, int height), {
  const screen = document.getElementById("screen");
  if (!screen || !screen.getContext) return 0;
  screen.width = width;
  screen.height = height;
  const context = screen.getContext("2d", {alpha: false});
  if (!context) return 0;
  context.fillStyle = "#000";
  context.fillRect(0, 0, width, height);
  Module.zelvoCanvas = context;
  return 1;
});

// The view over the memory is made anew for every frame: memory growth replaces the buffer.
EM_JS(int, zelvo_canvas_put, (const void* rgba, int width, int height), {
  const context = Module.zelvoCanvas;
  if (!context) return 0;
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  context.putImageData(new ImageData(bytes, width, height), 0, 0);
  return 1;
});

// The colour widened to 8 bits a channel, opaque; in little-endian memory R, G, B, A.
uint32_t ToRgba(uint32_t rgb565) {
  const Rgb8 rgb = WidenRgb565(rgb565);
  // Red lands in the lowest byte, so a widened pure red (255, 0, 0) gives 0xFF0000FF, stored in
  // memory as the bytes FF 00 00 FF.
  return rgb.red | (uint32_t{rgb.green} << 8) | (uint32_t{rgb.blue} << 16) | 0xFF000000u;
}

}  // namespace

// The pointer is the device's one RGB565 array, so what is drawn after Lock is exactly what the
// next Present converts.
PlatformResult WebDisplaySurface::Lock(SurfaceDesc& desc, uint32_t /*flags*/) {
  if (!inUse_ || primary_) return kGenericFailure;   // only the back buffer is drawn into
  // The screen lives in the page's memory and is never lost.
  desc.lPitch = kPitchBytes;
  desc.lpSurface = device_->Pixels();
  return kOk;
}

// Nothing is copied back: the pixels already sit in the device's memory, so Unlock only repeats
// Lock's check.
PlatformResult WebDisplaySurface::Unlock(void* /*lpSurface*/) { return inUse_ && !primary_ ? kOk : kGenericFailure; }

PlatformResult WebDisplaySurface::Flip(DisplaySurface* target, uint32_t /*flags*/) {
  // Only the primary flips, and only with a null target or the device's own back buffer.
  if (!inUse_ || !primary_ || (target != nullptr && target != &device_->BackBuffer())) return kGenericFailure;
  return device_->Present();
}

// Memory in the page stays put, so IsLost and Restore succeed for any surface still in use.
PlatformResult WebDisplaySurface::IsLost() { return inUse_ ? kOk : kGenericFailure; }

PlatformResult WebDisplaySurface::Restore() { return inUse_ ? kOk : kGenericFailure; }

PlatformResult WebDisplaySurface::GetAttachedSurface(uint32_t caps, DisplaySurface** attached) {
  if (attached == nullptr) return kGenericFailure;
  *attached = nullptr;
  // The back buffer is attached once; asking again while it is in use fails, as does any caps
  // other than exactly kDdscapsBackBuffer.
  if (!inUse_ || !primary_ || caps != kDdscapsBackBuffer || device_->BackBuffer().InUse()) return kGenericFailure;
  device_->BackBuffer().Open(*device_, false);
  *attached = &device_->BackBuffer();
  return kOk;
}

// Only marks the surface free; the device still holds it, so CreateSurface or GetAttachedSurface
// can open it again.
void WebDisplaySurface::Release() { inUse_ = false; }

PlatformResult WebDisplayDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  // The page accepts the fullscreen level only, and only for a non-null window.
  if (!open_ || window == nullptr || (flags & kDdsclFullscreen) == 0) return kGenericFailure;
  cooperative_ = true;
  return kOk;
}

PlatformResult WebDisplayDevice::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  if (!open_ || !cooperative_ || width != kDisplayModeWidth || height != kDisplayModeHeight ||
      bitsPerPixel != kDisplayModeBitsPerPixel) {
    return kGenericFailure;
  }
  // When the canvas cannot be opened, modeSet_ stays false and CreateSurface keeps failing.
  if (zelvo_canvas_open(static_cast<int>(width), static_cast<int>(height)) == 0) return kGenericFailure;
  // All 65536 colours are converted once per mode set, so Present needs one table lookup per
  // pixel.
  for (uint32_t colour = 0; colour < 65536; ++colour) toRgba_[colour] = ToRgba(colour);
  for (uint16_t& pixel : pixels_) pixel = 0;
  modeSet_ = true;
  return kOk;
}

PlatformResult WebDisplayDevice::CreateSurface(SurfaceDesc& desc, DisplaySurface** surface) {
  if (surface == nullptr) return kGenericFailure;
  *surface = nullptr;
  // A primary needs the mode set first, exists once at a time, and must ask for exactly one back
  // buffer.
  if (!open_ || !modeSet_ || primary_.InUse() || (desc.ddsCaps & kDdscapsPrimarySurface) == 0 ||
      desc.dwBackBufferCount != 1) {
    return kGenericFailure;
  }
  primary_.Open(*this, true);
  *surface = &primary_;
  return kOk;
}

// Clears every step, so a reopened device must set the cooperative level and the mode again; the
// surfaces' own flags are left as they are.
void WebDisplayDevice::Release() {
  open_ = false;
  modeSet_ = false;
  cooperative_ = false;
}

PlatformResult WebDisplayDevice::Present() {
  // Converts the whole screen on every call, 800 × 600 = 480000 lookups.
  for (uint32_t i = 0; i < kPixels; ++i) rgba_[i] = toRgba_[pixels_[i]];
  // The canvas result is dropped: Present reports kOk and counts the frame even when no context
  // was kept.
  static_cast<void>(zelvo_canvas_put(rgba_, static_cast<int>(kDisplayModeWidth), static_cast<int>(kDisplayModeHeight)));
  ++framesShown_;
  return kOk;
}

PlatformResult WebDisplaySystem::DirectDrawCreate(DisplayDevice** device) {
  if (device == nullptr) return kGenericFailure;
  *device = nullptr;
  // One device per system: a second DirectDrawCreate while the first is open fails.
  if (device_.InUse()) return kGenericFailure;
  device_.Open();
  *device = &device_;
  return kOk;
}

}  // namespace zelvo
