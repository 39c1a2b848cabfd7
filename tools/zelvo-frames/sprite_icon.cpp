// The program's icon, made from the sprite that the intro shows, through libpng's simplified writer.
#include "tools/zelvo-frames/sprite_icon.h"

#include <png.h>

#include <cstring>

#include "assets/picture/credits_picture.h"

namespace zelvo {
namespace {

constexpr uint32_t kSpriteSize = 16;   // the sprite's frames are 16 x 16 art pixels

// A six-bit palette level (0-63) widened to eight bits by repeating its top bits: 63 becomes 255.
uint8_t Widen(uint8_t level) { return static_cast<uint8_t>((level << 2) | (level >> 4)); }

}  // namespace

std::vector<uint8_t> SpriteIconPixels(uint32_t size) {
  const auto pixels = CreditsPicturePixels();
  const auto palette = CreditsPicturePalette();
  const uint32_t scale = size / kSpriteSize;
  std::vector<uint8_t> rgba(size_t{4} * size * size, 0);
  for (uint32_t y = 0; y < size; ++y) {
    for (uint32_t x = 0; x < size; ++x) {
      const size_t entry = pixels[(kSpriteFirstRow + y / scale) * kPictureWidth + x / scale];
      if (entry == 0) continue;   // transparent, as the sprite is drawn over the bars
      uint8_t* out = &rgba[4 * (size_t{y} * size + x)];
      out[0] = Widen(palette[3 * entry]);   // the palette holds red, green, blue per entry
      out[1] = Widen(palette[3 * entry + 1]);
      out[2] = Widen(palette[3 * entry + 2]);
      out[3] = 255;
    }
  }
  return rgba;
}

bool WriteSpriteIcon(const std::string& path, uint32_t size) {
  const std::vector<uint8_t> rgba = SpriteIconPixels(size);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = size;
  image.height = size;
  image.format = PNG_FORMAT_RGBA;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), static_cast<png_int_32>(4 * size),
                                         nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace zelvo
