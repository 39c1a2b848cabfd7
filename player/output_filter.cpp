// The output filter chain, run a block at a time: one loop per stage keeps each loop tight.
#include "player/output_filter.h"

namespace zelvo {

namespace {

template <typename Coefficients, typename State>
void FilterBlock(const Coefficients& c, State& state, int64_t* samples, int count) {
  State s = state;   // a local copy stays in registers through the loop
  for (int i = 0; i < count; ++i) samples[i] = FilterSample(c, s, samples[i]);
  // The memory is written back so that the next block continues the filter where this one stopped.
  state = s;
}

// Both channels, every active stage, one frame at a time.
template <bool kMachine, bool kLed>
void FilterFrames(OutputFilterChain& chain, const FirstOrderCoefficients& lowPass, int64_t* left,
                  int64_t* right, int count) {
  // Both channels' memories are copied in and written back after the loop, so a block split over
  // two calls gives the same output as one call.
  ChannelFilterState l = chain.channels[0];
  ChannelFilterState r = chain.channels[1];
  for (int i = 0; i < count; ++i) {
    int64_t x = left[i];
    int64_t y = right[i];
    if constexpr (kMachine) {
      // High-pass first, then low-pass, the same order as FilterChainBlock, so that both paths
      // give equal results.
      x = FilterSample(lowPass, l.lowPass, FilterSample(kHighPass, l.highPass, x));
      y = FilterSample(lowPass, r.lowPass, FilterSample(kHighPass, r.highPass, y));
    }
    if constexpr (kLed) {
      x = FilterSample(kLedLowPass, l.led, x);
      y = FilterSample(kLedLowPass, r.led, y);
    }
    left[i] = x;
    right[i] = y;
  }
  chain.channels[0] = l;
  chain.channels[1] = r;
}

}  // namespace

void FilterChainFrames(OutputFilterChain& chain, int64_t* left, int64_t* right, int count) {
  // The A1200 low-pass is picked for kNone too, but it is only read when machine is true.
  const FirstOrderCoefficients& lowPass = chain.machine == OutputFilter::kA500 ? kA500LowPass : kA1200LowPass;
  const bool machine = chain.machine != OutputFilter::kNone;
  if (machine && chain.led) {
    FilterFrames<true, true>(chain, lowPass, left, right, count);
  } else if (machine) {
    FilterFrames<true, false>(chain, lowPass, left, right, count);
  } else if (chain.led) {
    // When neither the machine nor the LED filter is on, no branch runs: the samples and the
    // filter memory stay untouched.
    FilterFrames<false, true>(chain, lowPass, left, right, count);
  }
}

void FilterChainBlock(OutputFilterChain& chain, int channel, int64_t* samples, int count) {
  // channel indexes the two-entry array directly, so it must be 0 or 1.
  ChannelFilterState& state = chain.channels[channel];
  if (chain.machine != OutputFilter::kNone) {
    FilterBlock(kHighPass, state.highPass, samples, count);
    FilterBlock(chain.machine == OutputFilter::kA500 ? kA500LowPass : kA1200LowPass, state.lowPass, samples,
                count);
  }
  if (chain.led) FilterBlock(kLedLowPass, state.led, samples, count);
}

void ResetFilterChain(OutputFilterChain& chain) {
  // Only the memories are cleared; the chosen machine and the LED setting stay as they were.
  for (ChannelFilterState& state : chain.channels) state = ChannelFilterState{};
}

}  // namespace zelvo
