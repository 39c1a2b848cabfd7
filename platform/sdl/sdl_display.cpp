// The display on SDL2: the window's own pixels where they are the screen's format and size, else a
// screen in memory, uploaded, scaled to fit and presented once per flip.
#include "platform/sdl/sdl_display.h"

#include <thread>

namespace zelvo {

namespace {

constexpr int kAssumedRefreshHz = 60;   // when SDL does not know the display's rate
constexpr int kPitchBytes = static_cast<int>(kDisplayModeWidth) * 2;   // 1600: RGB565 lines, no padding

}  // namespace

void FlipPacer::Start(int refreshHz, bool paceNow) {
  const int hz = refreshHz > 0 ? refreshHz : kAssumedRefreshHz;
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
  started_ = false;
  pacing_ = paceNow;
  next_ = {};
  counted_ = 0;
  spacing_ = {};
}

bool FlipPacer::AfterPresent() {
  const Clock::time_point now = Clock::now();
  if (pacing_) {
    if (now < next_) {
      std::this_thread::sleep_until(next_);
      next_ += period_;
    } else if (now - next_ < period_) {
      next_ += period_;   // a little late: keep the beat
    } else {
      next_ = now + period_;   // a long stall (no focus, a slow frame): start a new beat
    }
    return false;
  }
  const Clock::duration spacing = now - last_;
  last_ = now;
  if (!started_ || spacing > 4 * period_) {
    started_ = true;   // not back to back (the first flip, or the loop did not present meanwhile)
    return false;
  }
  spacing_ += spacing;
  if (++counted_ < kWindow) {
    return false;
  }
  // Vsync honoured gives the refresh period to well within 1 % (59.94 Hz shown as 60 is 0.1 % off);
  // SDL's stand-in for a missing vsync counts whole milliseconds (16 ms for 60 Hz, 4 % fast).
  const bool tooFast = spacing_ * 50 < period_ * kWindow * 49;   // mean spacing < 98 % of the period
  counted_ = 0;
  spacing_ = {};
  if (tooFast) {
    pacing_ = true;
    next_ = now + period_;
  }
  return tooFast;
}

PlatformResult SdlDisplaySurface::Lock(SurfaceDesc& desc, uint32_t /*flags*/) {
  if (!inUse_ || primary_) {
    return kGenericFailure;   // only the back buffer is drawn into
  }
  // The back buffer is the window's own pixels or a picture in this process's memory: never lost.
  device_->LockScreen(desc);
  return kOk;
}

PlatformResult SdlDisplaySurface::Unlock(void* /*lpSurface*/) {
  return inUse_ && !primary_ ? kOk : kGenericFailure;
}

PlatformResult SdlDisplaySurface::Flip(DisplaySurface* target, uint32_t /*flags*/) {
  if (!inUse_ || !primary_ || (target != nullptr && target != &device_->BackBuffer())) {
    return kGenericFailure;
  }
  return device_->Present();
}

PlatformResult SdlDisplaySurface::IsLost() {
  if (!inUse_) {
    return kGenericFailure;
  }
  return primary_ && device_->TextureLost() ? kSurfaceLost : kOk;
}

PlatformResult SdlDisplaySurface::Restore() {
  if (!inUse_) {
    return kGenericFailure;
  }
  if (!primary_ || !device_->TextureLost()) {
    return kOk;
  }
  return device_->RecreateTexture() ? kOk : kGenericFailure;
}

PlatformResult SdlDisplaySurface::GetAttachedSurface(uint32_t caps, DisplaySurface** attached) {
  if (attached == nullptr) {
    return kGenericFailure;
  }
  *attached = nullptr;
  if (!inUse_ || !primary_ || caps != kDdscapsBackBuffer || device_->BackBuffer().InUse()) {
    return kGenericFailure;
  }
  SdlDisplaySurface& back = device_->BackBuffer();
  back.Open(*device_, false);
  *attached = &back;
  return kOk;
}

void SdlDisplaySurface::Release() {
  inUse_ = false;
}

PlatformResult SdlDisplayDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  if (!open_ || window == nullptr || (flags & kDdsclFullscreen) == 0) {
    return kGenericFailure;
  }
  window_ = static_cast<SDL_Window*>(window);
  if (windowed_) {
    return kOk;   // the windowed intro keeps its window; the picture is scaled into it
  }
  // Full screen on the desktop as it is: the picture is scaled, the user's display mode stays.
  return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? kOk : kGenericFailure;
}

