// RGB565 screen colours widened to 8 bits a channel, for pictures of the screen (zelvo-frames' PNG
// files, the web page's canvas). Header only, so that a platform backend may use it without the
// display library.
#pragma once

#include <cstdint>

namespace zelvo {

struct Rgb8 {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// The 8-bit channels of an RGB565 colour (red in the top 5 bits, green in the middle 6, blue in the low
// 5; bits above 16 are ignored): each field's top bits are repeated below it, so 0 stays 0 and a full
// field becomes 255.
constexpr Rgb8 WidenRgb565(uint32_t rgb565) {
  const uint32_t r5 = (rgb565 >> 11) & 31;
  const uint32_t g6 = (rgb565 >> 5) & 63;
  const uint32_t b5 = rgb565 & 31;
  return Rgb8{static_cast<uint8_t>((r5 << 3) | (r5 >> 2)), static_cast<uint8_t>((g6 << 2) | (g6 >> 4)),
              static_cast<uint8_t>((b5 << 3) | (b5 >> 2))};
}

}  // namespace zelvo
