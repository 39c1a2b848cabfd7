// Frame composition: the gate of the active flag, the first frame after start-up, what every frame
// leaves in the rows nobody draws, the resumption after an inactive spell, and a recorded run.
#include "visuals/frame_composer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "assets/pages/credits_pages.h"
#include "tests/support/fnv_hash.h"

namespace zelvo {
namespace {

using testing::Fnv1a;
using testing::kFnvStart;

struct Intro {
  std::unique_ptr<IntroVisuals> visuals = std::make_unique<IntroVisuals>();
  std::unique_ptr<FrameBuffer> frame = std::make_unique<FrameBuffer>();
  Intro() { StartVisuals(*visuals, 0); }
};

// The time of frame n (from 1) at 60 frames a second after the 500 ms start-up pause.
uint32_t At60(uint32_t n) { return 500 + (n - 1) * 1000 / 60; }

TEST(ComposeFrame, DoesNothingWhileInactive) {
  Intro intro;
  for (uint32_t n = 1; n <= 5; ++n) ComposeFrame(*intro.visuals, *intro.frame, 1, At60(n));
  const IntroVisuals visualsBefore = *intro.visuals;
  const auto frameBefore = std::make_unique<FrameBuffer>(*intro.frame);
  ComposeFrame(*intro.visuals, *intro.frame, 0, 100000);
  ComposeFrame(*intro.visuals, *intro.frame, 0, 200000);
  EXPECT_EQ(std::memcmp(intro.frame->pixels, frameBefore->pixels, kFrameBytes), 0);
  EXPECT_EQ(std::memcmp(&intro.visuals->sineBars, &visualsBefore.sineBars, sizeof(SineBars)), 0);
  EXPECT_EQ(intro.visuals->sprite.frameFlag, visualsBefore.sprite.frameFlag);
  EXPECT_EQ(intro.visuals->sprite.lastToggleTick, visualsBefore.sprite.lastToggleTick);
  EXPECT_EQ(intro.visuals->pager.pageCountdown, visualsBefore.pager.pageCountdown);
  EXPECT_EQ(intro.visuals->pager.pageIndex, visualsBefore.pager.pageIndex);
}

TEST(ComposeFrame, FirstFrameShowsPageOneSpriteFrameOneAndBarsFromPhaseZero) {
  Intro intro;
  ComposeFrame(*intro.visuals, *intro.frame, 1, 500);
  EXPECT_NE(intro.visuals->sprite.frameFlag, 0u);
  EXPECT_EQ(intro.visuals->sprite.lastToggleTick, 500u);
  EXPECT_EQ(std::memcmp(intro.visuals->pager.pageBuffer, CreditsPages()[0].data(), kPageLength), 0);
  // Column 0 lies left of the sprite: bar of 40, then the tip, then the lower band.
  const uint8_t* pixels = intro.frame->pixels;
  for (int row = 0; row < 140; ++row) EXPECT_EQ(pixels[PixelOffset(row, 0)], 0) << row;
  EXPECT_EQ(pixels[PixelOffset(140, 0)], 64);
  EXPECT_EQ(pixels[PixelOffset(141, 0)], 64);
  for (int row = 142; row < kFrameHeight; ++row) EXPECT_EQ(pixels[PixelOffset(row, 0)], 25) << row;
}

TEST(ComposeFrame, RedrawsEverythingAndNeverReachesTheHiddenRows) {
  Intro intro;
  std::fill(std::begin(intro.frame->pixels), std::end(intro.frame->pixels), 0xEE);
  bool shadows[256] = {};
  for (uint32_t n = 1; n <= 2400; ++n) {
    ComposeFrame(*intro.visuals, *intro.frame, 1, At60(n));
    const uint8_t* pixels = intro.frame->pixels;
    const auto upperBand = [](uint8_t v) { return v == 0; };
    const auto lowerBand = [](uint8_t v) { return v == 25; };
    ASSERT_TRUE(std::all_of(pixels, pixels + PixelOffset(32, 0), upperBand)) << n;
    ASSERT_TRUE(std::all_of(pixels + PixelOffset(268, 0), pixels + kFrameBytes, lowerBand)) << n;
    for (size_t i = 0; i < kFrameBytes; ++i) {
      ASSERT_NE(pixels[i], 0xEE) << "pixel " << i << " not redrawn in frame " << n;
      if (pixels[i] >= 128) shadows[pixels[i]] = true;
    }
  }
  // A shadow only darkens what lies beneath it: band 0 -> 128, bar tip 64 -> 192, band 25 -> 153.
  for (int v = 128; v < 256; ++v) {
    const bool expected = v == 128 || v == 153 || v == 192;
    EXPECT_EQ(shadows[v], expected) << v;
  }
}

TEST(ComposeFrame, ResumesWhereItStoppedAfterAnInactiveSpell) {
  Intro intro;
  for (uint32_t n = 1; n <= 100; ++n) ComposeFrame(*intro.visuals, *intro.frame, 1, At60(n));
  const uint32_t flag = intro.visuals->sprite.frameFlag;
  const int32_t countdown = intro.visuals->pager.pageCountdown;
  const uint32_t lastToggle = intro.visuals->sprite.lastToggleTick;
  // Away for a minute: nothing composed. Back 1 ms after the last toggle plus a minute.
  for (uint32_t t = 0; t < 60000; t += 1000) ComposeFrame(*intro.visuals, *intro.frame, 0, lastToggle + t);
  ComposeFrame(*intro.visuals, *intro.frame, 1, lastToggle + 60001);
  EXPECT_EQ(intro.visuals->sprite.frameFlag, ~flag) << "the sprite switches at once";
  EXPECT_EQ(intro.visuals->pager.pageCountdown, countdown - 1) << "the pager goes on from its count";
}

// A recorded run at 60 frames a second through all seven pages: any change in what the intro draws
// shows here. After a deliberate change, look at the frames (zelvo-frames) and update the value.
TEST(ComposeFrame, RunMatchesItsRecordedHash) {
  Intro intro;
  uint64_t hash = kFnvStart;
  for (uint32_t n = 1; n <= 2388; ++n) {
    ComposeFrame(*intro.visuals, *intro.frame, 1, At60(n));
    if (n % 11 == 1) hash = Fnv1a(intro.frame->pixels, kFrameBytes, hash);
  }
  EXPECT_EQ(hash, 0x4ACBCA28FBDA066Du);
}

}  // namespace
}  // namespace zelvo