PlatformResult SdlDisplayDevice::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  if (!open_ || window_ == nullptr || renderer_ != nullptr || windowPixels_ || width != kDisplayModeWidth ||
      height != kDisplayModeHeight || bitsPerPixel != kDisplayModeBitsPerPixel) {
    return kGenericFailure;
  }
  SDL_DisplayMode mode{};
  int refresh = 0;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0) {
    refresh = mode.refresh_rate;
  }
  if (refresh == 0 && SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0) {
    refresh = mode.refresh_rate;
  }
  if (!windowed_ && StartWindowPixels()) {
    pacer_.Start(refresh, true);   // nothing here waits for the display: the clock paces from the start
    return kOk;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }
  if (renderer_ == nullptr) {
    return kGenericFailure;
  }
  // 800 x 600 scaled to fit with its aspect ratio kept; the rest of the window stays black.
  if (SDL_RenderSetLogicalSize(renderer_, static_cast<int>(width), static_cast<int>(height)) != 0 ||
      !RecreateTexture()) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return kGenericFailure;
  }
  pacer_.Start(refresh, false);
  return kOk;
}

bool SdlDisplayDevice::StartWindowPixels() {
  // Only where the window is the screen's 800 x 600 in RGB565 already: then its pixels take the blit
  // straight, and showing them is one copy to the display (a shared-memory put on X11), with no
  // upload, no scaling and no renderer. Xvfb at 800 x 600 x 16 is such a screen; a desktop of another
  // size or depth takes the renderer, which scales on the graphics card.
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != static_cast<int>(kDisplayModeWidth) || h != static_cast<int>(kDisplayModeHeight) ||
      SDL_GetWindowPixelFormat(window_) != SDL_PIXELFORMAT_RGB565) {
    return false;
  }
  // The window's pixels in the display's own memory, not a texture that SDL would draw with OpenGL.
  (void)SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  own_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_, w, h, 16, kPitchBytes, SDL_PIXELFORMAT_RGB565);
  if (own_ == nullptr) {
    return false;
  }
  if (SDL_GetWindowSurface(window_) == nullptr) {
    SDL_FreeSurface(own_);
    own_ = nullptr;
    return false;
  }
  windowPixels_ = true;
  return true;
}

SDL_Surface* SdlDisplayDevice::WindowSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface != nullptr && surface != windowSurface_) {
    // A new surface (the first, or after the window's size changed): black, as a screen starts.
    windowSurface_ = surface;
    (void)SDL_FillRect(surface, nullptr, 0);
  }
  return surface;
}

void SdlDisplayDevice::LockScreen(SurfaceDesc& desc) {
  direct_ = false;
  if (windowPixels_) {
    SDL_Surface* surface = WindowSurface();
    if (surface != nullptr && surface->w == static_cast<int>(kDisplayModeWidth) &&
        surface->h == static_cast<int>(kDisplayModeHeight) && surface->format->format == SDL_PIXELFORMAT_RGB565 &&
        !SDL_MUSTLOCK(surface)) {
      direct_ = true;
      desc.lPitch = surface->pitch;
      desc.lpSurface = surface->pixels;
      return;
    }
  }
  desc.lPitch = kPitchBytes;
  desc.lpSurface = pixels_;
}

bool SdlDisplayDevice::RecreateTexture() {
  if (renderer_ == nullptr) {
    return false;
  }
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                               static_cast<int>(kDisplayModeWidth), static_cast<int>(kDisplayModeHeight));
  if (texture_ == nullptr) {
    return false;
  }
  outputWidth_ = 0;   // the next present sets the texture's scaling for the output it finds
  outputHeight_ = 0;
  return true;
}

void SdlDisplayDevice::FitScaling() {
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || (w == outputWidth_ && h == outputHeight_)) {
    return;
  }
  outputWidth_ = w;
  outputHeight_ = h;
  // Whole multiples keep every screen line sharp (nearest); other sizes blend, or the 2 x 2 scan lines
  // would come out uneven.
  SDL_ScaleMode scale = SDL_ScaleModeLinear;
  const int factor = w * 600 < h * 800 ? w / 800 : h / 600;
  if (factor >= 1 && (w == factor * 800 || h == factor * 600)) {
    scale = SDL_ScaleModeNearest;
  }
  (void)SDL_SetTextureScaleMode(texture_, scale);
}

