// The screen on SDL2: the window's own pixels where they are the screen's format and size, else a
// screen in memory, uploaded, scaled to fit and presented once per flip.
#include "platform/sdl/sdl_screen.h"

namespace zelvo {

namespace {

constexpr int kPitchBytes = kScreenWidth * 2;   // 1600: RGB565 lines, no padding

}  // namespace

ScreenOpen SdlScreen::Open() {
  // The window starts SDL's video; no video, no display.
  if (open_ || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    return ScreenOpen::kNoDevice;
  }
  open_ = true;
  sdlWindow_ = window_.Handle();
  if (sdlWindow_ == nullptr) {
    return ScreenOpen::kNotExclusive;
  }
  // The windowed intro keeps its window, the picture is scaled into it. Full screen is taken on the
  // desktop as it is: the picture is scaled, the user's display mode stays.
  if (!windowed_ && SDL_SetWindowFullscreen(sdlWindow_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    return ScreenOpen::kNotExclusive;
  }
  if (!StartMode()) {
    return ScreenOpen::kNoMode;
  }
  if (texture_ == nullptr && !windowPixels_) {
    return ScreenOpen::kNoFront;
  }
  // The back buffer is the window's own pixels or the picture in this process's memory: always there.
  return ScreenOpen::kOpen;
}

bool SdlScreen::StartMode() {
  SDL_DisplayMode mode{};
  int refresh = 0;
  if (SDL_GetWindowDisplayMode(sdlWindow_, &mode) == 0) {
    refresh = mode.refresh_rate;
  }
  if (refresh == 0 && SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(sdlWindow_), &mode) == 0) {
    refresh = mode.refresh_rate;
  }
  if (!windowed_ && StartWindowPixels()) {
    pacer_.Start(refresh, true);   // nothing here waits for the display: the clock paces from the start
    return true;
  }
  renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(sdlWindow_, -1, 0);
  }
  if (renderer_ == nullptr) {
    return false;
  }
  // 800 x 600 scaled to fit with its aspect ratio kept; the rest of the window stays black.
  if (SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight) != 0 || !RecreateTexture()) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
  }
  pacer_.Start(refresh, false);
  return true;
}

bool SdlScreen::StartWindowPixels() {
  // Only where the window is the screen's 800 x 600 in RGB565 already: then its pixels take the blit
  // straight, and showing them is one copy to the display (a shared-memory put on X11), with no
  // upload, no scaling and no renderer. Xvfb at 800 x 600 x 16 is such a screen; a desktop of another
  // size or depth takes the renderer, which scales on the graphics card.
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(sdlWindow_, &w, &h);
  if (w != kScreenWidth || h != kScreenHeight || SDL_GetWindowPixelFormat(sdlWindow_) != SDL_PIXELFORMAT_RGB565) {
    return false;
  }
  // The window's pixels in the display's own memory, not a texture that SDL would draw with OpenGL.
  (void)SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  own_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_, w, h, kScreenBitsPerPixel, kPitchBytes, SDL_PIXELFORMAT_RGB565);
  if (own_ == nullptr) {
    return false;
  }
  if (SDL_GetWindowSurface(sdlWindow_) == nullptr) {
    SDL_FreeSurface(own_);
    own_ = nullptr;
    return false;
  }
  windowPixels_ = true;
  return true;
}

SDL_Surface* SdlScreen::WindowSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow_);
  if (surface != nullptr && surface != windowSurface_) {
    // A new surface (the first, or after the window's size changed): black, as a screen starts.
    windowSurface_ = surface;
    (void)SDL_FillRect(surface, nullptr, 0);
  }
  return surface;
}

