// Waveform code: what a program gives the module builder (song_module_builder.h) to synthesise the
// samples and wavetables that a source folder's layout declares without a file, when the folder has its
// waveforms.cpp. The library carries none of its own: fc14-build and fcplay give it the intro song's code
// (assets/song/song_waveforms.h), integer only, so that the same bytes come out on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvo {

struct WaveformCode {
  // `bytes` sample bytes for sample `index` (0..9), or an empty vector if the code has none.
  std::vector<int8_t> (*sample)(int index, size_t bytes);
  // `bytes` sample bytes for wavetable `index` (0..79), or an empty vector if the code has none.
  std::vector<int8_t> (*wavetable)(int index, size_t bytes);
};

}  // namespace zelvo
