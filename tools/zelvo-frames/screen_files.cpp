// Frame files of zelvo-frames: PNG through libpng's simplified writer, raw screens and byte blocks.
#include "tools/zelvo-frames/screen_files.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "display/frame_blit.h"
#include "display/rgb565.h"

namespace zelvo {
namespace {

// memcpy reads the pixel in native byte order without needing the screen pointer to be 2-byte
// aligned.
uint16_t ReadPixel(const uint8_t* screen, size_t index) {
  uint16_t pixel;
  std::memcpy(&pixel, screen + 2 * index, 2);
  return pixel;
}

}  // namespace

// Packs the screen into a tight 8-bit RGB buffer whose row stride is 3 * width; png_image is
// zeroed and given its version before the write, and png_image_free releases libpng's state
// whatever the result.
bool WriteScreenPng(const std::string& path, const uint8_t* screen) {
  constexpr size_t kPixels = size_t{kScreenWidth} * kScreenHeight;
  std::vector<uint8_t> rgb(3 * kPixels);
  for (size_t i = 0; i < kPixels; ++i) {
    const Rgb8 pixel = WidenRgb565(ReadPixel(screen, i));
    rgb[3 * i] = pixel.red;
    rgb[3 * i + 1] = pixel.green;
    rgb[3 * i + 2] = pixel.blue;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 3 * kScreenWidth, nullptr);
  png_image_free(&image);
  return ok != 0;
}

// Splits each native pixel into low byte then high byte, so the file is little-endian on any host.
bool WriteScreenRaw(const std::string& path, const uint8_t* screen) {
  constexpr size_t kPixels = size_t{kScreenWidth} * kScreenHeight;
  std::vector<uint8_t> bytes(2 * kPixels);
  for (size_t i = 0; i < kPixels; ++i) {
    const uint16_t pixel = ReadPixel(screen, i);
    bytes[2 * i] = static_cast<uint8_t>(pixel & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(pixel >> 8);
  }
  return WriteBytes(path, bytes.data(), bytes.size());
}

bool WriteBytes(const std::string& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  // fclose is checked too, since buffered bytes may only fail to reach the disk when the file is
  // closed.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace zelvo
