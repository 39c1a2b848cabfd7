// The output stage: a plain conversion when every setting is neutral, the full chain otherwise.
#include "player/output_stage.h"

#include "player/output_stage_vector.h"

namespace zelvo {

namespace {

constexpr int64_t kStereoUnity = int64_t{1} << kStereoWeightBits;
constexpr int kFadeBits = 16;

bool FadeTouches(const FadeWindow& fade, uint64_t firstFrame, int frames) {
  return fade.fadeFrames != 0 && firstFrame + static_cast<uint64_t>(frames) > fade.endFrame - fade.fadeFrames;
}

// Clips a sample's upper bits to 16 bits, counting the samples that did not fit. Clipping is rare, so
// the test is one comparison and a jump that is nearly always predicted.
inline int16_t ClipSample(int64_t sum, uint64_t& clipped) {
  const int64_t v = sum >> 16;
  if (static_cast<uint64_t>(v - INT16_MIN) > uint64_t{UINT16_MAX}) [[unlikely]] {
    ++clipped;
    return v < 0 ? INT16_MIN : INT16_MAX;
  }
  return static_cast<int16_t>(v);
}

// Separation, filters, gain and clipping, both channels together: the filters' recursions leave the
// processor idle between their steps, and the other channel and stages fill it. Two passes over the
// block, with the LED filter in the second, keep every filter's memory in registers.
// kLowPass is the machine's low-pass (null: no machine filter).
template <bool kStereo, const FirstOrderCoefficients* kLowPass, bool kLed, bool kGain>
void ProcessFrames(OutputStage& stage, const MixFrame* sums, int frames, int16_t* out) {
  const int64_t same = stage.sameWeight;
  ChannelFilterState& l = stage.filters.channels[0];
  ChannelFilterState& r = stage.filters.channels[1];
  int64_t* const left = stage.left;
  int64_t* const right = stage.right;
  {
    FirstOrderState lh = l.highPass, ll = l.lowPass, rh = r.highPass, rl = r.lowPass;
    for (int f = 0; f < frames; ++f) {
      int64_t x = sums[f].left;
      int64_t y = sums[f].right;
      if constexpr (kStereo) {
        // (r x 65536 + d) >> 16 is r + (d >> 16): the low 16 bits come from d alone.
        const int64_t d = (x - y) * same;
        const int64_t mixedLeft = y + (d >> kStereoWeightBits);
        y = x + ((-d) >> kStereoWeightBits);
        x = mixedLeft;
      }
      if constexpr (kLowPass != nullptr) {
        x = FilterSample(*kLowPass, ll, FilterSample(kHighPass, lh, x));
        y = FilterSample(*kLowPass, rl, FilterSample(kHighPass, rh, y));
      }
      left[f] = x;
      right[f] = y;
    }
    l.highPass = lh;
    l.lowPass = ll;
    r.highPass = rh;
    r.lowPass = rl;
  }
  const int64_t factor = stage.gainFactor;
  SecondOrderState le = l.led, re = r.led;
  uint64_t clipped = 0;
  for (int f = 0; f < frames; ++f) {
    int64_t x = left[f];
    int64_t y = right[f];
    if constexpr (kLed) {
      x = FilterSample(kLedLowPass, le, x);
      y = FilterSample(kLedLowPass, re, y);
    }
    if constexpr (kGain) {
      x = (x * factor) >> kGainFactorBits;
      y = (y * factor) >> kGainFactorBits;
    }
    out[2 * f] = ClipSample(x, clipped);
    out[2 * f + 1] = ClipSample(y, clipped);
  }
  l.led = le;
  r.led = re;
  stage.clipped += clipped;
}

using FramesFunction = void (*)(OutputStage&, const MixFrame*, int, int16_t*);

// The pass for the chosen machine filter, LED filter and gain, with or without separation.
template <const FirstOrderCoefficients* kLowPass, bool kLed, bool kGain>
FramesFunction PickStereo(bool stereo) {
  return stereo ? ProcessFrames<true, kLowPass, kLed, kGain> : ProcessFrames<false, kLowPass, kLed, kGain>;
}
template <const FirstOrderCoefficients* kLowPass, bool kLed>
FramesFunction PickGain(bool stereo, bool gain) {
  return gain ? PickStereo<kLowPass, kLed, true>(stereo) : PickStereo<kLowPass, kLed, false>(stereo);
}
template <const FirstOrderCoefficients* kLowPass>
FramesFunction PickLed(bool stereo, bool gain, bool led) {
  return led ? PickGain<kLowPass, true>(stereo, gain) : PickGain<kLowPass, false>(stereo, gain);
}
FramesFunction PickFrames(const OutputStage& stage, bool stereo, bool gain) {
  const bool led = stage.filters.led;
  switch (stage.filters.machine) {
    case OutputFilter::kA500: return PickLed<&kA500LowPass>(stereo, gain, led);
    case OutputFilter::kA1200: return PickLed<&kA1200LowPass>(stereo, gain, led);
    case OutputFilter::kNone: break;
  }
  return PickLed<nullptr>(stereo, gain, led);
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
  if (!fading) {
    if (stage.loop != OutputLoop::kScalar && VectorOutputAvailable()) {
      ProcessFramesVector(stage, sums, frames, out);
      return;
    }
    PickFrames(stage, stereo, gain)(stage, sums, frames, out);
    return;
  }

  // A block that the fade touches: one stage after the other over the whole block.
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
