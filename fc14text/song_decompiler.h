// Turns any FC14 module that the loader accepts into a source folder: sequence.txt, patterns.txt,
// macros.txt and layout.txt in the notation that fc14-build reads, and the sample and wavetable bytes
// as 8-bit WAV files, so that building the folder gives the module back byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fc14text/song_text_reader.h"

namespace zelvo {

// One file of a source folder besides the four texts: its name relative to the folder, its bytes.
struct SourceFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

struct DecompiledSong {
  SongTexts texts;
  std::vector<SourceFile> files;   // samples/*.wav
};

// Returns the source form of the module `image`; throws SongSourceError with the loader's reason if
// the loader refuses it, and std::logic_error if the source would not build the same bytes (a fault
// of this decompiler, checked on every call).
DecompiledSong DecompileModule(const uint8_t* image, size_t size);

}  // namespace zelvo
