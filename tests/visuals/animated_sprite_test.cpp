// The animated sprite: the 300 ms switch read as a signed difference, and the blown-up drawing with
// its shadow compared with drawing the whole shadow first and the whole sprite after.
#include "visuals/animated_sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "assets/picture/credits_picture.h"
#include "visuals/frame_composer.h"
#include "visuals/sine_bars.h"

namespace zelvo {
namespace {

struct ToggleCase {
  uint32_t lastToggleTick;
  uint32_t now;
  bool switches;
};

TEST(UpdateSprite, SwitchesFrom300MsOnReadingTheDifferenceSigned) {
  const ToggleCase cases[] = {
      {1000, 1299, false},
      {1000, 1300, true},
      {1000, 1000, false},
      {0, 500, true},                      // the first frame after the start-up pause
      {0xFFFFFF00u, 0x0000002Bu, false},   // 299 ms across the wrap of the clock
      {0xFFFFFF00u, 0x0000002Cu, true},    // 300 ms across the wrap
      {5000, 4000, false},                 // the clock seems to run backwards: never switch
      {0, 0x80000000u, false},             // 2^31 reads as negative
      {0, 0x7FFFFFFFu, true},
  };
  auto frame = std::make_unique<FrameBuffer>();
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lastToggleTick << " -> " << c.now);
    AnimatedSprite sprite;
    sprite.lastToggleTick = c.lastToggleTick;
    UpdateSprite(sprite, *frame, c.now);
    EXPECT_EQ(sprite.frameFlag, c.switches ? 0xFFFFFFFFu : 0u);
    EXPECT_EQ(sprite.lastToggleTick, c.switches ? c.now : c.lastToggleTick);
  }
}

TEST(UpdateSprite, RestartsThe300MsFromTheTickOfTheSwitch) {
  auto frame = std::make_unique<FrameBuffer>();
  AnimatedSprite sprite;
  const std::pair<uint32_t, uint32_t> steps[] = {
      // now, frameFlag afterwards
      {500, 0xFFFFFFFFu}, {799, 0xFFFFFFFFu}, {810, 0u}, {1109, 0u}, {1110, 0xFFFFFFFFu},
  };
  for (const auto& [now, flag] : steps) {
    UpdateSprite(sprite, *frame, now);
    EXPECT_EQ(sprite.frameFlag, flag) << now;
  }
  EXPECT_EQ(sprite.lastToggleTick, 1110u);
}

// The same picture as the sprite promises: its whole shadow first, then its whole sprite.
std::unique_ptr<FrameBuffer> ShadowThenSprite(const FrameBuffer& background, int frameIndex) {
  auto expected = std::make_unique<FrameBuffer>(background);
  const uint8_t* pixels = CreditsPicturePixels().data() + 9 * 376 + 16 * frameIndex;
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) {
        const uint8_t v = pixels[r * 376 + c];
        if (v == 0) continue;
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            if (pass == 0) expected->pixels[PixelOffset(90 + 8 * r + y, 24 + 8 * c + x)] |= 0x80;
            if (pass == 1) expected->pixels[PixelOffset(86 + 8 * r + y, 20 + 8 * c + x)] = v;
          }
        }
      }
    }
  }
  return expected;
}

TEST(DrawSprite, ShowsPlainColoursWithTheShadowOnlyAroundAndStaysInItsBox) {
  // Background: the two bands and a wave of bars, as the sprite finds them in a composed frame.
  auto background = std::make_unique<FrameBuffer>();
  ClearFrame(*background);
  SineBars bars;
  for (int f = 0; f < 150; ++f) DrawSineBars(bars, *background);   // a wave with swing under the sprite

  for (int frameIndex = 0; frameIndex < 2; ++frameIndex) {
    SCOPED_TRACE(frameIndex);
    auto frame = std::make_unique<FrameBuffer>(*background);
    AnimatedSprite sprite;
    sprite.frameFlag = frameIndex == 0 ? 0u : 0xFFFFFFFFu;
    DrawSprite(sprite, *frame);

    const auto expected = ShadowThenSprite(*background, frameIndex);
    EXPECT_TRUE(std::equal(std::begin(frame->pixels), std::end(frame->pixels), std::begin(expected->pixels)));

    std::set<std::pair<int, int>> shadowed;   // (before, after) of every pixel that only gained bit 7
    for (int row = 0; row < kFrameHeight; ++row) {
      for (int column = 0; column < kFrameWidth; ++column) {
        const uint8_t before = background->pixels[PixelOffset(row, column)];
        const uint8_t after = frame->pixels[PixelOffset(row, column)];
        if (before == after) continue;
        ASSERT_TRUE(row >= 86 && row <= 217 && column >= 20 && column <= 151) << row << "," << column;
        if (after == (before | 0x80)) shadowed.insert({before, after});
      }
    }
    // Band and bar pixels under the shadow keep their colour and only gain bit 7.
    const std::set<std::pair<int, int>> expectedShadows = {{0, 128}, {25, 153}, {64, 192}};
    EXPECT_EQ(shadowed, expectedShadows);
  }
}

TEST(DrawSprite, AnyNonZeroFlagSelectsFrame1) {
  auto withOnes = std::make_unique<FrameBuffer>();
  auto withOne = std::make_unique<FrameBuffer>();
  ClearFrame(*withOnes);
  ClearFrame(*withOne);
  AnimatedSprite sprite;
  sprite.frameFlag = 0xFFFFFFFFu;
  DrawSprite(sprite, *withOnes);
  sprite.frameFlag = 1;
  DrawSprite(sprite, *withOne);
  EXPECT_TRUE(std::equal(std::begin(withOnes->pixels), std::end(withOnes->pixels), std::begin(withOne->pixels)));
}

}  // namespace
}  // namespace zelvo
