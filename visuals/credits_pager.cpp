// The credits pager: page life cycle (331 frames of text, 10 empty), page fetch from the PageTable,
// and the drawing of the text in the 8 x 8 font with its drop shadow.
#include "visuals/credits_pager.h"

#include <cassert>
#include <cstring>

#include "assets/pages/credits_pages.h"

namespace zelvo {

void ResetPager(CreditsPager& pager) {
  pager.pageIndex = 0;
  pager.pageCountdown = 0;
  BlankPage(pager);
}

void StepPager(CreditsPager& pager, FrameBuffer& frame) {
  if (pager.pageCountdown == 0) {
    NextPage(pager);
    pager.pageCountdown = kPageFrames;
  } else {
    if (pager.pageCountdown <= kBlankFrames) BlankPage(pager);
    --pager.pageCountdown;
  }
  DrawPage(pager, frame);
}

void NextPage(CreditsPager& pager) {
  const auto& table = PageTable();
  const char* page = nullptr;
  while (page == nullptr) {
    // An index past the table (only possible if the record was set by hand) counts as the null entry.
    page = pager.pageIndex < table.size() ? table[pager.pageIndex] : nullptr;
    ++pager.pageIndex;
    if (page == nullptr) pager.pageIndex = 0;
  }
  std::memcpy(pager.pageBuffer, page, kPageLength);
}

void BlankPage(CreditsPager& pager) {
  std::memset(pager.pageBuffer, ' ', kPageLength);
}

void DrawPage(const CreditsPager& pager, FrameBuffer& frame) {
  if (pager.FontBase == nullptr) return;   // the pager has advanced all the same
  for (int i = 0; i < kPageLength; ++i) {
    DrawGlyph(pager, frame, pager.pageBuffer[i], kTextTopRow + 8 * (i / kPageColumns),
              kTextLeftColumn + 8 * (i % kPageColumns));
  }
}

void DrawGlyph(const CreditsPager& pager, FrameBuffer& frame, char character, int row, int column) {
  assert(pager.FontBase != nullptr);
  assert(row >= 0 && row <= kFrameHeight - 12 && column >= 0 && column <= kFrameWidth - 12);
  const uint8_t* glyph = pager.FontBase + GlyphOffset(character);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t v = glyph[y * kFontStride + x];
      if (v == 0) continue;   // transparent
      // Pixel first, shadow after: the shadow lands where a later glyph pixel, if any, is drawn.
      frame.pixels[PixelOffset(row + y, column + x)] = v;
      frame.pixels[PixelOffset(row + y + 4, column + x + 4)] |= 0x80;
    }
  }
}

uint32_t GlyphOffset(char character) {
  for (uint32_t k = 0; GlyphOrder[k] != '\0'; ++k) {
    if (GlyphOrder[k] == character) return 8 * k;
  }
  return 0;   // unknown bytes, lower case and NUL included, draw as "A"
}

}  // namespace zelvo