PlatformResult SdlDisplayDevice::Present() {
  const PlatformResult shown = windowPixels_ ? PresentWindowPixels() : PresentTexture();
  if (shown != kOk) {
    return shown;
  }
  if (figures_ != nullptr) {
    figures_->flips.fetch_add(1, std::memory_order_relaxed);
  }
  if (pacer_.AfterPresent() && renderer_ != nullptr) {
    (void)SDL_RenderSetVSync(renderer_, 0);   // the clock paces from here; SDL's stand-in would add to it
  }
  return kOk;
}

PlatformResult SdlDisplayDevice::PresentWindowPixels() {
  if (!direct_) {
    // The window is no longer the screen's size or format (its display changed under it): the picture
    // in memory is scaled into it, aspect kept, black around.
    SDL_Surface* surface = WindowSurface();
    if (surface == nullptr) {
      return kGenericFailure;   // not shown; the next frame tries again
    }
    SDL_Rect fit{0, 0, surface->w, surface->h};
    if (surface->w * static_cast<int>(kDisplayModeHeight) > surface->h * static_cast<int>(kDisplayModeWidth)) {
      fit.w = surface->h * static_cast<int>(kDisplayModeWidth) / static_cast<int>(kDisplayModeHeight);
      fit.x = (surface->w - fit.w) / 2;
    } else {
      fit.h = surface->w * static_cast<int>(kDisplayModeHeight) / static_cast<int>(kDisplayModeWidth);
      fit.y = (surface->h - fit.h) / 2;
    }
    (void)SDL_FillRect(surface, nullptr, 0);
    (void)SDL_BlitScaled(own_, nullptr, surface, &fit);
  }
  return SDL_UpdateWindowSurface(window_) == 0 ? kOk : kGenericFailure;
}

PlatformResult SdlDisplayDevice::PresentTexture() {
  if (texture_ == nullptr) {
    return kSurfaceLost;
  }
  if (SDL_UpdateTexture(texture_, nullptr, pixels_, kPitchBytes) != 0) {
    // The renderer lost its textures (a device reset): the frame is dropped, Restore makes a new one.
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    return kSurfaceLost;
  }
  FitScaling();   // the windowed intro's window may have been resized
  (void)SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  (void)SDL_RenderClear(renderer_);
  (void)SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  return kOk;
}

PlatformResult SdlDisplayDevice::CreateSurface(SurfaceDesc& desc, DisplaySurface** surface) {
  if (surface == nullptr) {
    return kGenericFailure;
  }
  *surface = nullptr;
  const uint32_t chain = kDdscapsPrimarySurface | kDdscapsFlip | kDdscapsComplex;
  if (!open_ || (texture_ == nullptr && !windowPixels_) || primary_.InUse() || desc.dwSize != kSurfaceDescBytes ||
      (desc.ddsCaps & chain) != chain || (desc.dwFlags & kDdsdBackBufferCount) == 0 ||
      desc.dwBackBufferCount != 1) {
    return kGenericFailure;
  }
  primary_.Open(*this, true);
  *surface = &primary_;
  return kOk;
}

void SdlDisplayDevice::Release() {
  if (!open_) {
    return;
  }
  primary_.Release();
  back_.Release();
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (own_ != nullptr) {
    SDL_FreeSurface(own_);
    own_ = nullptr;
  }
  windowPixels_ = false;   // the window's surface goes with the window
  windowSurface_ = nullptr;
  direct_ = false;
  window_ = nullptr;
  open_ = false;
}

PlatformResult SdlDisplaySystem::DirectDrawCreate(DisplayDevice** device) {
  if (device == nullptr) {
    return kGenericFailure;
  }
  *device = nullptr;
  // The window system starts the video subsystem with the window; no video, no display.
  if (device_.InUse() || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    return kGenericFailure;
  }
  device_.Open(figures_, windowed_);
  *device = &device_;
  return kOk;
}

}  // namespace zelvo
