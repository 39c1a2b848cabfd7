// The waveform code of a song: what it synthesises for each sample and wavetable that the layout
// declares. The song brings its own implementation (assets/song/source/waveforms.cpp), integer only,
// so that the same bytes come out on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvo {

// Returns `bytes` sample bytes for sample `index` (0..9), or an empty vector if the song has none.
std::vector<int8_t> SynthesiseSample(int index, size_t bytes);

// Returns `bytes` sample bytes for wavetable `index` (0..79), or an empty vector if the song has none.
std::vector<int8_t> SynthesiseWavetable(int index, size_t bytes);

}  // namespace zelvo
