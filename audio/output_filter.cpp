// The output filter chain, run a block at a time: one loop per stage keeps each loop tight.
#include "audio/output_filter.h"

namespace zelvo {

namespace {

template <typename Coefficients, typename State>
void FilterBlock(const Coefficients& c, State& state, int64_t* samples, int count) {
  State s = state;   // a local copy stays in registers through the loop
  for (int i = 0; i < count; ++i) samples[i] = FilterSample(c, s, samples[i]);
  state = s;
}

}  // namespace

void FilterChainBlock(OutputFilterChain& chain, int channel, int64_t* samples, int count) {
  ChannelFilterState& state = chain.channels[channel];
  if (chain.machine != OutputFilter::kNone) {
    FilterBlock(kHighPass, state.highPass, samples, count);
    FilterBlock(chain.machine == OutputFilter::kA500 ? kA500LowPass : kA1200LowPass, state.lowPass, samples,
                count);
  }
  if (chain.led) FilterBlock(kLedLowPass, state.led, samples, count);
}

void ResetFilterChain(OutputFilterChain& chain) {
  for (ChannelFilterState& state : chain.channels) state = ChannelFilterState{};
}

}  // namespace zelvo
