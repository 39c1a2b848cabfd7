// Reads a song's text source: the layout (samples, wavetables, and whatever of the image the tables
// cannot say), the macros as bytes and named commands, the patterns as tracker rows and the sequence
// as a table (the notation is described at the top of each file that fc14-build --decompile writes,
// and of each file of assets/song/source).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "fc14text/song_source.h"

namespace zelvo {

// A mistake in the source, with the file, line and column it was found at
// ("patterns.txt:12:7: expected a note ..., found 'H-4'").
class SongSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The four text files of a song source, by content.
struct SongTexts {
  std::string layout;     // layout.txt: samples, wavetables, table placement and loose bytes
  std::string macros;     // macros.txt: frequency and volume macros
  std::string patterns;   // patterns.txt: patterns of 32 rows
  std::string sequence;   // sequence.txt: one line per sequence entry
};

// Parses the texts into `song` (every table and the layout, but not the sample bytes); throws
// SongSourceError.
void ParseSongTexts(const SongTexts& texts, SongSource& song);

// Reads layout.txt, macros.txt, patterns.txt and sequence.txt from `folder`; throws SongSourceError.
SongTexts ReadSongTexts(const std::filesystem::path& folder);

}  // namespace zelvo
