// The animated sprite: the 300 ms frame switch and the eight-times blow-up with its shadow.
#include "visuals/animated_sprite.h"

#include <cstring>

#include "assets/picture/credits_picture.h"

namespace zelvo {
namespace {

// ORs bit 7 into four pixels at once.
void ShadowFour(uint8_t* pixels) {
  uint32_t word;
  std::memcpy(&word, pixels, 4);
  word |= 0x80808080u;
  std::memcpy(pixels, &word, 4);
}

}  // namespace

void UpdateSprite(AnimatedSprite& sprite, FrameBuffer& frame, uint32_t nowMs) {
  // Read as signed so that the blink keeps going across the 2^32 wrap of the clock, and a clock that
  // seems to run backwards never switches.
  const auto elapsed = static_cast<int32_t>(nowMs - sprite.lastToggleTick);
  if (elapsed >= kSpriteFrameMs) {
    sprite.frameFlag = ~sprite.frameFlag;
    sprite.lastToggleTick = nowMs;   // the time of this frame, not the old tick plus 300
  }
  DrawSprite(sprite, frame);
}

void DrawSprite(const AnimatedSprite& sprite, FrameBuffer& frame) {
  const uint8_t* source = CreditsPicturePixels().data() + kSpriteFirstRow * kPictureWidth +
                          (sprite.frameFlag != 0 ? kSpriteSize : 0);
  for (int r = 0; r < kSpriteSize; ++r) {
    for (int c = 0; c < kSpriteSize; ++c) {
      const uint8_t v = source[static_cast<size_t>(r) * kPictureWidth + static_cast<size_t>(c)];
      if (v == 0) continue;   // transparent: no block, no shadow
      const uint32_t colour = v * 0x01010101u;   // the value in all four bytes of a word
      const int top = kSpriteTopRow + r * kSpriteScale;
      const int left = kSpriteLeftColumn + c * kSpriteScale;
      // Shadow row first, then the block row: any shadow that falls on the sprite lies in a row that is
      // written later, so the sprite always shows its plain colours.
      for (int k = 0; k < kSpriteScale; ++k) {
        uint8_t* shadow = &frame.pixels[PixelOffset(top + kShadowDistance + k, left + kShadowDistance)];
        ShadowFour(shadow);
        ShadowFour(shadow + 4);
        uint8_t* block = &frame.pixels[PixelOffset(top + k, left)];
        std::memcpy(block, &colour, 4);
        std::memcpy(block + 4, &colour, 4);
      }
    }
  }
}

}  // namespace zelvo
