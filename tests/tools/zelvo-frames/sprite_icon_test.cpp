// The icon made from the sprite: every art pixel becomes a square of its palette colour, the
// transparent entry stays transparent, at every size the menus ask for.
#include "sprite_icon.h"

#include <gtest/gtest.h>

#include "assets/picture/credits_picture.h"
#include "assets/picture/sprite_art.h"

namespace zelvo {
namespace {

TEST(SpriteIcon, EveryArtPixelBecomesASquareOfItsPaletteColour) {
  const auto palette = CreditsPicturePalette();
  for (const uint32_t size : {16u, 48u, 256u}) {
    const std::vector<uint8_t> rgba = SpriteIconPixels(size);
    ASSERT_EQ(rgba.size(), size_t{4} * size * size);
    const uint32_t scale = size / 16;
    for (uint32_t y = 0; y < size; ++y) {
      for (uint32_t x = 0; x < size; ++x) {
        const int entry = SpriteArtColour(SpriteArt[y / scale][x / scale]);   // frame 0, the left half
        const uint8_t* pixel = &rgba[4 * (size_t{y} * size + x)];
        if (entry == 0) {
          ASSERT_EQ(pixel[3], 0) << size << ": " << x << "," << y;
          continue;
        }
        ASSERT_EQ(pixel[3], 255) << size << ": " << x << "," << y;
        for (int c = 0; c < 3; ++c) {
          const unsigned level = palette[3 * static_cast<size_t>(entry) + static_cast<size_t>(c)];
          ASSERT_EQ(pixel[c], (level << 2) | (level >> 4)) << size << ": " << x << "," << y << " channel " << c;
        }
      }
    }
  }
}

TEST(SpriteIcon, TheTurtleIsThereAndTheCornersAreClear) {
  const std::vector<uint8_t> rgba = SpriteIconPixels(32);
  size_t opaque = 0;
  for (size_t i = 3; i < rgba.size(); i += 4) opaque += rgba[i] == 255;
  EXPECT_GT(opaque, 32u * 32u / 4) << "a quarter of the icon or more is turtle";
  EXPECT_EQ(rgba[3], 0);
  EXPECT_EQ(rgba[rgba.size() - 1], 0);
}

}  // namespace
}  // namespace zelvo
