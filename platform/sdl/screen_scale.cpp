// The screen stretched into a window's own pixels, nearest pixel, widened by two byte tables.
#include "platform/sdl/screen_scale.h"

#include <cstddef>
#include <cstring>

#include "display/rgb565.h"
#include "platform/screen.h"

namespace zelvo {

namespace {

static_assert(kScreenWidth == 800, "line_ holds one screen line");

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Xrgb(const Rgb8& c) {
  return kOpaque | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
}

uint32_t Xbgr(const Rgb8& c) {
  return kOpaque | uint32_t{c.blue} << 16 | uint32_t{c.green} << 8 | c.red;
}

}  // namespace

ScreenScaler::ScreenScaler() {
  for (uint32_t byte = 0; byte < 256; ++byte) {
    // The high byte alone keeps red and green's top three bits, the low byte blue and green's low three;
    // the widened fields of the two halves never overlap (checked against WidenRgb565 by the tests).
    const Rgb8 high = WidenRgb565(byte << 8);
    const Rgb8 low = WidenRgb565(byte);
    highXrgb_[byte] = Xrgb(high);
    lowXrgb_[byte] = Xrgb(low);
    highXbgr_[byte] = Xbgr(high);
    lowXbgr_[byte] = Xbgr(low);
  }
}

void ScreenScaler::Fit(int width, int height) {
  width_ = width;
  height_ = height;
  columns_.resize(static_cast<size_t>(width));
  lines_.resize(static_cast<size_t>(height));
  for (int x = 0; x < width; ++x) {
    columns_[static_cast<size_t>(x)] = static_cast<uint16_t>(int64_t{x} * kScreenWidth / width);
  }
  for (int y = 0; y < height; ++y) {
    lines_[static_cast<size_t>(y)] = static_cast<uint16_t>(int64_t{y} * kScreenHeight / height);
  }
}

void ScreenScaler::WidenLine(const uint16_t* source, SurfaceFormat format, uint8_t* out) {
  const uint32_t* high = format == SurfaceFormat::kXbgr8888 ? highXbgr_ : highXrgb_;
  const uint32_t* low = format == SurfaceFormat::kXbgr8888 ? lowXbgr_ : lowXrgb_;
  for (int x = 0; x < kScreenWidth; ++x) {
    const uint32_t pixel = high[source[x] >> 8] | low[source[x] & 0xFFu];
    std::memcpy(out + 4 * x, &pixel, 4);
  }
}

void ScreenScaler::Draw(const uint16_t* screen, SurfaceFormat format, uint8_t* firstPixel, int32_t pitch) {
  const bool wide = format != SurfaceFormat::kRgb565;
  const size_t lineBytes = static_cast<size_t>(width_) * (wide ? 4 : 2);
  const bool sameWidth = width_ == kScreenWidth;
  uint8_t* previous = nullptr;
  int previousSource = -1;
  uint8_t* out = firstPixel;
  for (int y = 0; y < height_; ++y, out += pitch) {
    const int sourceLine = lines_[static_cast<size_t>(y)];
    if (sourceLine == previousSource) {
      std::memcpy(out, previous, lineBytes);   // a screen line drawn twice or more: its first copy again
      continue;
    }
    previous = out;
    previousSource = sourceLine;
    const uint16_t* source = screen + ptrdiff_t{sourceLine} * kScreenWidth;
    if (!wide) {
      if (sameWidth) {
        std::memcpy(out, source, lineBytes);
      } else {
        for (int x = 0; x < width_; ++x) {
          const uint16_t pixel = source[columns_[static_cast<size_t>(x)]];
          std::memcpy(out + 2 * x, &pixel, 2);
        }
      }
      continue;
    }
    if (sameWidth) {
      WidenLine(source, format, out);
    } else {
      WidenLine(source, format, reinterpret_cast<uint8_t*>(line_));
      for (int x = 0; x < width_; ++x) {
        std::memcpy(out + 4 * x, &line_[columns_[static_cast<size_t>(x)]], 4);
      }
    }
  }
}

}  // namespace zelvo
