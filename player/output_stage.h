// The output stage between the mixer's 32-bit sums and the 16-bit frames a listener hears: stereo
// separation, the Amiga's output filters, a gain and a fade, with clipping instead of wrap-around.
// With its neutral settings it writes the upper 16 bits of every sum, exactly as ConvertTick does.
#pragma once

#include <cstdint>

#include "audio/paula_voice.h"
#include "player/decibel_gain.h"
#include "player/output_filter.h"

namespace zelvo {

struct OutputStageSettings {
  uint32_t stereoPercent = 100;   // 100: the mix as it is; 0: left = right (clamped to 100)
  OutputFilter filter = OutputFilter::kNone;
  bool led = false;
  int32_t gainTenthsDb = 0;       // in 0.1 dB, clamped to kMinGainTenthsDb..kMaxGainTenthsDb
};

// Where a block lies in the song's frames, for the fade over the last fadeFrames before endFrame.
struct FadeWindow {
  uint64_t endFrame = 0;
  uint64_t fadeFrames = 0;        // 0: no fade
};

// Stereo weights: a channel keeps `sameWeight`/65536 of itself and takes `otherWeight`/65536 of the
// other channel, sameWeight = round((100 + percent) / 200 x 65536) (halves up), otherWeight =
// 65536 - sameWeight; the weighted sum of the two 32-bit sums is rounded down. So 100 % keeps every
// sum as it is, and 0 % gives both channels the same weights: left = right.
constexpr int kStereoWeightBits = 16;

// Which loop runs a block outside a fade. The loops give the same bytes; tests pick each to compare them.
enum class OutputLoop : uint8_t {
  kFastest,                // the quickest this processor has
  kScalar,                 // 64-bit scalar registers
  kVectorSplitMultiply,    // vector registers, each 64-bit product of the recursions as two 32-bit ones
  kVectorWideMultiply,     // vector registers, 64-bit vector multiplies throughout
};

struct OutputStage {
  int64_t sameWeight = int64_t{1} << kStereoWeightBits;
  int64_t otherWeight = 0;
  int64_t gainFactor = kUnityGainFactor;
  OutputFilterChain filters;
  uint64_t clipped = 0;           // output samples that the gain drove past the 16-bit range
  OutputLoop loop = OutputLoop::kFastest;
  int64_t left[kTickFrames];      // working memory for one tick
  int64_t right[kTickFrames];
  int64_t work[2 * kTickFrames];  // the vector loop's: one tick's frames, left and right in turn
};

// Takes new settings; the filter memory is kept, so a change does not click.
void ConfigureOutputStage(OutputStage& stage, const OutputStageSettings& settings);

// Clears the filter memory and the clip count.
void ResetOutputStage(OutputStage& stage);

// Turns `frames` (at most one tick) mix sums into 16-bit stereo frames (left, right, native order).
// `firstFrame` is the song frame of sums[0]; frames inside the fade window are faded linearly, the
// factor (frames left to the end) / fadeFrames kept to 16 fraction bits. Samples beyond the 16-bit
// range are clipped and counted.
void ProcessOutput(OutputStage& stage, const MixFrame* sums, int frames, uint64_t firstFrame,
                   const FadeWindow& fade, int16_t* out);

}  // namespace zelvo
