// The screen on SDL2: the window's own pixels where they are the screen's format and size, else a
// screen in memory, uploaded, scaled to fit and presented once per flip (by the graphics card where
// there is one, into the window's own pixels by our own code where there is none).
#include "platform/sdl/sdl_screen.h"

#include <cstring>

namespace zelvo {

namespace {

constexpr int kPitchBytes = kScreenWidth * 2;   // 1600: RGB565 lines, no padding
constexpr unsigned kGlRenderer = 0x1F01;        // GL_RENDERER, for glGetString

// The layout a flip draws into for an SDL pixel format; false for one it cannot draw.
bool DrawnFormat(Uint32 sdlFormat, SurfaceFormat& format) {
  switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB565:
      format = SurfaceFormat::kRgb565;
      return true;
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888:
      format = SurfaceFormat::kXrgb8888;
      return true;
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_ABGR8888:
      format = SurfaceFormat::kXbgr8888;
      return true;
    default:
      return false;
  }
}

// True when the renderer draws on the processor: SDL's software renderer, or OpenGL by a software
// rasterizer (Mesa's, where the machine has no graphics card). Right after the renderer is made its
// OpenGL context is the current one.
bool DrawsOnProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) {
    return false;
  }
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    return true;
  }
  if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;   // Direct3D, Metal, Vulkan: a graphics card
  }
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (name == nullptr) {
    return false;
  }
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, software) != nullptr) {
      return true;
    }
  }
  return false;
}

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
  if (!windowed_ && WindowIsScreen() && StartWindowPixels()) {
    pacer_.Start(refresh, true);   // nothing here waits for the display: the clock paces from the start
    return true;
  }
  CreateRenderer();
  if (renderer_ != nullptr && DrawsOnProcessor(renderer_)) {
    // No graphics card: drawing the picture into the window's pixels ourselves costs a fraction of
    // rasterising a textured quad in software.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (StartWindowPixels()) {
      pacer_.Start(refresh, true);
      return true;
    }
    CreateRenderer();   // the window's pixels cannot be had: the renderer after all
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

void SdlScreen::CreateRenderer() {
  renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(sdlWindow_, -1, 0);
  }
}

bool SdlScreen::WindowIsScreen() const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(sdlWindow_, &w, &h);
  return w == kScreenWidth && h == kScreenHeight && SDL_GetWindowPixelFormat(sdlWindow_) == SDL_PIXELFORMAT_RGB565;
}

bool SdlScreen::StartWindowPixels() {
  // Showing the window's pixels is one copy to the display (a shared-memory put on X11), with no upload
  // and no renderer. Where they are the screen's 800 x 600 in RGB565 the blit writes them straight;
  // elsewhere a flip draws the picture into them, in their format, scaled to fit.
  // The window's pixels in the display's own memory, not a texture that SDL would draw with OpenGL.
  (void)SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow_);
  SurfaceFormat format{};
  if (surface == nullptr || !DrawnFormat(surface->format->format, format)) {
    return false;
  }
  windowPixels_ = true;
  return true;
}

SDL_Surface* SdlScreen::WindowSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow_);
  if (surface != nullptr &&
      (surface != windowSurface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_)) {
    // A new surface (the first, or after the window's size changed): black, as a screen starts, with
    // the picture's place chosen for its size.
    windowSurface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    (void)SDL_FillRect(surface, nullptr, 0);
    wholeSurface_ = true;
    fit_ = SDL_Rect{0, 0, surface->w, surface->h};
    if (surface->w * kScreenHeight > surface->h * kScreenWidth) {
      fit_.w = surface->h * kScreenWidth / kScreenHeight;
      fit_.x = (surface->w - fit_.w) / 2;
    } else {
      fit_.h = surface->w * kScreenHeight / kScreenWidth;
      fit_.y = (surface->h - fit_.h) / 2;
    }
    if (fit_.w > 0 && fit_.h > 0) {
      scaler_.Fit(fit_.w, fit_.h);
    }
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
  SDL_Surface* surface = WindowSurface();
  if (surface == nullptr) {
    return false;
  }
  if (!direct_) {
    // The window is not the screen's size or format (or no longer is: its display changed under it):
    // the picture in memory is drawn into it, aspect kept, black around.
    SurfaceFormat format{};
    if (!DrawnFormat(surface->format->format, format) || fit_.w <= 0 || fit_.h <= 0) {
      return false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
      return false;
    }
    const int bytes = format == SurfaceFormat::kRgb565 ? 2 : 4;
    scaler_.Draw(pixels_, format,
                 static_cast<uint8_t*>(surface->pixels) + ptrdiff_t{fit_.y} * surface->pitch + fit_.x * bytes,
                 surface->pitch);
    if (SDL_MUSTLOCK(surface)) {
      SDL_UnlockSurface(surface);
    }
  }
  if (wholeSurface_ || direct_) {
    wholeSurface_ = false;
    return SDL_UpdateWindowSurface(sdlWindow_) == 0;
  }
  return SDL_UpdateWindowSurfaceRects(sdlWindow_, &fit_, 1) == 0;   // the black around it has not changed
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
  windowPixels_ = false;   // the window's surface goes with the window
  windowSurface_ = nullptr;
  surfaceWidth_ = 0;
  surfaceHeight_ = 0;
  direct_ = false;
  sdlWindow_ = nullptr;
  open_ = false;
}

}  // namespace zelvo
