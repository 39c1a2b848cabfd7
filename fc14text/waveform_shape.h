// What a waveform looks like, where a simple look can tell: for the names of decompiled waveform files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvo {

// Returns "square" (two levels, half and half), "pulse" (two levels, other widths), "saw" (one ramp
// with one jump back), "triangle" (one rise and one fall), "noise" (the direction changes at most
// bytes) or "" when none of these fits.
std::string WaveformShape(const std::vector<int8_t>& bytes);

}  // namespace zelvo
