// The 2 x 2 blit: which FrameBuffer rows reach which screen lines, through which table words, on
// surfaces with a padded, an odd and a negative pitch, for single pixels and runs of equal ones; and
// what it must never touch.
#include "display/frame_blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace zelvo {
namespace {

constexpr uint8_t kUntouched = 0xA5;

// Entry v has upper 0x1000 + v and lower 0x2000 + v, each doubled, so every screen pixel tells which
// value and which line of its block it came from.
ColourTable MarkedTable() {
  ColourTable table;
  for (uint32_t v = 0; v < 256; ++v) table.entries[v] = {(0x1000 + v) * 0x10001u, (0x2000 + v) * 0x10001u};
  return table;
}

// Every pixel value once per row, shifted by the row, so rows and columns are told apart.
std::unique_ptr<FrameBuffer> PatternFrame() {
  auto frame = std::make_unique<FrameBuffer>();
  for (int row = 0; row < kFrameHeight; ++row) {
    for (int column = 0; column < kFrameWidth; ++column) {
      frame->pixels[PixelOffset(row, column)] = static_cast<uint8_t>(row * 7 + column);
    }
  }
  return frame;
}

// Runs of equal pixels, 1 to 9 long, starting anywhere: groups of four alike and groups that differ
// (bands, sprite blocks and text as the intro draws them), as well as shadowed values.
std::unique_ptr<FrameBuffer> RunsFrame() {
  auto frame = std::make_unique<FrameBuffer>();
  uint8_t value = 0;
  int left = 0;
  int length = 1;
  for (size_t i = 0; i < kFrameBytes; ++i) {
    if (left == 0) {
      value = static_cast<uint8_t>(value * 37 + 101);
      length = length % 9 + 1;
      left = length;
    }
    frame->pixels[i] = value;
    --left;
  }
  return frame;
}

uint16_t ScreenPixel(const uint8_t* line, int column) {
  uint16_t pixel;
  std::memcpy(&pixel, line + 2 * column, 2);
  return pixel;
}

struct Surface {
  std::vector<uint8_t> memory;
  uint8_t* firstPixel;   // line 0, column 0
  int32_t pitch;
  uint8_t* Line(int line) const { return firstPixel + ptrdiff_t{line} * pitch; }
};

// A surface of 600 lines of |pitch| bytes, offset bytes into its memory, filled with kUntouched.
Surface MakeSurface(int32_t pitch, size_t offset) {
  const size_t lineBytes = static_cast<size_t>(pitch < 0 ? -pitch : pitch);
  Surface surface{std::vector<uint8_t>(lineBytes * kScreenHeight + offset, kUntouched), nullptr, pitch};
  surface.firstPixel = surface.memory.data() + offset + (pitch < 0 ? lineBytes * (kScreenHeight - 1) : 0);
  return surface;
}

TEST(BlitFrame, MapsRows32To267OntoLines64To535AsTwoByTwoBlocksOnAnyPitch) {
  const std::unique_ptr<FrameBuffer> frames[] = {PatternFrame(), RunsFrame()};
  const ColourTable table = MarkedTable();
  struct PitchCase {
    int32_t pitch;
    size_t offset;   // 1 makes every 32-bit store unaligned
  };
  const PitchCase cases[] = {{1600, 0}, {1664, 0}, {2048, 1}, {1602, 1}, {-1600, 0}, {-1728, 3}};
  for (const PitchCase& c : cases) {
    for (const auto& frame : frames) {
      SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " offset " << c.offset << " frame "
                                      << (&frame == &frames[0] ? "pattern" : "runs"));
      Surface surface = MakeSurface(c.pitch, c.offset);
      BlitFrame(*frame, table, surface.firstPixel, surface.pitch);
      const size_t lineBytes = static_cast<size_t>(c.pitch < 0 ? -c.pitch : c.pitch);
      int wrong = 0;
      for (int line = 0; line < kScreenHeight; ++line) {
        const uint8_t* bytes = surface.Line(line);
        const bool picture = line >= 64 && line <= 535;
        for (int column = 0; picture && column < kScreenWidth; ++column) {
          const int row = 32 + (line - 64) / 2;
          const uint8_t v = frame->pixels[PixelOffset(row, column / 2)];
          const uint16_t expected = static_cast<uint16_t>(((line % 2 == 0) ? 0x1000 : 0x2000) + v);
          wrong += ScreenPixel(bytes, column) != expected;
        }
        // Lines outside the picture, and the bytes behind column 799, are never written.
        for (size_t b = picture ? 1600 : 0; b < lineBytes; ++b) wrong += bytes[b] != kUntouched;
      }
      EXPECT_EQ(wrong, 0);
      // Nor anything before line 0 or after line 599 of the memory block.
      for (size_t b = 0; b < c.offset; ++b) EXPECT_EQ(surface.memory[b], kUntouched);
    }
  }
}

TEST(BlitFrame, IgnoresRowsThatAreNotShown) {
  auto frame = PatternFrame();
  const ColourTable table = MarkedTable();
  Surface before = MakeSurface(1600, 0);
  BlitFrame(*frame, table, before.firstPixel, before.pitch);
  for (int row : {0, 31, 268, 299}) std::memset(&frame->pixels[PixelOffset(row, 0)], 0xEE, kFrameWidth);
  Surface after = MakeSurface(1600, 0);
  BlitFrame(*frame, table, after.firstPixel, after.pitch);
  EXPECT_EQ(before.memory, after.memory);
}

TEST(BlitFrame, ZeroTableBlacksOutThePictureWhateverTheFrameHolds) {
  const auto frame = PatternFrame();
  const ColourTable black;
  Surface surface = MakeSurface(1600, 0);
  BlitFrame(*frame, black, surface.firstPixel, surface.pitch);
  for (int line = 64; line <= 535; ++line) {
    const uint8_t* bytes = surface.Line(line);
    EXPECT_TRUE(std::all_of(bytes, bytes + 1600, [](uint8_t b) { return b == 0; })) << line;
  }
}

}  // namespace
}  // namespace zelvo
