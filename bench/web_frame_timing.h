// The intro page's frame benchmark: the time of the loop passes that presented a frame (compose, blit,
// colour conversion, put to the canvas) and, measured among them under the same conditions, plain copies
// of the picture's screen lines. The page reads the means through zelvo_present_ms, zelvo_presents_timed
// and zelvo_plain_copy_ms (zelvoTest.frameTiming()). Web build only.
#pragma once

namespace zelvo {

// Counts a loop pass that presented a frame and took passMs; every 120th such pass also times a batch of
// 50 plain copies.
void RecordPresentedPass(double passMs);

}  // namespace zelvo
