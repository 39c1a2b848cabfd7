// The sine-wave bars: 400 vertical bars hanging down from row 100, one per column, whose lengths are
// the mean of two sine lookups running through the table in opposite directions, each ending in a
// two-pixel tip of colour 64. Together they draw the moving wavy line between the two bands.
#pragma once

#include <array>
#include <cstdint>

#include "visuals/frame_buffer.h"

namespace zelvo {

// 256 bar lengths, each 1 to 79, close to 40 + 39 sin(2 pi (i - 1/2) / 256). This table, not the
// formula, defines the wave.
extern const std::array<uint8_t, 256> SineTable;

// The wave's state; all arithmetic wraps modulo 2^32 on purpose.
struct SineBars {
  uint32_t phase1 = 0;              // top 8 bits index the table for the first wave
  uint32_t phase2 = 0;              // top 8 bits index the table for the second wave
  uint32_t step1 = 0x00A22362;      // added to phase1 per column (about 0.633 table entries)
  uint32_t step2 = 0x00A2B5D2;      // subtracted from phase2 per column (about 0.636 entries)
  uint32_t drift = 0;               // top 8 bits are added to both phases per column
};

inline constexpr uint32_t kSineDriftStep = 0x000B58AC;   // added to drift once per column
inline constexpr int kBarTopRow = 100;                   // every bar hangs down from this row
inline constexpr uint8_t kBarBodyColour = 0;
inline constexpr uint8_t kBarTipColour = 64;

// Draws the 400 bars into rows 100-180 (nothing else) and advances the phases by one frame.
void DrawSineBars(SineBars& bars, FrameBuffer& frame);

}  // namespace zelvo
