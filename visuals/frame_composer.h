// Frame composition: draws one complete intro picture into the FrameBuffer from scratch (the two bands,
// the sine bars, the sprite, the credits page), gated by the active flag.
#pragma once

#include <cstdint>

#include "visuals/animated_sprite.h"
#include "visuals/credits_pager.h"
#include "visuals/frame_buffer.h"
#include "visuals/sine_bars.h"

namespace zelvo {

// The intro's visual state; the program owns one instance.
struct IntroVisuals {
  SineBars sineBars;
  AnimatedSprite sprite;
  CreditsPager pager;
};

inline constexpr uint8_t kUpperBandColour = 0;    // rows 0-99
inline constexpr uint8_t kLowerBandColour = 25;   // rows 100-299
inline constexpr int kBandSplitRow = 100;

// Start-up state: FontBase on the embedded picture's font strip, the pager reset, and the sprite's
// lastToggleTick at nowMs (the millisecond clock at start-up).
void StartVisuals(IntroVisuals& visuals, uint32_t nowMs);

// Fills rows 0-99 with 0 and rows 100-299 with 25: every pixel is rewritten.
void ClearFrame(FrameBuffer& frame);

// With activeFlag 0 returns at once (nothing drawn, nothing advanced); otherwise clears the frame,
// draws the bars, updates and draws the sprite (nowMs is the millisecond clock), steps and draws the
// pager, in that order.
void ComposeFrame(IntroVisuals& visuals, FrameBuffer& frame, uint32_t activeFlag, uint32_t nowMs);

}  // namespace zelvo
