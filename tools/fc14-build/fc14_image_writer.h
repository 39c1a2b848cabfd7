// Lays out a SongSource as an FC14 module image: header, sequence, patterns, both macro tables,
// then the samples and the wavetables, all numbers big-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/fc14-build/song_source.h"

namespace zelvo {

constexpr uint32_t kFc14HeaderBytes = 180;

// Returns the module image of `song`; its sample and wavetable bytes must already be synthesised
// (each of the size that SampleRoom / WavetableRoom gives, less a sample's 2 trailing bytes).
std::vector<uint8_t> WriteFc14Image(const SongSource& song);

}  // namespace zelvo
