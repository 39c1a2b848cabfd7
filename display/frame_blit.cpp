// The 2 x 2 blit of the visible FrameBuffer band to the screen through the ColourTable.
#include "display/frame_blit.h"

#include <cstddef>
#include <cstring>

namespace zelvo {

void BlitFrame(const FrameBuffer& frame, const ColourTable& colours, uint8_t* firstPixel, int32_t pitch) {
  const uint8_t* source = frame.pixels + PixelOffset(kFirstShownRow, 0);
  uint8_t* upper = firstPixel + ptrdiff_t{kFirstPictureLine} * pitch;
  for (int row = 0; row < kShownRows; ++row) {
    uint8_t* lower = upper + pitch;
    // Each FrameBuffer pixel is one table lookup and two 32-bit stores of a colour that already
    // stands twice in its word: two screen pixels per store.
    for (int x = 0; x < kFrameWidth; ++x) {
      const ColourEntry& entry = colours.entries[source[x]];
      std::memcpy(upper + 4 * x, &entry.upper, 4);
      std::memcpy(lower + 4 * x, &entry.lower, 4);
    }
    source += kFrameWidth;
    upper += ptrdiff_t{2} * pitch;
  }
}

}  // namespace zelvo
