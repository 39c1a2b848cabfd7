// The screen in a web page: the 800 x 600 RGB565 back buffer is memory handed out by the lock; a flip
// puts the picture on the page's canvas (id "screen"). Where the page has WebGL the presentation hands
// the composed frame and its colour table over instead of blitting (HandFrameToScreen) and the GPU blows
// it up and colours it as BlitFrame does; else the blit's back buffer is turned into RGBA for a 2D context. The page's style scales the canvas to fill
// the window with its aspect kept. The page's animation frames set the pace of the flips. The page's
// memory is never taken away: nothing is ever lost.
#pragma once

#include <cstdint>

#include "display/colour_table.h"
#include "display/frame_blit.h"
#include "platform/screen.h"
#include "visuals/frame_buffer.h"

namespace zelvo {

class WebScreen final : public Screen {
 public:
  // kNoDevice while open already; kNoMode when the page has no canvas "screen" to draw on.
  ScreenOpen Open() override;
  // kFailed unless open.
  LockResult Lock(ScreenLock& lock) override;
  // Puts the back buffer on the canvas and counts the frame.
  FlipResult Flip() override;
  void Close() override;

  // With WebGL: keeps the frame and the colours, to be drawn by the next flip, and returns true; the
  // back buffer is then not drawn on. False (the caller blits) without WebGL or when not open.
  bool TakeFrame(const FrameBuffer& frame, const ColourTable& colours);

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
  const FrameBuffer* frame_ = nullptr;     // handed over for the next flip (WebGL)
  const ColourTable* colours_ = nullptr;
  ColourTable sentColours_;          // what the GPU's colour table holds, once coloursSent_
  bool coloursSent_ = false;
  // What the GPU's frame texture holds, once rowsSent_: a flip sends only the rows between the first
  // and the last that changed (the bars, most frames; the bands and the text stay as they were).
  uint8_t sentRows_[kShownRows * kFrameWidth] = {};
  bool rowsSent_ = false;
  uint32_t framesShown_ = 0;
  bool open_ = false;
  bool texture_ = false;   // WebGL: the GPU does the blit
};

// Hands the composed frame to screen when it is the open web screen and draws with WebGL (see
// WebScreen::TakeFrame); false when the caller is to blit it.
bool HandFrameToScreen(const Screen& screen, const FrameBuffer& frame, const ColourTable& colours);

}  // namespace zelvo
