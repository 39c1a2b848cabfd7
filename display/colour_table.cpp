// The ColourTable: six-bit palette colours scaled and packed into doubled RGB565 words.
#include "display/colour_table.h"

#include <cstring>

namespace zelvo {

uint32_t PackColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t factor) {
  // Products are at most 255 x 255 and fit 16 bits; at the factors used here (<= 128) the masks
  // never cut anything, and factor 128 halves red and blue (6 -> 5 bits) and keeps green.
  const uint32_t red5 = ((uint32_t{red} * factor) >> 8) & 0x1F;
  const uint32_t green6 = ((uint32_t{green} * factor) >> 7) & 0x3F;
  const uint32_t blue5 = ((uint32_t{blue} * factor) >> 8) & 0x1F;
  const uint32_t colour = (red5 << 11) | (green6 << 5) | blue5;
  return colour * 0x00010001u;
}

void BuildColourTable(ColourTable& table, std::span<const uint8_t, 768> palette) {
  // Only palette entries 0-127 are read; entry i + 128 is the shadowed variant of entry i.
  for (size_t i = 0; i < 128; ++i) {
    const uint8_t red = palette[3 * i];
    const uint8_t green = palette[3 * i + 1];
    const uint8_t blue = palette[3 * i + 2];
    table.entries[i] = {PackColour(red, green, blue, kFullBrightness),
                        PackColour(red, green, blue, kHalfBrightness)};
    table.entries[i + 128] = {PackColour(red, green, blue, kShadowUpper),
                              PackColour(red, green, blue, kShadowLower)};
  }
}

void ClearColourTable(ColourTable& table) {
  std::memset(table.entries, 0, sizeof table.entries);
}

}  // namespace zelvo
