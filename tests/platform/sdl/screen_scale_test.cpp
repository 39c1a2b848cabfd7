// The screen drawn into window pixels of other formats and sizes: every RGB565 colour widened as
// WidenRgb565 does in each 32-bit layout, and whole frames of the intro's 2 x 2 blit drawn at a table of
// sizes and formats, each drawn pixel the nearest screen pixel, nothing outside the area touched.
#include "platform/sdl/screen_scale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/frame_blit.h"
#include "display/rgb565.h"

namespace zelvo {
namespace {

constexpr uint8_t kUntouched = 0xA5;
constexpr size_t kGuard = 8;   // bytes left around the drawn area on every line, and lines above and below

// The pixel a surface of this layout holds for an RGB565 colour.
uint32_t Expected(SurfaceFormat format, uint16_t rgb565) {
  const Rgb8 c = WidenRgb565(rgb565);
  switch (format) {
    case SurfaceFormat::kRgb565:
      return rgb565;
    case SurfaceFormat::kXrgb8888:
      return 0xFF000000u | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
    case SurfaceFormat::kXbgr8888:
      return 0xFF000000u | uint32_t{c.blue} << 16 | uint32_t{c.green} << 8 | c.red;
  }
  return 0;
}

size_t BytesPerPixel(SurfaceFormat format) {
  return format == SurfaceFormat::kRgb565 ? 2 : 4;
}

// A destination of width x height pixels with kGuard bytes of kUntouched on every side.
struct Destination {
  Destination(SurfaceFormat f, size_t w, size_t h)
      : format(f), width(w), height(h), pitch(w * BytesPerPixel(f) + 2 * kGuard),
        memory(pitch * (h + 2), kUntouched) {}
  uint8_t* First() { return memory.data() + pitch + kGuard; }
  int32_t Pitch() const { return static_cast<int32_t>(pitch); }
  uint32_t Pixel(size_t x, size_t y) const {
    uint32_t value = 0;
    std::memcpy(&value, memory.data() + pitch * (y + 1) + kGuard + x * BytesPerPixel(format), BytesPerPixel(format));
    return value;
  }
  // The number of guard bytes that no longer hold kUntouched.
  int TouchedGuardBytes() const {
    int touched = 0;
    const size_t inner = width * BytesPerPixel(format);
    for (size_t i = 0; i < memory.size(); ++i) {
      const size_t line = i / pitch;
      const size_t column = i % pitch;
      const bool inside = line >= 1 && line <= height && column >= kGuard && column < kGuard + inner;
      touched += !inside && memory[i] != kUntouched;
    }
    return touched;
  }
  SurfaceFormat format;
  size_t width;
  size_t height;
  size_t pitch;
  std::vector<uint8_t> memory;
};

const SurfaceFormat kFormats[] = {SurfaceFormat::kRgb565, SurfaceFormat::kXrgb8888, SurfaceFormat::kXbgr8888};

TEST(ScreenScaler, WidensEveryColourExactlyInEachLayout) {
  // 480,000 pixels: every one of the 65,536 colours, at different columns on different lines.
  std::vector<uint16_t> screen(kScreenWidth * kScreenHeight);
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint16_t>(i * 7);
  ScreenScaler scaler;
  for (const SurfaceFormat format : kFormats) {
    Destination out(format, kScreenWidth, kScreenHeight);
    scaler.Fit(kScreenWidth, kScreenHeight);
    scaler.Draw(screen.data(), format, out.First(), out.Pitch());
    int wrong = 0;
    for (size_t y = 0; y < kScreenHeight; ++y) {
      for (size_t x = 0; x < kScreenWidth; ++x) {
        wrong += out.Pixel(x, y) != Expected(format, screen[y * kScreenWidth + x]);
      }
    }
    EXPECT_EQ(wrong, 0) << "format " << static_cast<int>(format);
    EXPECT_EQ(out.TouchedGuardBytes(), 0) << "format " << static_cast<int>(format);
  }
}

// A frame of the 2 x 2 blit: colours that differ in every field, runs of equal pixels and single ones.
std::vector<uint16_t> BlitScreen() {
  auto frame = std::make_unique<FrameBuffer>();
  for (size_t i = 0; i < kFrameBytes; ++i) frame->pixels[i] = static_cast<uint8_t>((i / 3) * 29 + i % 5);
  ColourTable table;
  for (uint32_t v = 0; v < 256; ++v) {
    const uint32_t upper = (v * 40503u) & 0xFFFFu;
    table.entries[v] = {upper * 0x10001u, ((upper >> 1) & 0x7BEFu) * 0x10001u};
  }
  std::vector<uint16_t> screen(kScreenWidth * kScreenHeight, 0);
  BlitFrame(*frame, table, reinterpret_cast<uint8_t*>(screen.data()), kScreenLineBytes);
  return screen;
}

TEST(ScreenScaler, DrawsWholeBlitFramesAtEverySizeAsTheNearestScreenPixel) {
  const std::vector<uint16_t> screen = BlitScreen();
  struct Size {
    size_t width;
    size_t height;
  };
  // The picture's place on common desktops (aspect kept), whole multiples, a window made smaller, and
  // sizes that share no factor with 800 x 600.
  const Size sizes[] = {{800, 600}, {1440, 1080}, {1600, 1200}, {1024, 768}, {933, 700},
                        {1920, 1440}, {2400, 1800}, {400, 300}, {317, 238}, {1, 1}};
  ScreenScaler scaler;
  for (const SurfaceFormat format : kFormats) {
    for (const Size size : sizes) {
      Destination out(format, size.width, size.height);
      scaler.Fit(static_cast<int>(size.width), static_cast<int>(size.height));
      scaler.Draw(screen.data(), format, out.First(), out.Pitch());
      int wrong = 0;
      for (size_t y = 0; y < size.height; ++y) {
        const size_t line = y * kScreenHeight / size.height;
        for (size_t x = 0; x < size.width; ++x) {
          const size_t column = x * kScreenWidth / size.width;
          wrong += out.Pixel(x, y) != Expected(format, screen[line * kScreenWidth + column]);
        }
      }
      const std::string where = std::to_string(size.width) + " x " + std::to_string(size.height) + " format " +
                                std::to_string(static_cast<int>(format));
      EXPECT_EQ(wrong, 0) << where;
      EXPECT_EQ(out.TouchedGuardBytes(), 0) << where;
    }
  }
}

}  // namespace
}  // namespace zelvo
