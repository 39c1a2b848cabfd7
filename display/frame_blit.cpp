// The 2 x 2 blit of the visible FrameBuffer band to the screen through the ColourTable.
#include "display/frame_blit.h"

#include <bit>
#include <cstddef>
#include <cstring>

// ZELVO_PORTABLE_BLIT takes the plain path on every machine (its tests run it where SSE2 exists).
#if defined(__SSE2__) && !defined(ZELVO_PORTABLE_BLIT)
#define ZELVO_SSE2_BLIT 1
#include <emmintrin.h>
#endif

namespace zelvo {

namespace {

static_assert(std::endian::native == std::endian::little, "table words and screen pixels are little-endian");
static_assert(sizeof(ColourEntry) == 8, "an entry is its upper word followed by its lower word");

// One source row: 400 pixels to 1600 bytes of the upper line and 1600 of the lower.
void BlitRow(const uint8_t* source, const ColourTable& colours, uint8_t* upper, uint8_t* lower) {
#if defined(ZELVO_SSE2_BLIT)
  // Four pixels at a time: their four entries are gathered into one 16-byte store per line. A store
  // unit that takes one store per cycle is what bounds the blit, so fewer, wider stores are what count.
  const auto* entries = reinterpret_cast<const uint8_t*>(colours.entries);
  auto entry = [entries](uint32_t value) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(entries + 8 * value));
  };
  for (int x = 0; x < kFrameWidth; x += 4) {
    uint32_t four;   // the lowest byte is the leftmost pixel
    std::memcpy(&four, source + x, 4);
    __m128i upperWords;
    __m128i lowerWords;
    if (four == (four & 0xFFu) * 0x01010101u) {
      // Four equal pixels, as in most of the bands: one entry, spread.
      const __m128i e = entry(four & 0xFFu);
      upperWords = _mm_shuffle_epi32(e, 0x00);
      lowerWords = _mm_shuffle_epi32(e, 0x55);
    } else {
      const __m128i a = _mm_unpacklo_epi32(entry(four & 0xFFu), entry((four >> 8) & 0xFFu));    // u0 u1 l0 l1
      const __m128i b = _mm_unpacklo_epi32(entry((four >> 16) & 0xFFu), entry(four >> 24));     // u2 u3 l2 l3
      upperWords = _mm_unpacklo_epi64(a, b);
      lowerWords = _mm_unpackhi_epi64(a, b);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(upper + 4 * x), upperWords);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lower + 4 * x), lowerWords);
  }
#else
  // Two pixels at a time, one 8-byte store per line.
  for (int x = 0; x < kFrameWidth; x += 2) {
    const ColourEntry& a = colours.entries[source[x]];
    const ColourEntry& b = colours.entries[source[x + 1]];
    const uint64_t upperWords = uint64_t{a.upper} | uint64_t{b.upper} << 32;
    const uint64_t lowerWords = uint64_t{a.lower} | uint64_t{b.lower} << 32;
    std::memcpy(upper + 4 * x, &upperWords, 8);
    std::memcpy(lower + 4 * x, &lowerWords, 8);
  }
#endif
}

}  // namespace

void BlitFrame(const FrameBuffer& frame, const ColourTable& colours, uint8_t* firstPixel, int32_t pitch) {
  const uint8_t* source = frame.pixels + PixelOffset(kFirstShownRow, 0);
  uint8_t* upper = firstPixel + ptrdiff_t{kFirstPictureLine} * pitch;
  for (int row = 0; row < kShownRows; ++row) {
    BlitRow(source, colours, upper, upper + pitch);
    source += kFrameWidth;
    upper += ptrdiff_t{2} * pitch;
  }
}

}  // namespace zelvo
