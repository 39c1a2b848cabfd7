// The screen in a web page: the 800 x 600 RGB565 back buffer is memory handed out by the lock; the page's
// canvas (id "screen") shows the picture. The composed frame and its colour table are shown by
// ShowIndexedFrame: where a GPU draws the page's WebGL it blows the frame up and colours it as BlitFrame
// does; else (no WebGL, WebGL drawn in software, a lost context) the rows that changed are widened to RGBA
// for a 2D context. A frame like the one before draws nothing. The page's style scales the canvas to fill
// the window with its aspect kept. The page's animation frames set the pace. The page's memory is never
// taken away: nothing is ever lost.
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
  // The 2D canvas: puts the back buffer on it whole and counts the frame. With WebGL nothing.
  FlipResult Flip() override;
  void Close() override;
  // Shows the frame and counts it (false when not open): the rows from the first to the last that changed
  // since the frame before, all of them after a new colour table on the 2D canvas, nothing when none did.
  bool ShowIndexedFrame(const FrameBuffer& frame, const ColourTable& colours) override;

  // Frames shown since the page was loaded (those like the one before included).
  uint32_t FramesShown() const { return framesShown_; }

 private:
  static constexpr uint32_t kPixels = kScreenWidth * kScreenHeight;

  // Puts a WebGL or (without allowGl, or where WebGL fails or is drawn in software) a 2D context on the
  // page's canvas; false
  // without a canvas.
  bool OpenCanvas(bool allowGl);
  // The 2D canvas: widens rows first to end (exclusive) of sentRows_ through sentColours_ and puts them.
  void PutRows(int first, int end);

  uint16_t pixels_[kPixels] = {};   // the back buffer, RGB565
  uint32_t rgba_[kPixels] = {};     // what the canvas gets: bytes R, G, B, A in memory order
  uint32_t toRgba_[65536] = {};     // every RGB565 colour as its RGBA word
  ColourTable sentColours_;          // the colour table of the last frame shown, once coloursSent_
  bool coloursSent_ = false;
  // The shown rows of the last frame shown (what the GPU's frame texture or the canvas holds), once
  // rowsSent_: a frame sends only the rows between the first and the last that changed (the bars, most
  // frames; the bands and the text stay as they were).
  uint8_t sentRows_[kShownRows * kFrameWidth] = {};
  bool rowsSent_ = false;
  uint32_t framesShown_ = 0;
  bool open_ = false;
  bool texture_ = false;   // WebGL: the GPU does the blit
};

}  // namespace zelvo
