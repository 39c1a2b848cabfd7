// The colour table: PackColour's scaling and masks, the full / half and shadowed entries built from
// the picture's palette, and the all-black table before building and after clearing.
#include "display/colour_table.h"

#include <gtest/gtest.h>

#include <array>

#include "assets/picture/credits_picture.h"

namespace zelvo {
namespace {

struct PackCase {
  uint8_t red, green, blue, factor;
  uint16_t colour;
};

TEST(PackColour, ScalesEachComponentAndDoublesTheColour) {
  const PackCase cases[] = {
      {63, 63, 63, 128, 0xFFFF}, {63, 63, 63, 64, 0x7BEF}, {63, 63, 63, 112, 0xDEFB}, {63, 63, 63, 48, 0x5AEB},
      {0, 20, 28, 128, 0x028E},  {0, 20, 28, 64, 0x0147},  {0, 20, 28, 112, 0x022C},  {0, 20, 28, 48, 0x00E5},
      {0, 16, 24, 128, 0x020C},  {0, 16, 24, 64, 0x0106},  {0, 16, 24, 112, 0x01CA},  {0, 16, 24, 48, 0x00C4},
      // A component of 0 stays 0 at every factor; 63 gives 31 (red, blue) or 63 (green) at 128.
      {0, 0, 0, 255, 0x0000},    {63, 0, 0, 128, 31 << 11}, {0, 63, 0, 128, 63 << 5}, {0, 0, 63, 128, 31},
      // Above 128 the fields keep only their low bits: 63 x 255 >> 8 = 62 -> 30, >> 7 = 125 -> 61.
      {63, 63, 63, 255, (30 << 11) | (61 << 5) | 30},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.red} << "," << int{c.green} << "," << int{c.blue} << " x "
                                    << int{c.factor});
    EXPECT_EQ(PackColour(c.red, c.green, c.blue, c.factor), uint32_t{c.colour} * 0x10001u);
  }
}

struct EntryCase {
  int value;
  uint16_t upper, lower;
};

TEST(BuildColourTable, GivesFullOverHalfAndShadowedColoursOfThePalette) {
  ColourTable table;
  BuildColourTable(table, CreditsPicturePalette());
  const EntryCase cases[] = {
      {32, 0xFFFF, 0x7BEF},   // white font body
      {160, 0xDEFB, 0x5AEB},  // the same with bit 7 set: seven eighths over three eighths
      {0, 0x028E, 0x0147},    // upper band
      {128, 0x022C, 0x00E5},  // upper band under a shadow
      {25, 0x020C, 0x0106},   // lower band
      {153, 0x01CA, 0x00C4},  // lower band under a shadow
      {64, 0, 0},             // bar tips are black
      {255, 0, 0},            // palette entry 127, black, shadowed
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(table.entries[c.value].upper, uint32_t{c.upper} * 0x10001u);
    EXPECT_EQ(table.entries[c.value].lower, uint32_t{c.lower} * 0x10001u);
  }
}

TEST(BuildColourTable, ReadsOnlyPaletteEntries0To127) {
  std::array<uint8_t, 768> palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i % 64);
  ColourTable first;
  BuildColourTable(first, palette);
  for (size_t i = 384; i < palette.size(); ++i) palette[i] = 63;   // entries 128-255 changed
  ColourTable second;
  BuildColourTable(second, palette);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(first.entries[v].upper, second.entries[v].upper) << v;
    EXPECT_EQ(first.entries[v].lower, second.entries[v].lower) << v;
  }
  // Entry 255 of the picture's palette is white, yet value 255 shows entry 127: black.
  ColourTable real;
  BuildColourTable(real, CreditsPicturePalette());
  EXPECT_EQ(real.entries[127].upper, 0u);
  EXPECT_EQ(real.entries[255].upper, 0u);
}

TEST(ClearColourTable, TurnsEveryValueBlackLikeTheUnbuiltTable) {
  ColourTable table;
  for (const ColourEntry& entry : table.entries) EXPECT_TRUE(entry.upper == 0 && entry.lower == 0);
  BuildColourTable(table, CreditsPicturePalette());
  ClearColourTable(table);
  for (const ColourEntry& entry : table.entries) EXPECT_TRUE(entry.upper == 0 && entry.lower == 0);
}

}  // namespace
}  // namespace zelvo
