// Builds the credits picture at compile time from the font and sprite text art: RIX3 header, the
// palette, and the pixel block (font strip in rows 0-7, sprite frames in rows 9-24, the rest 0).
// Art that breaks the layout (a wrong row length, a character outside a legend) does not compile.
#include "assets/picture/credits_picture.h"

#include <array>

#include "assets/packing/packed_bytes.h"
#include "assets/picture/font_art.h"
#include "assets/picture/sprite_art.h"

namespace zelvo {
namespace {

using PictureBytes = std::array<uint8_t, kCreditsPictureBytes>;

constexpr uint8_t kGlyphBody = 32;      // white
constexpr uint8_t kGlyphOutline = 33;   // black
constexpr int kFontCells = 47;          // 46 glyphs and one empty cell

// Palette entries 0-32 as six-bit red, green, blue; 33-254 are black and 255 is white.
constexpr uint8_t kPaletteStart[33][3] = {
    {0, 20, 28}, {1, 17, 33}, {53, 9, 5},  {49, 49, 49}, {13, 13, 17}, {1, 33, 49}, {13, 13, 25},
    {1, 29, 45}, {61, 57, 1}, {1, 21, 37}, {61, 29, 1},  {61, 61, 61}, {17, 17, 21}, {1, 37, 57},
    {17, 17, 29}, {0, 0, 0},  {1, 43, 63}, {1, 40, 58},  {1, 37, 54},  {1, 34, 50}, {1, 31, 46},
    {0, 28, 41}, {0, 25, 37}, {0, 22, 33}, {0, 19, 29},  {0, 16, 24},  {0, 13, 20}, {0, 10, 16},
    {0, 8, 12},  {0, 5, 7},   {0, 2, 3},   {0, 0, 0},    {63, 63, 63},
};

constexpr void PutPixel(PictureBytes& picture, size_t row, size_t column, uint8_t value) {
  picture[kPixelsOffset + row * kPictureWidth + column] = value;
}

constexpr uint8_t GetPixel(const PictureBytes& picture, size_t row, size_t column) {
  return picture[kPixelsOffset + row * kPictureWidth + column];
}

constexpr void WriteHeader(PictureBytes& picture) {
  const char magic[4] = {'R', 'I', 'X', '3'};
  for (size_t i = 0; i < 4; ++i) picture[i] = static_cast<uint8_t>(magic[i]);
  picture[4] = kPictureWidth & 0xFF;   // little-endian 376
  picture[5] = kPictureWidth >> 8;
  picture[6] = kPictureHeight & 0xFF;  // little-endian 32
  picture[7] = kPictureHeight >> 8;
  picture[8] = 0xAF;                   // a palette of 256 colours follows
  picture[9] = 0;                      // pixels stored uncompressed
}

constexpr void WritePalette(PictureBytes& picture) {
  for (size_t entry = 0; entry < 33; ++entry) {
    for (size_t c = 0; c < 3; ++c) picture[kPaletteOffset + 3 * entry + c] = kPaletteStart[entry][c];
  }
  for (size_t c = 0; c < 3; ++c) picture[kPaletteOffset + 3 * 255 + c] = 63;
}

// Body pixels from the art, then the outline: every empty pixel of the cell's top-left 7 x 7 that
// touches the body in any of the eight directions.
constexpr void WriteFont(PictureBytes& picture) {
  size_t cell = 0;
  for (const FontArtBlock& block : FontArt) {
    const size_t count = block.characters.size();
    for (std::string_view row : block.rows) {
      if (row.size() != count * 8 - 3) throw "font art: a row does not fit its glyph count";
    }
    for (size_t g = 0; g < count; ++g, ++cell) {
      const size_t left = 8 * cell;
      for (size_t y = 0; y < kGlyphBodySize; ++y) {
        for (size_t x = 0; x < kGlyphBodySize; ++x) {
          const char c = block.rows[y][8 * g + x];
          if (c == '#') {
            PutPixel(picture, 1 + y, left + 1 + x, kGlyphBody);
          } else if (c != '.') {
            throw "font art: a character outside the legend";
          }
        }
        if (g + 1 < count && block.rows[y].substr(8 * g + 5, 3) != " | ") {
          throw "font art: glyphs must be separated by \" | \"";
        }
      }
      for (size_t y = 0; y < 7; ++y) {
        for (size_t x = 0; x < 7; ++x) {
          if (GetPixel(picture, y, left + x) == kGlyphBody) continue;
          bool touches = false;
          for (size_t ny = (y == 0 ? 0 : y - 1); ny <= y + 1; ++ny) {
            for (size_t nx = (x == 0 ? 0 : x - 1); nx <= x + 1; ++nx) {
              if (GetPixel(picture, ny, left + nx) == kGlyphBody) touches = true;
            }
          }
          if (touches) PutPixel(picture, y, left + x, kGlyphOutline);
        }
      }
    }
  }
  if (cell != kFontCells - 1) throw "font art: there must be 46 glyphs";
}

constexpr void WriteSprite(PictureBytes& picture) {
  for (size_t r = 0; r < kSpriteArtSize; ++r) {
    const std::string_view row = SpriteArt[r];
    if (row.size() != 2 * kSpriteArtSize + 2 || row.substr(kSpriteArtSize, 2) != "  ") {
      throw "sprite art: a row must be frame 0, two spaces, frame 1";
    }
    for (size_t c = 0; c < kSpriteArtSize; ++c) {
      const int frame0 = SpriteArtColour(row[c]);
      const int frame1 = SpriteArtColour(row[kSpriteArtSize + 2 + c]);
      if (frame0 < 0 || frame1 < 0) throw "sprite art: a character outside the legend";
      PutPixel(picture, kSpriteFirstRow + r, c, static_cast<uint8_t>(frame0));
      PutPixel(picture, kSpriteFirstRow + r, kSpriteArtSize + c, static_cast<uint8_t>(frame1));
    }
  }
}

consteval PictureBytes BuildCreditsPicture() {
  PictureBytes picture{};
  WriteHeader(picture);
  WritePalette(picture);
  WriteFont(picture);
  WriteSprite(picture);
  return picture;
}

#if ZELVO_PACKED_ASSETS
// Packed while the program compiles; UnpackCreditsPicture makes the picture in zeroed storage.
constexpr PictureBytes kBuiltPicture = BuildCreditsPicture();
constexpr size_t kPackedPictureBytes = PackedSize(kBuiltPicture);
constexpr std::array<uint8_t, kPackedPictureBytes> kPackedPicture = Pack<kPackedPictureBytes>(kBuiltPicture);
PictureBytes unpackedPicture;
#else
constexpr PictureBytes kCreditsPicture = BuildCreditsPicture();
#endif

}  // namespace

#if ZELVO_PACKED_ASSETS
void UnpackCreditsPicture() { UnpackBytes(kPackedPicture.data(), unpackedPicture.data(), unpackedPicture.size()); }

std::span<const uint8_t, kCreditsPictureBytes> CreditsPicture() { return unpackedPicture; }
#else
void UnpackCreditsPicture() {}

std::span<const uint8_t, kCreditsPictureBytes> CreditsPicture() { return kCreditsPicture; }
#endif

std::span<const uint8_t, kPaletteBytes> CreditsPicturePalette() {
  return CreditsPicture().subspan<kPaletteOffset, kPaletteBytes>();
}

std::span<const uint8_t, kPixelBytes> CreditsPicturePixels() {
  return CreditsPicture().subspan<kPixelsOffset, kPixelBytes>();
}

}  // namespace zelvo
