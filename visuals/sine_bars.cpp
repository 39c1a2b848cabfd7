// The sine-wave bars: the table of bar lengths and the per-column walk of the two phases.
#include "visuals/sine_bars.h"

#include <cstring>

namespace zelvo {

const std::array<uint8_t, 256> SineTable = {
    40, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
    54, 55, 56, 57, 58, 59, 60, 61, 61, 62, 63, 64, 65, 65, 66, 67,
    68, 68, 69, 70, 70, 71, 71, 72, 73, 73, 74, 74, 74, 75, 75, 76,
    76, 77, 77, 77, 78, 78, 78, 78, 79, 79, 79, 79, 79, 79, 79, 79,
    79, 79, 79, 79, 79, 79, 79, 79, 79, 79, 78, 78, 78, 78, 77, 77,
    77, 76, 76, 75, 75, 74, 74, 73, 73, 72, 72, 71, 71, 70, 69, 69,
    68, 67, 67, 66, 65, 64, 64, 63, 62, 61, 60, 60, 59, 58, 57, 56,
    55, 54, 53, 53, 51, 51, 50, 48, 48, 46, 46, 45, 44, 43, 42, 41,
    40, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,
    26, 25, 24, 23, 22, 21, 21, 19, 19, 18, 17, 16, 15, 15, 14, 13,
    12, 12, 11, 10, 10,  9,  9,  8,  7,  7,  6,  6,  6,  5,  5,  4,
     4,  3,  3,  3,  2,  2,  2,  2,  1,  1,  1,  1,  1,  1,  1,  1,
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,
     3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9, 10, 11, 11,
    12, 13, 13, 14, 15, 16, 16, 17, 18, 19, 20, 20, 21, 22, 23, 24,
    25, 26, 27, 27, 29, 29, 30, 32, 32, 34, 34, 35, 36, 37, 38, 39,
};

void DrawSineBars(SineBars& bars, FrameBuffer& frame) {
  // First every column's length, in the order the phases advance; then the bars row by row, so that
  // the writes run along memory instead of stepping 400 bytes from pixel to pixel.
  uint8_t lengths[kFrameWidth];
  uint32_t longest = 0;
  for (int x = 0; x < kFrameWidth; ++x) {
    const uint32_t a = SineTable[bars.phase1 >> 24];
    const uint32_t b = SineTable[bars.phase2 >> 24];
    const uint32_t n = (a + b) / 2;   // 1 to 79: the tip ends on row 180 at the lowest
    lengths[x] = static_cast<uint8_t>(n);
    longest = n > longest ? n : longest;

    // Both phases take the same drift, read before it grows.
    const uint32_t t = bars.drift >> 24;
    bars.phase1 = bars.phase1 + bars.step1 + t;
    bars.phase2 = bars.phase2 - bars.step2 + t;
    bars.drift += kSineDriftStep;
  }
  // Row 100 + d of column x: body while d < n, tip for the two rows after, untouched below. Written with
  // byte masks and no branch, so that the compiler can do many columns at once.
  for (uint32_t d = 0; d < longest + 2; ++d) {
    uint8_t* row = &frame.pixels[PixelOffset(kBarTopRow + static_cast<int>(d), 0)];
#if defined(__wasm_simd128__)
    // The browser's compiler widens the loop below to 32-bit lanes; written for 16 bytes at a time it is
    // seven times faster there. The same masks: d < n is n > d, and 0 <= d - n < 2 is (d - n) mod 256 < 2.
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    static_assert(kFrameWidth % 16 == 0);
    const Bytes16 depth = Bytes16{} + static_cast<uint8_t>(d);
    for (int x = 0; x < kFrameWidth; x += 16) {
      Bytes16 n;
      Bytes16 pixels;
      std::memcpy(&n, lengths + x, sizeof n);
      std::memcpy(&pixels, row + x, sizeof pixels);
      const auto body = static_cast<Bytes16>(n > depth);
      const auto tip = static_cast<Bytes16>(static_cast<Bytes16>(depth - n) < 2);
      pixels = (pixels & ~(body | tip)) | (body & kBarBodyColour) | (tip & kBarTipColour);
      std::memcpy(row + x, &pixels, sizeof pixels);
    }
#else
    for (int x = 0; x < kFrameWidth; ++x) {
      const auto since = static_cast<int8_t>(d - lengths[x]);   // -79 to 80: rows below the bar's end
      const uint8_t body = since < 0 ? 0xFF : 0x00;
      const uint8_t tip = since >= 0 && since < 2 ? 0xFF : 0x00;
      row[x] = static_cast<uint8_t>((row[x] & ~(body | tip)) | (body & kBarBodyColour) | (tip & kBarTipColour));
    }
#endif
  }
}

}  // namespace zelvo
