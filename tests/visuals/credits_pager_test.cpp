// The credits pager: the life cycle of a page over 341 frames and of all seven pages, the glyph
// lookup with its fallback to "A", and the drawing of the text with its shadow.
#include "visuals/credits_pager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "assets/pages/credits_pages.h"
#include "assets/picture/credits_picture.h"
#include "visuals/frame_composer.h"

namespace zelvo {
namespace {

constexpr uint8_t kSentinel = 0x11;

std::string Shown(const CreditsPager& pager) { return std::string(pager.pageBuffer, kPageLength); }
std::string Page(size_t index) { return std::string(CreditsPages()[index].data(), kPageLength); }
const std::string kBlank(kPageLength, ' ');

// Whether any pixel of the text area or of its shadow (rows 114-189, columns 192-355) differs from kSentinel.
bool TextAreaTouched(const FrameBuffer& frame) {
  for (int row = 114; row <= 189; ++row) {
    for (int column = 192; column <= 355; ++column) {
      if (frame.pixels[PixelOffset(row, column)] != kSentinel) return true;
    }
  }
  return false;
}

struct CallCase {
  int call;              // StepPager calls after ResetPager
  std::string shown;     // pageBuffer afterwards
  uint32_t pageIndex;
  int32_t pageCountdown;
  bool drawsText;
};

TEST(StepPager, ShowsEachPage331FramesThenNothingFor10AndCyclesThroughAllSeven) {
  const CallCase cases[] = {
      {1, Page(0), 1, 340, true},        {2, Page(0), 1, 339, true},     {331, Page(0), 1, 10, true},
      {332, kBlank, 1, 9, false},        {341, kBlank, 1, 0, false},     {342, Page(1), 2, 340, true},
      {683, Page(2), 3, 340, true},      {2047, Page(6), 7, 340, true},  {2387, kBlank, 7, 0, false},
      {2388, Page(0), 1, 340, true},     {4775, Page(0), 1, 340, true},
  };
  CreditsPager pager;
  pager.FontBase = CreditsPicturePixels().data();
  ResetPager(pager);
  auto frame = std::make_unique<FrameBuffer>();
  int calls = 0;
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.call);
    while (calls < c.call) {
      std::fill(std::begin(frame->pixels), std::end(frame->pixels), kSentinel);
      StepPager(pager, *frame);
      ++calls;
    }
    EXPECT_EQ(Shown(pager), c.shown);
    EXPECT_EQ(pager.pageIndex, c.pageIndex);
    EXPECT_EQ(pager.pageCountdown, c.pageCountdown);
    EXPECT_EQ(TextAreaTouched(*frame), c.drawsText);
  }
}

TEST(StepPager, WithoutAFontCountsAndFetchesButDrawsNothing) {
  CreditsPager pager;
  ResetPager(pager);
  auto frame = std::make_unique<FrameBuffer>();
  std::fill(std::begin(frame->pixels), std::end(frame->pixels), kSentinel);
  for (int call = 1; call <= 342; ++call) StepPager(pager, *frame);
  EXPECT_EQ(Shown(pager), Page(1));
  const auto untouched = [](uint8_t v) { return v == kSentinel; };
  EXPECT_TRUE(std::all_of(std::begin(frame->pixels), std::end(frame->pixels), untouched));
}

TEST(ResetPager, StartsOverFromABlankPageAndKeepsTheFont) {
  CreditsPager pager;
  pager.FontBase = CreditsPicturePixels().data();
  auto frame = std::make_unique<FrameBuffer>();
  for (int call = 0; call < 400; ++call) StepPager(pager, *frame);
  ResetPager(pager);
  EXPECT_EQ(pager.pageIndex, 0u);
  EXPECT_EQ(pager.pageCountdown, 0);
  EXPECT_EQ(Shown(pager), kBlank);
  EXPECT_EQ(pager.FontBase, CreditsPicturePixels().data());
}

