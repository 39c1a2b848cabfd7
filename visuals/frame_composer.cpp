// Frame composition: the two bands, then bars, sprite and credits page in that order, only while the
// program is active.
#include "visuals/frame_composer.h"

#include <cstring>

#include "assets/picture/credits_picture.h"

namespace zelvo {

static_assert(kFontStride == kPictureWidth, "the font is read in rows of the credits picture");

void StartVisuals(IntroVisuals& visuals, uint32_t nowMs) {
  visuals.pager.FontBase = CreditsPicturePixels().data();
  ResetPager(visuals.pager);
  visuals.sprite.lastToggleTick = nowMs;
}

void ClearFrame(FrameBuffer& frame) {
  const size_t split = PixelOffset(kBandSplitRow, 0);
  std::memset(frame.pixels, kUpperBandColour, split);
  std::memset(frame.pixels + split, kLowerBandColour, kFrameBytes - split);
}

void ComposeFrame(IntroVisuals& visuals, FrameBuffer& frame, uint32_t activeFlag, uint32_t nowMs) {
  if (activeFlag == 0) return;   // inactive: the picture and every animation stand still
  ClearFrame(frame);
  DrawSineBars(visuals.sineBars, frame);
  UpdateSprite(visuals.sprite, frame, nowMs);
  StepPager(visuals.pager, frame);
}

}  // namespace zelvo
