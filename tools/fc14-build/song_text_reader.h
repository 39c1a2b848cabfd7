// Reads a song's text source: the sample layout, the macros as byte lists, the patterns as tracker rows
// and the sequence as a table (the notation is described at the top of each file of assets/song/source).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/fc14-build/song_source.h"

namespace zelvo {

// A mistake in the source, with the file and line it was found on ("patterns.txt:12: ...").
class SongSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The four text files of a song source, by content.
struct SongTexts {
  std::string layout;     // layout.txt: sample definitions and wavetable lengths
  std::string macros;     // macros.txt: frequency and volume macros
  std::string patterns;   // patterns.txt: patterns of 32 rows
  std::string sequence;   // sequence.txt: one line per sequence entry
};

// Parses the texts into `song` (every table but the sample bytes); throws SongSourceError.
void ParseSongTexts(const SongTexts& texts, SongSource& song);

// Reads layout.txt, macros.txt, patterns.txt and sequence.txt from `folder`; throws SongSourceError.
SongTexts ReadSongTexts(const std::filesystem::path& folder);

}  // namespace zelvo
