// Builds a song's FC14 module from its source folder: the text files, then the waveform code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/fc14-build/song_source.h"
#include "tools/fc14-build/song_text_reader.h"

namespace zelvo {

// Fills the sample and wavetable bytes of `song` from the waveform code, for every sample and
// wavetable its layout declares; throws SongSourceError if the code has none or the wrong size.
void SynthesiseSongWaveforms(SongSource& song);

// Reads the source in `folder` and returns the module image; throws SongSourceError.
std::vector<uint8_t> BuildSongModule(const std::filesystem::path& folder);

}  // namespace zelvo
