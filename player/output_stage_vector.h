// The output stage's one-pass loop with both channels in one vector register, for processors with
// 64-bit vector multiplies and arithmetic shifts (AVX-512 VL and DQ). The arithmetic is the scalar
// loop's, operation for operation, so the bytes are the same; only the number of instructions differs.
#pragma once

#include "player/output_stage.h"

namespace zelvo {

// True when this processor runs ProcessFramesVector (checked at every call: cheap, and no lock).
bool VectorOutputAvailable();

// Separation, filters, LED, gain and clipping of `frames` sums, as the scalar one-pass loop does them.
// Only when VectorOutputAvailable().
void ProcessFramesVector(OutputStage& stage, const MixFrame* sums, int frames, int16_t* out);

}  // namespace zelvo
