// The flip pacer of the Windows backend: where Flip returns at once (Wine), frames are spaced one
// refresh apart on a steady beat; where Flip waits for the display itself, no wait is added.
#include "platform/win32/flip_pacer.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

constexpr int64_t kTicksPerSecond = 1'000'000;   // a microsecond counter

TEST(FlipPacer, RefreshRatesOutsideTheUsableRangeCountAsSixtyHertz) {
  struct Case {
    uint32_t reportedHz;
    int64_t period;
  };
  const Case cases[] = {
      {0, 16'666}, {1, 16'666}, {23, 16'666}, {24, 41'666}, {60, 16'666}, {75, 13'333}, {480, 2'083}, {481, 16'666},
  };
  for (const Case& c : cases) {
    FlipPacer pacer;
    pacer.Init(kTicksPerSecond, c.reportedHz);
    EXPECT_EQ(pacer.Period(), c.period) << c.reportedHz << " Hz";
  }
}

TEST(FlipPacer, FlipsThatDoNotWaitAreHeldToTheBeatWithoutDrift) {
  FlipPacer pacer;
  pacer.Init(kTicksPerSecond, 60);
  int64_t now = 5'000;
  EXPECT_EQ(pacer.AfterFlip(now), 0);   // the first flip sets the beat
  // Each frame takes 2 ms to draw and its flip returns at once; the waits are then rounded down to
  // whole milliseconds (Sleep), yet frame n still shows at 5000 + n periods.
  for (int frame = 1; frame <= 600; ++frame) {
    now += 2'000;
    const int64_t wait = pacer.AfterFlip(now);
    EXPECT_EQ(now + wait, 5'000 + frame * 16'666) << "frame " << frame;
    now += wait / 1'000 * 1'000;
  }
}

TEST(FlipPacer, FlipsThatWaitForTheDisplayGetNoSecondWait) {
  FlipPacer pacer;
  // A display running a little faster than it reports (16.6 ms) and one a little slower (16.8 ms),
  // each flip returning on its refresh: the pacer never adds a wait, so no refresh is missed.
  for (const int64_t refresh : {16'600, 16'800}) {
    pacer.Init(kTicksPerSecond, 60);
    for (int frame = 0; frame < 300; ++frame) {
      EXPECT_EQ(pacer.AfterFlip(frame * refresh), 0) << refresh << " frame " << frame;
    }
  }
}

TEST(FlipPacer, ALateFrameRestartsTheBeatInsteadOfRushingToCatchUp) {
  FlipPacer pacer;
  pacer.Init(kTicksPerSecond, 60);
  EXPECT_EQ(pacer.AfterFlip(0), 0);
  EXPECT_EQ(pacer.AfterFlip(50'000), 0);            // three refreshes late
  EXPECT_EQ(pacer.AfterFlip(51'000), 15'666);      // the next frame is one refresh after the late one
}

}  // namespace
}  // namespace zelvo
