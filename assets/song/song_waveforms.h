// The intro song's waveform code (source/waveforms.cpp): what it synthesises for each sample and
// wavetable that source/layout.txt declares without a file, integer only. Linked into the programs that
// build the song from its source (fc14-build, which the song-module target runs, and fcplay, which plays
// a source folder) and their tests; the fc14text library carries none of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fc14text/waveform_code.h"

namespace zelvo {

// Returns `bytes` sample bytes for sample `index` (0..9), or an empty vector if the song has none.
std::vector<int8_t> SynthesiseSample(int index, size_t bytes);

// Returns `bytes` sample bytes for wavetable `index` (0..79), or an empty vector if the song has none.
std::vector<int8_t> SynthesiseWavetable(int index, size_t bytes);

// The two as the module builder takes them.
inline constexpr WaveformCode kSongWaveformCode{&SynthesiseSample, &SynthesiseWavetable};

}  // namespace zelvo
