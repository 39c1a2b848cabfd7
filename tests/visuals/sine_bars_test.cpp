// The sine-wave bars: the first frame's lengths and phases, the rows they may touch, and the swing of
// the wave over many frames.
#include "visuals/sine_bars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zelvo {
namespace {

constexpr uint8_t kSentinel = 0x5A;

// The bar length in a column, read back from the frame: zeros from row 100, then two tip pixels.
int BarLength(const FrameBuffer& frame, int column) {
  int n = 0;
  while (frame.pixels[PixelOffset(100 + n, column)] == 0) ++n;
  return n;
}

TEST(SineBars, FirstFrameStartsNearlyFlatFromPhasesZero) {
  auto frame = std::make_unique<FrameBuffer>();
  std::fill(std::begin(frame->pixels), std::end(frame->pixels), kSentinel);
  SineBars bars;
  DrawSineBars(bars, *frame);

  // Column 0: body rows 100-139, tip rows 140 and 141. Columns 1-11: 39 (phase2 has already wrapped to
  // 0xFF5D4A2E, table index 255, in column 1).
  EXPECT_EQ(BarLength(*frame, 0), 40);
  EXPECT_EQ(frame->pixels[PixelOffset(140, 0)], 64);
  EXPECT_EQ(frame->pixels[PixelOffset(141, 0)], 64);
  EXPECT_EQ(frame->pixels[PixelOffset(142, 0)], kSentinel);
  for (int column = 1; column <= 11; ++column) EXPECT_EQ(BarLength(*frame, column), 39) << column;
  for (int column = 0; column < kFrameWidth; ++column) {
    const int n = BarLength(*frame, column);
    EXPECT_TRUE(n >= 38 && n <= 41) << column << ": " << n;
  }
  EXPECT_EQ(bars.phase1, 0xFD57562Cu);
  EXPECT_EQ(bars.phase2, 0x01C3F4ECu);
  EXPECT_EQ(bars.drift, 0x11BA8CC0u);
  EXPECT_EQ(bars.step1, 0x00A22362u);
  EXPECT_EQ(bars.step2, 0x00A2B5D2u);
}

TEST(SineBars, TouchOnlyRows100To180AndSwingThroughTheWholeRange) {
  auto frame = std::make_unique<FrameBuffer>();
  SineBars bars;
  int shortest = 99;
  int longest = 0;
  for (int f = 0; f < 600; ++f) {
    std::fill(std::begin(frame->pixels), std::end(frame->pixels), kSentinel);
    DrawSineBars(bars, *frame);
    for (int column = 0; column < kFrameWidth; ++column) {
      const int n = BarLength(*frame, column);
      ASSERT_TRUE(n >= 1 && n <= 79) << "frame " << f << " column " << column;
      ASSERT_EQ(frame->pixels[PixelOffset(100 + n, column)], 64);
      ASSERT_EQ(frame->pixels[PixelOffset(101 + n, column)], 64);
      for (int row = 102 + n; row < kFrameHeight; ++row) ASSERT_EQ(frame->pixels[PixelOffset(row, column)], kSentinel);
      shortest = std::min(shortest, n);
      longest = std::max(longest, n);
    }
    for (size_t i = 0; i < PixelOffset(100, 0); ++i) ASSERT_EQ(frame->pixels[i], kSentinel) << "frame " << f;
  }
  // A bar of 1 has its tip on rows 101-102, a bar of 79 on rows 179-180.
  EXPECT_EQ(shortest, 1);
  EXPECT_EQ(longest, 79);
}

// The table is data typed in by hand; a slipped digit shows as a jump away from the sine it follows.
// (Its own rounding strays up to 1.14 from the sine, at entries 121 and 249.)
TEST(SineTable, StaysCloseToTheSineItWasMadeFrom) {
  for (int i = 0; i < 256; ++i) {
    const double ideal = 40.0 + 39.0 * std::sin(2.0 * 3.14159265358979323846 * (i - 0.5) / 256.0);
    EXPECT_LE(std::abs(SineTable[static_cast<size_t>(i)] - ideal), 1.25) << i;
    EXPECT_TRUE(SineTable[static_cast<size_t>(i)] >= 1 && SineTable[static_cast<size_t>(i)] <= 79) << i;
  }
}

}  // namespace
}  // namespace zelvo
