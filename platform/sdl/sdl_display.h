// The display on SDL2. Where the full-screen window is 800 x 600 in RGB565 already, the back buffer's
// lock hands out the window's own pixels and a flip shows them: no copy, no scaling. Elsewhere the
// 800 x 600 RGB565 screen is a picture in memory that a flip uploads to a texture, drawn scaled to fit
// the window with its aspect ratio kept (black around it) and presented in step with the display.
#pragma once

#include <chrono>
#include <cstdint>

#include <SDL.h>

#include "platform/display_surface.h"
#include "platform/sdl/sdl_figures.h"

namespace zelvo {

class SdlDisplayDevice;

// Keeps flips at the display's refresh rate where the renderer's vsync does not (some drivers, Xvfb,
// SDL's own stand-in that counts whole milliseconds): it watches the spacing of flips, and once 30
// back-to-back flips came faster than the refresh it turns vsync off and paces by the clock alone.
class FlipPacer {
 public:
  // refreshHz of 0 (unknown) counts as 60. paceNow: pace by the clock from the first flip (nothing
  // else waits for the display).
  void Start(int refreshHz, bool paceNow);
  // After each present: records its spacing and, while pacing, sleeps until the next refresh is due.
  // Returns true the moment pacing was turned on (the caller turns vsync off).
  bool AfterPresent();
  bool Pacing() const { return pacing_; }
  double PeriodMs() const { return std::chrono::duration<double, std::milli>(period_).count(); }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kWindow = 30;   // flips per look at the spacing

  Clock::duration period_{};
  Clock::time_point last_{};
  Clock::time_point next_{};
  Clock::duration spacing_{};   // summed over the flips of this window
  int counted_ = 0;
  bool started_ = false;
  bool pacing_ = false;
};

// The primary surface or its back buffer; both belong to the device.
class SdlDisplaySurface final : public DisplaySurface {
 public:
  PlatformResult Lock(SurfaceDesc& desc, uint32_t flags) override;
  PlatformResult Unlock(void* lpSurface) override;
  PlatformResult Flip(DisplaySurface* target, uint32_t flags) override;
  PlatformResult IsLost() override;
  PlatformResult Restore() override;
  PlatformResult GetAttachedSurface(uint32_t caps, DisplaySurface** attached) override;
  void Release() override;

  void Open(SdlDisplayDevice& device, bool primary) {
    device_ = &device;
    primary_ = primary;
    inUse_ = true;
  }
  bool InUse() const { return inUse_; }

 private:
  SdlDisplayDevice* device_ = nullptr;
  bool primary_ = false;
  bool inUse_ = false;
};

class SdlDisplayDevice final : public DisplayDevice {
 public:
  PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t flags) override;
  PlatformResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
  PlatformResult CreateSurface(SurfaceDesc& desc, DisplaySurface** surface) override;
  void Release() override;

  // windowed: the window stays as it is (no full screen), the picture scaled into it.
  void Open(SdlFigures* figures, bool windowed) {
    open_ = true;
    figures_ = figures;
    windowed_ = windowed;
  }
  bool InUse() const { return open_; }

  // For the surfaces. LockScreen fills in the first pixel and the pitch of the screen to draw into.
  void LockScreen(SurfaceDesc& desc);
  PlatformResult Present();
  bool TextureLost() const { return !windowPixels_ && texture_ == nullptr; }
  bool RecreateTexture();
  SdlDisplaySurface& BackBuffer() { return back_; }
  const FlipPacer& Pacer() const { return pacer_; }

 private:
  // Sets the texture's scaling for the renderer's output size when that has changed.
  void FitScaling();
  // Takes the window's own pixels as the screen when the window is 800 x 600 in RGB565; false (nothing
  // changed) otherwise.
  bool StartWindowPixels();
  // The window's surface, cleared to black whenever SDL made it anew; null when there is none.
  SDL_Surface* WindowSurface();
  PlatformResult PresentWindowPixels();
  PlatformResult PresentTexture();

  uint16_t pixels_[kDisplayModeWidth * kDisplayModeHeight] = {};   // the screen, RGB565, black at start
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int outputWidth_ = 0;    // the renderer's output size that the texture's scaling was chosen for
  int outputHeight_ = 0;
  bool windowPixels_ = false;            // the window's own pixels are the screen (no renderer)
  SDL_Surface* own_ = nullptr;           // pixels_ as a surface, scaled into the window if it changes size
  SDL_Surface* windowSurface_ = nullptr; // the window surface last seen, to clear a new one once
  bool direct_ = false;                  // the last lock handed out the window's pixels themselves
  SdlDisplaySurface primary_;
  SdlDisplaySurface back_;
  FlipPacer pacer_;
  SdlFigures* figures_ = nullptr;
  bool open_ = false;
  bool windowed_ = false;
};

// DirectDrawCreate on SDL: the display of SDL's video subsystem (started by the window system).
class SdlDisplaySystem final : public DisplaySystem {
 public:
  PlatformResult DirectDrawCreate(DisplayDevice** device) override;
  // The frame pacing of the device, for the figures a run reports.
  const FlipPacer& Pacer() const { return device_.Pacer(); }
  // Where the device counts its flips (null: nowhere).
  void SetFigures(SdlFigures* figures) { figures_ = figures; }
  // Presents into the window as the window system made it instead of taking the whole screen.
  void SetWindowed(bool windowed) { windowed_ = windowed; }

 private:
  SdlFigures* figures_ = nullptr;
  bool windowed_ = false;
  SdlDisplayDevice device_;
};

}  // namespace zelvo
