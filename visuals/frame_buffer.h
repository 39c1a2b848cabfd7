// The FrameBuffer: the intro's 400 x 300 picture, one byte per pixel, rows of 400 bytes from the top.
// Values 0-127 are palette indices of the credits picture; bit 7 marks the shadowed variant of a colour.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvo {

inline constexpr int kFrameWidth = 400;    // pixels per row
inline constexpr int kFrameHeight = 300;   // rows
inline constexpr size_t kFrameBytes = size_t{kFrameWidth} * kFrameHeight;   // 120000

// Pixel (row, column) is pixels[row * 400 + column].
struct FrameBuffer {
  uint8_t pixels[kFrameBytes];
};

// The byte offset of pixel (row, column).
constexpr size_t PixelOffset(int row, int column) {
  return static_cast<size_t>(row) * kFrameWidth + static_cast<size_t>(column);
}

}  // namespace zelvo
