// The screen on SDL2. Where the full-screen window is 800 x 600 in RGB565 already, the back buffer's
// lock hands out the window's own pixels and a flip shows them: no copy, no scaling. Where a graphics
// card draws SDL's renderer, the 800 x 600 RGB565 screen is a picture in memory that a flip uploads to a
// texture, drawn scaled to fit the window with its aspect ratio kept (black around it) and presented in
// step with the display. Where the renderer would draw on the processor (no graphics card: Mesa's
// software OpenGL, or SDL's software renderer), a flip draws the picture into the window's own pixels,
// in their format and scaled to fit by our own code, which costs a fraction of that.
#pragma once

#include <cstdint>

#include <SDL.h>

#include "platform/screen.h"
#include "platform/sdl/refresh_pacer.h"
#include "platform/sdl/screen_scale.h"
#include "platform/sdl/sdl_figures.h"
#include "platform/sdl/sdl_window.h"

namespace zelvo {

class SdlScreen final : public Screen {
 public:
  explicit SdlScreen(SdlWindow& window) : window_(window) {}
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  ScreenOpen Open() override;
  LockResult Lock(ScreenLock& lock) override;
  FlipResult Flip() override;
  bool FrontLost() override;
  void RestoreFront() override;
  void Close() override;

  // Where the flips shown are counted (null: nowhere).
  void SetFigures(SdlFigures* figures) { figures_ = figures; }
  // Presents into the window as it was made instead of taking the whole screen.
  void SetWindowed(bool windowed) { windowed_ = windowed; }
  // The pacing of the flips, for the figures a run reports.
  const RefreshPacer& Pacer() const { return pacer_; }

 private:
  // The screen's mode on the window: its own pixels, else a renderer with the texture; false when
  // neither can be had.
  bool StartMode();
  // Takes the window's own pixels as the screen when they are in a format a flip can draw; false
  // (nothing changed) otherwise.
  bool StartWindowPixels();
  // True when the window is 800 x 600 in RGB565: its pixels are the screen as they are.
  bool WindowIsScreen() const;
  // Makes the renderer, in step with the display where it can be.
  void CreateRenderer();
  // Makes the texture anew (after a loss); false when the renderer gives none.
  bool RecreateTexture();
  // Sets the texture's scaling for the renderer's output size when that has changed.
  void FitScaling();
  // The window's surface, cleared to black (and the picture's place in it chosen) whenever SDL made it
  // anew; null when there is none.
  SDL_Surface* WindowSurface();
  // Shows the picture; false when it was not shown (lost tells whether the texture was lost).
  bool PresentWindowPixels();
  bool PresentTexture(bool& lost);

  SdlWindow& window_;
  uint16_t pixels_[kScreenWidth * kScreenHeight] = {};   // the screen, RGB565, black at start
  SDL_Window* sdlWindow_ = nullptr;        // the window presented into, from the open on
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int outputWidth_ = 0;    // the renderer's output size that the texture's scaling was chosen for
  int outputHeight_ = 0;
  bool windowPixels_ = false;              // the window's own pixels are the screen (no renderer)
  SDL_Surface* windowSurface_ = nullptr;   // the window surface last seen, to clear a new one once
  int surfaceWidth_ = 0;                   // its size (SDL may make a new one at the same address)
  int surfaceHeight_ = 0;
  SDL_Rect fit_{};                         // where in it the picture goes: aspect kept, black around
  bool wholeSurface_ = false;              // the next flip shows the whole surface, not only the picture
  ScreenScaler scaler_;                    // draws pixels_ into fit_ when the surface is not the screen
  bool direct_ = false;                    // the last lock handed out the window's pixels themselves
  RefreshPacer pacer_;
  SdlFigures* figures_ = nullptr;
  bool open_ = false;                      // the device was had: Close has something to give back
  bool windowed_ = false;
};

}  // namespace zelvo
