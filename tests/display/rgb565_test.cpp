// Widening RGB565 to 8 bits a channel: the ends of each field, and for every colour its fields come
// back from the top bits of the widened channels.
#include "display/rgb565.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(WidenRgb565, FieldEnds) {
  const struct { uint32_t colour; uint8_t red, green, blue; } cases[] = {
      {0x0000, 0, 0, 0},     {0xFFFF, 255, 255, 255}, {0xF800, 255, 0, 0}, {0x07E0, 0, 255, 0},
      {0x001F, 0, 0, 255},   {0x0821, 8, 4, 8},       {0x8410, 132, 130, 132},
      {0x1F0000, 0, 0, 0},   // bits above 16 do not count
  };
  for (const auto& c : cases) {
    const Rgb8 rgb = WidenRgb565(c.colour);
    EXPECT_EQ(rgb.red, c.red) << std::hex << c.colour;
    EXPECT_EQ(rgb.green, c.green) << std::hex << c.colour;
    EXPECT_EQ(rgb.blue, c.blue) << std::hex << c.colour;
  }
}

TEST(WidenRgb565, EveryColourKeepsItsFields) {
  for (uint32_t colour = 0; colour < 65536; ++colour) {
    const Rgb8 rgb = WidenRgb565(colour);
    ASSERT_EQ(uint32_t{rgb.red} >> 3 << 11 | uint32_t{rgb.green} >> 2 << 5 | uint32_t{rgb.blue} >> 3, colour);
  }
}

}  // namespace
}  // namespace zelvo
