// The 800 x 600 RGB565 screen drawn into a window's own pixels of another size or format, for desktops
// where nothing faster scales it (no graphics card: SDL's renderer would run OpenGL on the processor).
// Every pixel drawn is the nearest screen pixel, widened to 8 bits a channel as WidenRgb565 does.
#pragma once

#include <cstdint>
#include <vector>

namespace zelvo {

// The window pixel layouts drawn into: little-endian words, the unused top byte of a 32-bit pixel is 0xFF.
enum class SurfaceFormat {
  kRgb565,     // the screen's own
  kXrgb8888,   // red in bits 16-23, blue in bits 0-7 (X11's 24-bit visuals)
  kXbgr8888,   // blue in bits 16-23, red in bits 0-7
};

class ScreenScaler {
 public:
  ScreenScaler();

  // Sets the size drawn: width x height pixels (each at least 1), the screen stretched to cover them.
  void Fit(int width, int height);
  // Draws the 800 x 600 screen (lines 800 pixels apart) into the area whose first pixel is at
  // firstPixel, lines pitch bytes apart, with the size given to Fit. Touches nothing outside it.
  void Draw(const uint16_t* screen, SurfaceFormat format, uint8_t* firstPixel, int32_t pitch);

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  // One screen line (800 pixels) in a 32-bit layout, written at out.
  void WidenLine(const uint16_t* source, SurfaceFormat format, uint8_t* out);

  int width_ = 0;
  int height_ = 0;
  std::vector<uint16_t> columns_;   // the screen column each drawn column takes
  std::vector<uint16_t> lines_;     // the screen line each drawn line takes
  uint32_t line_[800] = {};         // the current screen line, widened
  // An RGB565 pixel's 32-bit form is the OR of one word for its high byte and one for its low byte:
  // red and green's top bits come from the high byte, blue and green's low bits from the low byte.
  uint32_t highXrgb_[256] = {};
  uint32_t lowXrgb_[256] = {};
  uint32_t highXbgr_[256] = {};
  uint32_t lowXbgr_[256] = {};
};

}  // namespace zelvo
