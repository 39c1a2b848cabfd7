// The output stage: a plain conversion when every setting is neutral, the full chain otherwise.
#include "player/output_stage.h"

namespace zelvo {

namespace {

constexpr int64_t kStereoUnity = int64_t{1} << kStereoWeightBits;
constexpr int kFadeBits = 16;

bool FadeTouches(const FadeWindow& fade, uint64_t firstFrame, int frames) {
  return fade.fadeFrames != 0 && firstFrame + static_cast<uint64_t>(frames) > fade.endFrame - fade.fadeFrames;
}

}  // namespace

void ConfigureOutputStage(OutputStage& stage, const OutputStageSettings& settings) {
  const int64_t percent = settings.stereoPercent > 100 ? 100 : settings.stereoPercent;
  stage.sameWeight = ((100 + percent) * kStereoUnity + 100) / 200;
  stage.otherWeight = kStereoUnity - stage.sameWeight;
  stage.filters.machine = settings.filter;
  stage.filters.led = settings.led;
  int32_t tenths = settings.gainTenthsDb;
  if (tenths < kMinGainTenthsDb) tenths = kMinGainTenthsDb;
  if (tenths > kMaxGainTenthsDb) tenths = kMaxGainTenthsDb;
  stage.gainFactor = GainFactor(tenths);
}

void ResetOutputStage(OutputStage& stage) {
  ResetFilterChain(stage.filters);
  stage.clipped = 0;
}

void ProcessOutput(OutputStage& stage, const MixFrame* sums, int frames, uint64_t firstFrame,
                   const FadeWindow& fade, int16_t* out) {
  const bool stereo = stage.sameWeight != kStereoUnity;
  const bool filtered = FilterChainActive(stage.filters);
  const bool gain = stage.gainFactor != kUnityGainFactor;
  const bool fading = FadeTouches(fade, firstFrame, frames);
  if (!stereo && !filtered && !gain && !fading) {
    // The intro's conversion: the upper 16 bits of each 32-bit sum, which always fit.
    for (int f = 0; f < frames; ++f) {
      out[2 * f] = static_cast<int16_t>(sums[f].left >> 16);
      out[2 * f + 1] = static_cast<int16_t>(sums[f].right >> 16);
    }
    return;
  }

  int64_t* left = stage.left;
  int64_t* right = stage.right;
  if (stereo) {
    // l x same + r x other = r x 65536 + (l - r) x same, and the same for the right: one product.
    const int64_t same = stage.sameWeight;
    for (int f = 0; f < frames; ++f) {
      const int64_t l = sums[f].left;
      const int64_t r = sums[f].right;
      const int64_t d = (l - r) * same;
      left[f] = ((r << kStereoWeightBits) + d) >> kStereoWeightBits;
      right[f] = ((l << kStereoWeightBits) - d) >> kStereoWeightBits;
    }
  } else {
    for (int f = 0; f < frames; ++f) {
      left[f] = sums[f].left;
      right[f] = sums[f].right;
    }
  }
  if (filtered) FilterChainFrames(stage.filters, left, right, frames);
  if (gain) {
    const int64_t factor = stage.gainFactor;
    for (int f = 0; f < frames; ++f) {
      left[f] = (left[f] * factor) >> kGainFactorBits;
      right[f] = (right[f] * factor) >> kGainFactorBits;
    }
  }
  if (fading) {
    const uint64_t fadeStart = fade.endFrame - fade.fadeFrames;
    for (int f = 0; f < frames; ++f) {
      const uint64_t frame = firstFrame + static_cast<uint64_t>(f);
      if (frame < fadeStart) continue;
      const uint64_t remaining = frame < fade.endFrame ? fade.endFrame - frame : 0;
      const auto factor = static_cast<int64_t>((remaining << kFadeBits) / fade.fadeFrames);
      left[f] = (left[f] * factor) >> kFadeBits;
      right[f] = (right[f] * factor) >> kFadeBits;
    }
  }
  uint64_t clipped = 0;
  for (int f = 0; f < frames; ++f) {
    const int64_t l = left[f] >> 16;
    const int64_t r = right[f] >> 16;
    const int64_t cl = l < INT16_MIN ? INT16_MIN : (l > INT16_MAX ? INT16_MAX : l);
    const int64_t cr = r < INT16_MIN ? INT16_MIN : (r > INT16_MAX ? INT16_MAX : r);
    clipped += static_cast<uint64_t>(cl != l) + static_cast<uint64_t>(cr != r);
    out[2 * f] = static_cast<int16_t>(cl);
    out[2 * f + 1] = static_cast<int16_t>(cr);
  }
  stage.clipped += clipped;
}

}  // namespace zelvo
