// Reading the modules of fcplay's playlist: module files, and source folders built in memory.
#include "tools/fcplay/playlist.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "assets/song/embedded_song.h"
#include "assets/song/song_waveforms.h"
#include "fc14text/song_module_builder.h"
#include "replayer/fc14_format.h"

namespace zelvo::fcplay {

// The error_code overload makes a missing or unreadable folder give false rather than throw.
bool IsSourceFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path) / "sequence.txt", error);
}

// bytes is cleared first so an entry reused across calls drops older data. name and path both
// start as the given path.
bool ReadPlaylistEntry(const std::string& path, PlaylistEntry& entry, std::string& problem) {
  entry.name = path;
  entry.path = path;
  entry.bytes.clear();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    problem = std::strerror(errno);
    return false;
  }
  // A directory is accepted only when it holds sequence.txt. It is then built in memory against
  // the song waveform code, and the built image becomes bytes.
  if (S_ISDIR(info.st_mode)) {
    if (!IsSourceFolder(path)) {
      problem = "is a directory";
      return false;
    }
    ModuleBuild built = BuildModuleFromSource(path, &kSongWaveformCode);
    if (!built.ok) {
      problem = built.error;   // "patterns.txt:12:7: expected ..."
      return false;
    }
    entry.bytes = std::move(built.image);
    return true;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    return false;
  }
  // Reads in 64 KiB chunks and stops once the size passes kLargestModuleBytes. A file exactly at
  // the limit is accepted, and an oversize one is read at most one chunk past the limit.
  uint8_t buffer[65536];
  size_t n = 0;
  bool tooLarge = false;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    entry.bytes.insert(entry.bytes.end(), buffer, buffer + n);
    if (entry.bytes.size() > kLargestModuleBytes) {   // read no further
      tooLarge = true;
      break;
    }
  }
  // ferror is checked before closing, and a read error is reported ahead of the size rejection.
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) {
    problem = "read error";
    return false;
  }
  if (tooLarge) {
    problem = "rejected: larger than 1 MiB, too large for an FC14 module";
    return false;
  }
  return true;
}

PlaylistEntry EmbeddedEntry() {
  const std::span<const uint8_t> song = EmbeddedSong();
  return PlaylistEntry{"embedded song", "", std::vector<uint8_t>(song.begin(), song.end())};
}

// status is only ever set to 1 and never reset. An empty list yields just the embedded song, while
// unreadable modules are dropped, so the result can be empty.
std::vector<PlaylistEntry> ReadPlaylist(const std::vector<std::string>& modules, int& status) {
  std::vector<PlaylistEntry> playlist;
  if (modules.empty()) {
    playlist.push_back(EmbeddedEntry());
    return playlist;
  }
  for (const std::string& path : modules) {
    PlaylistEntry entry;
    std::string problem;
    if (ReadPlaylistEntry(path, entry, problem)) {
      playlist.push_back(std::move(entry));
    } else {
      std::fprintf(stderr, "fcplay: %s: %s\n", path.c_str(), problem.c_str());
      status = 1;
    }
  }
  return playlist;
}

}  // namespace zelvo::fcplay
