// The animated sprite: a two-frame 16 x 16 sprite from the credits picture, blown up eight times to
// 128 x 128 on the left of the screen with a drop shadow, switching frames by the millisecond clock.
#pragma once

#include <cstdint>

#include "visuals/frame_buffer.h"

namespace zelvo {

struct AnimatedSprite {
  uint32_t lastToggleTick = 0;   // millisecond clock at the last frame switch
  uint32_t frameFlag = 0;        // 0 shows frame 0, any other value frame 1
};

inline constexpr int kSpriteTopRow = 86;          // frame buffer row of the sprite's top left pixel
inline constexpr int kSpriteLeftColumn = 20;      // frame buffer column of the sprite's top left pixel
inline constexpr int kSpriteScale = 8;            // each sprite pixel becomes an 8 x 8 block
inline constexpr int kSpriteSize = 16;            // sprite frames are 16 x 16 pixels
inline constexpr int kShadowDistance = 4;         // shadows fall 4 rows down and 4 columns right
inline constexpr int32_t kSpriteFrameMs = 300;    // a frame stays up at least this long

// Switches the frame when nowMs - lastToggleTick, read as a signed 32-bit number, is 300 or more
// (so the blink survives the clock's wrap), then draws the sprite.
void UpdateSprite(AnimatedSprite& sprite, FrameBuffer& frame, uint32_t nowMs);

// Draws the frame that frameFlag selects: per non-zero sprite pixel an 8 x 8 block of its colour, its
// shadow (bit 7 ORed) 4 rows down and 4 columns right. Touches rows 86-217 and columns 20-151 only.
void DrawSprite(const AnimatedSprite& sprite, FrameBuffer& frame);

}  // namespace zelvo
