// The credits pager: page life cycle (331 frames of text, 10 empty), page fetch from the PageTable,
// and the drawing of the text in the 8 x 8 font with its drop shadow.
#include "visuals/credits_pager.h"

#include <array>
#include <cassert>
#include <cstring>

#include "assets/pages/credits_pages.h"

namespace zelvo {

namespace {

// GlyphOffset for every byte at once: 8 times the first place of the byte in GlyphOrder, 0 ("A") for
// the bytes that are not there.
constexpr std::array<uint16_t, 256> MakeGlyphOffsets() {
  std::array<uint16_t, 256> offsets{};
  for (size_t k = sizeof GlyphOrder - 1; k-- > 0;) {   // backwards: the first place wins
    offsets[static_cast<uint8_t>(GlyphOrder[k])] = static_cast<uint16_t>(8 * k);
  }
  return offsets;
}

constexpr std::array<uint16_t, 256> kGlyphOffsets = MakeGlyphOffsets();

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;   // the low seven bits of each of eight bytes

// 0x80 in each byte of eight that is not 0, 0 in the others (no carry crosses a byte).
constexpr uint64_t LitBytes(uint64_t bytes) { return (((bytes & kLow7) + kLow7) | bytes) & ~kLow7; }

}  // namespace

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
  // A glyph row of eight pixels at a time. Its pixels go first, its shadow (4 rows down, 4 columns
  // right) after: the same picture as pixel by pixel, since a row's shadow lies on another row, one
  // that is drawn later.
  for (int y = 0; y < 8; ++y) {
    uint64_t font;
    std::memcpy(&font, glyph + y * kFontStride, 8);   // the lowest byte is the leftmost pixel
    if (font == 0) continue;   // a transparent row
    const uint64_t lit = LitBytes(font);
    const uint64_t opaque = (lit >> 7) * 0xFF;   // 0xFF where the font has a pixel
    uint8_t* pixels = &frame.pixels[PixelOffset(row + y, column)];
    uint64_t under;
    std::memcpy(&under, pixels, 8);
    under = (under & ~opaque) | font;
    std::memcpy(pixels, &under, 8);
    uint8_t* shadow = &frame.pixels[PixelOffset(row + y + 4, column + 4)];
    std::memcpy(&under, shadow, 8);
    under |= lit;
    std::memcpy(shadow, &under, 8);
  }
}

uint32_t GlyphOffset(char character) {
  return kGlyphOffsets[static_cast<uint8_t>(character)];   // unknown bytes, lower case and NUL: "A"
}

}  // namespace zelvo