TEST(GlyphOffset, IsEightTimesThePlaceInTheFontAndFallsBackToA) {
  const std::pair<char, uint32_t> cases[] = {
      {'A', 0},   {'B', 8},   {'Z', 200}, {'0', 208}, {'9', 280}, {'*', 288}, {'-', 296}, {'/', 304},
      {':', 312}, {'&', 320}, {'.', 328}, {'_', 336}, {'#', 344}, {'+', 352}, {' ', 360},
      // Not in the font: drawn with the glyph of "A".
      {'a', 0},   {'z', 0},   {'\0', 0},  {'!', 0},   {',', 0},   {static_cast<char>(0xFF), 0},
  };
  for (const auto& [character, offset] : cases) {
    EXPECT_EQ(GlyphOffset(character), offset) << "byte " << int{static_cast<uint8_t>(character)};
  }
}

TEST(DrawGlyph, DrawsBytesOutsideTheFontAsA) {
  CreditsPager pager;
  pager.FontBase = CreditsPicturePixels().data();
  auto reference = std::make_unique<FrameBuffer>();
  ClearFrame(*reference);
  DrawGlyph(pager, *reference, 'A', 114, 192);
  for (char character : {'a', '\0', static_cast<char>(0xFF)}) {
    auto frame = std::make_unique<FrameBuffer>();
    ClearFrame(*frame);
    DrawGlyph(pager, *frame, character, 114, 192);
    EXPECT_TRUE(std::equal(std::begin(frame->pixels), std::end(frame->pixels), std::begin(reference->pixels)))
        << int{static_cast<uint8_t>(character)};
  }
}

TEST(DrawPage, DrawsPlainGlyphsWithShadowsOnlyBesideThemInsideTheTextArea) {
  // A full page of the widest glyph, so that text column 19 and text row 8 cast their shadows.
  CreditsPager pager;
  pager.FontBase = CreditsPicturePixels().data();
  std::fill(std::begin(pager.pageBuffer), std::end(pager.pageBuffer), '#');
  pager.pageBuffer[5] = 'E';
  auto background = std::make_unique<FrameBuffer>();
  ClearFrame(*background);
  auto frame = std::make_unique<FrameBuffer>(*background);
  DrawPage(pager, *frame);

  // The promised picture: every glyph pixel in its plain colour, bit 7 ORed into the pixels that lie
  // 4 rows down and 4 columns right of a glyph pixel and are no glyph pixel themselves.
  auto expected = std::make_unique<FrameBuffer>(*background);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kPageLength; ++i) {
      const uint8_t* glyph = pager.FontBase + GlyphOffset(pager.pageBuffer[i]);
      const int top = 114 + 8 * (i / 20);
      const int left = 192 + 8 * (i % 20);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const uint8_t v = glyph[y * 376 + x];
          if (v == 0) continue;
          if (pass == 0) expected->pixels[PixelOffset(top + y + 4, left + x + 4)] |= 0x80;
          if (pass == 1) expected->pixels[PixelOffset(top + y, left + x)] = v;
        }
      }
    }
  }
  EXPECT_TRUE(std::equal(std::begin(frame->pixels), std::end(frame->pixels), std::begin(expected->pixels)));

  int lowestRow = 0;
  int rightmostColumn = 0;
  for (int row = 0; row < kFrameHeight; ++row) {
    for (int column = 0; column < kFrameWidth; ++column) {
      if (frame->pixels[PixelOffset(row, column)] == background->pixels[PixelOffset(row, column)]) continue;
      lowestRow = std::max(lowestRow, row);
      rightmostColumn = std::max(rightmostColumn, column);
      ASSERT_TRUE(row >= 114 && row <= 189 && column >= 192 && column <= 355) << row << "," << column;
    }
  }
  // Glyphs fill 7 x 7 of their cell, so the shadows of row 8 and column 19 end one short of 189 and 355.
  EXPECT_EQ(lowestRow, 188);
  EXPECT_EQ(rightmostColumn, 354);
}

}  // namespace
}  // namespace zelvo
