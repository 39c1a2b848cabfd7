// fcplay's playlist: each module's name and bytes, read from its file, built from its source folder (as
// fc14-build writes and reads it), or the intro's own song.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvo::fcplay {

struct PlaylistEntry {
  std::string name;             // as given on the command line, or "embedded song"
  std::string path;             // empty for the embedded song
  std::vector<uint8_t> bytes;   // the whole file
};

// True when path is a module's source folder (a folder with a sequence.txt).
bool IsSourceFolder(const std::string& path);

// Reads a module file, or builds a source folder, into entry; on failure returns false and sets
// `problem` to a one-line reason (the system's message, "is a directory" for any other folder, "read
// error", too large, or the source's "file:line:column: what was expected").
bool ReadPlaylistEntry(const std::string& path, PlaylistEntry& entry, std::string& problem);

// The intro's own song as an entry.
PlaylistEntry EmbeddedEntry();

// The modules named on the command line that can be read (the embedded song when none is named); each
// one that cannot be read is reported on its own line on stderr and sets `status` to 1.
std::vector<PlaylistEntry> ReadPlaylist(const std::vector<std::string>& modules, int& status);

}  // namespace zelvo::fcplay
