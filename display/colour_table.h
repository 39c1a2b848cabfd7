// The ColourTable: for each of the 256 FrameBuffer values the two RGB565 colours of its 2 x 2 screen
// block, upper line over lower line, each standing twice in a 32-bit word so that one store fills two
// screen pixels. Values 0-127 are full over half brightness, 128-255 the shadowed 7/8 over 3/8.
#pragma once

#include <cstdint>
#include <span>

namespace zelvo {

struct ColourEntry {
  uint32_t upper;   // RGB565 colour of the upper screen line, in both 16-bit halves
  uint32_t lower;   // the same for the lower screen line
};

// Zero (all black) until built.
struct ColourTable {
  ColourEntry entries[256] = {};
};

inline constexpr uint8_t kFullBrightness = 128;     // converts the six-bit palette exactly
inline constexpr uint8_t kHalfBrightness = 64;
inline constexpr uint8_t kShadowUpper = 112;        // seven eighths
inline constexpr uint8_t kShadowLower = 48;         // three eighths

// Scales six-bit red, green and blue by factor / 256 (green by factor / 128, it has 6 bits) and
// returns the RGB565 colour in both halves of the word. Each field keeps only its low bits.
uint32_t PackColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t factor);

// Fills all 256 entries from palette entries 0-127 (768 bytes of red, green, blue; 128-255 unread).
void BuildColourTable(ColourTable& table, std::span<const uint8_t, 768> palette);

// Sets every entry, both words, to 0 (black).
void ClearColourTable(ColourTable& table);

}  // namespace zelvo