LockResult SdlScreen::Lock(ScreenLock& lock) {
  if (!windowPixels_ && renderer_ == nullptr) {
    return LockResult::kFailed;   // not open
  }
  // The back buffer is the window's own pixels or a picture in this process's memory: never lost.
  direct_ = false;
  if (windowPixels_) {
    SDL_Surface* surface = WindowSurface();
    if (surface != nullptr && surface->w == kScreenWidth && surface->h == kScreenHeight &&
        surface->format->format == SDL_PIXELFORMAT_RGB565 && !SDL_MUSTLOCK(surface)) {
      direct_ = true;
      lock.pitch = surface->pitch;
      lock.pixels = static_cast<uint8_t*>(surface->pixels);
      return LockResult::kReady;
    }
  }
  lock.pitch = kPitchBytes;
  lock.pixels = reinterpret_cast<uint8_t*>(pixels_);
  return LockResult::kReady;
}

void SdlScreen::Unlock() {}

bool SdlScreen::RestoreBackBuffer() {
  return true;   // never lost
}

bool SdlScreen::FrontLost() {
  return renderer_ != nullptr && texture_ == nullptr;
}

void SdlScreen::RestoreFront() {
  if (FrontLost()) {
    (void)RecreateTexture();
  }
}

bool SdlScreen::RecreateTexture() {
  if (renderer_ == nullptr) {
    return false;
  }
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                               kScreenHeight);
  if (texture_ == nullptr) {
    return false;
  }
  outputWidth_ = 0;   // the next present sets the texture's scaling for the output it finds
  outputHeight_ = 0;
  return true;
}

void SdlScreen::FitScaling() {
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
  const int factor = w * kScreenHeight < h * kScreenWidth ? w / kScreenWidth : h / kScreenHeight;
  if (factor >= 1 && (w == factor * kScreenWidth || h == factor * kScreenHeight)) {
    scale = SDL_ScaleModeNearest;
  }
  (void)SDL_SetTextureScaleMode(texture_, scale);
}

FlipResult SdlScreen::Flip() {
  bool lost = false;
  bool shown = false;
  if (windowPixels_) {
    shown = PresentWindowPixels();
  } else if (renderer_ != nullptr) {
    shown = PresentTexture(lost);
  }
  if (!shown) {
    return lost ? FlipResult::kLost : FlipResult::kDone;   // not shown; the next frame tries again
  }
  if (figures_ != nullptr) {
    figures_->flips.fetch_add(1, std::memory_order_relaxed);
  }
  if (pacer_.AfterPresent() && renderer_ != nullptr) {
    (void)SDL_RenderSetVSync(renderer_, 0);   // the clock paces from here; SDL's stand-in would add to it
  }
  return FlipResult::kDone;
}

bool SdlScreen::PresentWindowPixels() {
  if (!direct_) {
    // The window is no longer the screen's size or format (its display changed under it): the picture
    // in memory is scaled into it, aspect kept, black around.
    SDL_Surface* surface = WindowSurface();
    if (surface == nullptr) {
      return false;
    }
    SDL_Rect fit{0, 0, surface->w, surface->h};
    if (surface->w * kScreenHeight > surface->h * kScreenWidth) {
      fit.w = surface->h * kScreenWidth / kScreenHeight;
      fit.x = (surface->w - fit.w) / 2;
    } else {
      fit.h = surface->w * kScreenHeight / kScreenWidth;
      fit.y = (surface->h - fit.h) / 2;
    }
    (void)SDL_FillRect(surface, nullptr, 0);
    (void)SDL_BlitScaled(own_, nullptr, surface, &fit);
  }
  return SDL_UpdateWindowSurface(sdlWindow_) == 0;
}

bool SdlScreen::PresentTexture(bool& lost) {
  if (texture_ == nullptr || SDL_UpdateTexture(texture_, nullptr, pixels_, kPitchBytes) != 0) {
    // The renderer lost its textures (a device reset): the frame is dropped, RestoreFront makes a new one.
    if (texture_ != nullptr) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
    lost = true;
    return false;
  }
  FitScaling();   // the windowed intro's window may have been resized
  (void)SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  (void)SDL_RenderClear(renderer_);
  (void)SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlScreen::Close() {
  if (!open_) {
    return;
  }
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
  sdlWindow_ = nullptr;
  open_ = false;
}

}  // namespace zelvo
