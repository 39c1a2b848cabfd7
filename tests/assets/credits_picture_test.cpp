// The embedded credits picture: its RIX3 header and palette, and that its pixels are exactly what the
// font and sprite text art make, laid out as the pager and the sprite read them.
#include "assets/picture/credits_picture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/picture/font_art.h"
#include "assets/picture/sprite_art.h"
#include "tests/support/fnv_hash.h"

namespace zelvo {
namespace {

// The pixels are stored row after row with kPictureWidth bytes each, so row r, column c sits at r
// * kPictureWidth + c.
uint8_t Pixel(size_t row, size_t column) { return CreditsPicturePixels()[row * kPictureWidth + column]; }

TEST(CreditsPicture, HasTheRix3HeaderOf376By32With256ColoursUncompressed) {
  const auto picture = CreditsPicture();
  // 12810 bytes are a 10-byte header, a 256-entry palette of 3 bytes each (768) and 376 × 32 =
  // 12032 pixels.
  ASSERT_EQ(picture.size(), 12810u);
  EXPECT_EQ(std::string(picture.begin(), picture.begin() + 4), "RIX3");
  // Width and height are little-endian 16-bit values: low byte first, high byte shifted up by 8.
  EXPECT_EQ(picture[4] | picture[5] << 8, 376);
  EXPECT_EQ(picture[6] | picture[7] << 8, 32);
  EXPECT_EQ(picture[8], 0xAF);
  EXPECT_EQ(picture[9], 0);
  EXPECT_EQ(CreditsPicturePalette().data(), picture.data() + 10);
  // The pixels start right after the header and palette: 10 + 768 = 778.
  EXPECT_EQ(CreditsPicturePixels().data(), picture.data() + 778);
}

TEST(CreditsPicture, PaletteHoldsTheIntroColoursThenBlackAndAWhiteLastEntry) {
  const uint8_t first[33][3] = {
      {0, 20, 28},  {1, 17, 33}, {53, 9, 5},   {49, 49, 49}, {13, 13, 17}, {1, 33, 49}, {13, 13, 25},
      {1, 29, 45},  {61, 57, 1}, {1, 21, 37},  {61, 29, 1},  {61, 61, 61}, {17, 17, 21}, {1, 37, 57},
      {17, 17, 29}, {0, 0, 0},   {1, 43, 63},  {1, 40, 58},  {1, 37, 54},  {1, 34, 50}, {1, 31, 46},
      {0, 28, 41},  {0, 25, 37}, {0, 22, 33},  {0, 19, 29},  {0, 16, 24},  {0, 13, 20}, {0, 10, 16},
      {0, 8, 12},   {0, 5, 7},   {0, 2, 3},    {0, 0, 0},    {63, 63, 63},
  };
  const auto palette = CreditsPicturePalette();
  for (size_t entry = 0; entry < 256; ++entry) {
    for (size_t c = 0; c < 3; ++c) {
      // Entries 0-32 come from the table, 33-254 are black, and entry 255 is 63 in all three
      // components.
      const uint8_t expected = entry < 33 ? first[entry][c] : entry == 255 ? 63 : 0;
      EXPECT_EQ(palette[3 * entry + c], expected) << "entry " << entry << " component " << c;
    }
  }
}

// The font art read back by hand: cell k's body is the art's '#' pixels at rows 1-5, columns 1-5.
std::vector<std::vector<std::string>> GlyphBodies(std::string& characters) {
  std::vector<std::vector<std::string>> bodies;
  for (const FontArtBlock& block : FontArt) {
    for (size_t g = 0; g < block.characters.size(); ++g) {
      characters.push_back(block.characters[g]);
      std::vector<std::string> rows;
      // The art keeps glyph g of a block at columns 8g to 8g + 4 of each row, so 5 characters of
      // each row form that glyph's body row.
      for (std::string_view row : block.rows) rows.emplace_back(row.substr(8 * g, 5));
      bodies.push_back(rows);
    }
  }
  return bodies;
}

TEST(CreditsPicture, FontStripIsTheArtWithAOnePixelOutlineInsideEach7By7Cell) {
  std::string characters;
  const auto bodies = GlyphBodies(characters);
  ASSERT_EQ(characters, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*-/:&._#+ ");
  std::set<std::string> shapes;
  // There are 46 glyphs plus one spare cell, and 47 cells of 8 columns fill the picture's width
  // exactly (47 × 8 = 376).
  for (size_t k = 0; k < 47; ++k) {
    SCOPED_TRACE(::testing::Message() << "cell " << k << (k < 46 ? " '" + characters.substr(k, 1) + "'" : ""));
    std::string cell;
    int bodyPixels = 0;
    for (size_t y = 0; y < 8; ++y) {
      for (size_t x = 0; x < 8; ++x) {
        const uint8_t v = Pixel(y, 8 * k + x);
        cell.push_back(static_cast<char>(v));
        const bool artBody = k < 46 && y >= 1 && y <= 5 && x >= 1 && x <= 5 && bodies[k][y - 1][x - 1] == '#';
        // Colour 32 marks body pixels, and it must appear exactly where the art has '#' within the
        // inner 5 × 5 of the cell.
        EXPECT_EQ(v == 32, artBody) << "body at " << y << "," << x;
        bodyPixels += v == 32;
        // The outline is exactly the ring of pixels touching the body, diagonals included.
        bool touchesBody = false;
        // The neighbourhood is clamped to the cell's own 8 × 8, so a pixel is never counted as
        // touching a neighbouring cell's body.
        for (size_t ny = (y ? y - 1 : 0); ny <= y + 1 && ny < 8; ++ny) {
          for (size_t nx = (x ? x - 1 : 0); nx <= x + 1 && nx < 8; ++nx) touchesBody |= Pixel(ny, 8 * k + nx) == 32;
        }
        if (v != 32) {
          EXPECT_EQ(v, touchesBody ? 33 : 0) << "at " << y << "," << x;
        }
        if (y == 7 || x == 7) {
          EXPECT_EQ(v, 0) << "last row and column of a cell stay empty";
        }
      }
    }
    // Cell 45 is the space, the last character of the order, and cell 46 is the spare.
    EXPECT_EQ(bodyPixels > 0, k < 45) << "only the space and the spare cell are empty";
    shapes.insert(cell);
  }
  // The two empty cells are identical, so 47 cells give 46 distinct shapes.
  EXPECT_EQ(shapes.size(), 46u) << "every glyph is distinct (cells 45 and 46 are both empty)";
}

TEST(CreditsPicture, SpriteFramesAreTheArtInTheAllowedColours) {
  const std::set<uint8_t> allowed = {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 13};
  bool framesDiffer = false;
  for (size_t r = 0; r < 16; ++r) {
    for (size_t c = 0; c < 16; ++c) {
      // The sprite frames lie in picture rows 9-24; frame 0 takes columns 0-15 and frame 1 columns
      // 16-31, while the art places frame 1 at column 18.
      const uint8_t frame0 = Pixel(9 + r, c);
      const uint8_t frame1 = Pixel(9 + r, 16 + c);
      EXPECT_EQ(frame0, SpriteArtColour(SpriteArt[r][c])) << r << "," << c;
      EXPECT_EQ(frame1, SpriteArtColour(SpriteArt[r][18 + c])) << r << "," << c;
      EXPECT_TRUE(allowed.count(frame0) && allowed.count(frame1)) << r << "," << c;
      framesDiffer |= frame0 != frame1;
    }
  }
  EXPECT_TRUE(framesDiffer);
}

TEST(CreditsPicture, EverythingOutsideFontAndSpriteIsZero) {
  for (size_t row = 0; row < kPictureHeight; ++row) {
    // Rows 0-7 are filled by the font strip (nothing left from 376), rows 9-24 are checked after
    // the 32 sprite columns, and row 8 and rows 25-31 must be zero throughout.
    const size_t from = row < 8 ? 8 * 47 : (row >= 9 && row <= 24) ? 32 : 0;
    for (size_t column = from; column < kPictureWidth; ++column) {
      ASSERT_EQ(Pixel(row, column), 0) << row << "," << column;
    }
  }
}

// FNV-1a over the whole file, so that any change of the picture is a deliberate one: after changing
// the art, look at the frames (zelvo-frames) and then update this value.
TEST(CreditsPicture, BytesMatchTheirRecordedHash) {
  EXPECT_EQ(testing::Fnv1a(CreditsPicture()), 0xAAF8B88A96305B21u);
}

}  // namespace
}  // namespace zelvo
