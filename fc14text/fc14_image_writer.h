// Lays out a SongSource as an FC14 module image: header, sequence, patterns, both macro tables, then
// the samples and the wavetables, all numbers big-endian; tables where the layout puts them, and the
// loose bytes of the layout between and after them.
#pragma once

#include <cstdint>
#include <vector>

#include "fc14text/song_source.h"

namespace zelvo {

// Returns the module image of `song`; its sample and wavetable bytes must already be filled (each of
// the size that SampleRoom / WavetableRoom gives, less a sample's 2 trailing bytes). Throws
// SongSourceError when two parts of the image claim one byte with different values, when an offset
// or the image leaves its bounds, or when a part has the wrong size.
std::vector<uint8_t> WriteFc14Image(const SongSource& song);

}  // namespace zelvo
