// The screen in a web page: the 800 x 600 RGB565 back buffer is memory handed out by the lock; a flip
// puts it on the page's canvas (id "screen"), as a WebGL texture in the same 16-bit format where the page
// has WebGL, else turned into RGBA for a 2D context. The page's style scales the canvas to fill
// the window with its aspect kept. The page's animation frames set the pace of the flips. The page's
// memory is never taken away: nothing is ever lost.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace zelvo {

class WebScreen final : public Screen {
 public:
  // kNoDevice while open already; kNoMode when the page has no canvas "screen" to draw on.
  ScreenOpen Open() override;
  // kFailed unless open.
  LockResult Lock(ScreenLock& lock) override;
  void Unlock() override;
  // Puts the back buffer on the canvas and counts the frame.
  FlipResult Flip() override;
  bool RestoreBackBuffer() override;
  bool FrontLost() override;
  void RestoreFront() override;
  void Close() override;

  // Frames put on the canvas since the page was loaded.
  uint32_t FramesShown() const { return framesShown_; }

 private:
  static constexpr uint32_t kPixels = kScreenWidth * kScreenHeight;

  // Puts a WebGL or (without allowGl, or where WebGL fails) a 2D context on the page's canvas; false
  // without a canvas.
  bool OpenCanvas(bool allowGl);

  uint16_t pixels_[kPixels] = {};   // the back buffer, RGB565
  uint32_t rgba_[kPixels] = {};     // what the canvas gets: bytes R, G, B, A in memory order
  uint32_t toRgba_[65536] = {};     // every RGB565 colour as its RGBA word
  uint32_t framesShown_ = 0;
  bool open_ = false;
  bool texture_ = false;   // WebGL: the pixels go to the canvas as they are
};

}  // namespace zelvo
