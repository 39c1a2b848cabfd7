// fcplay: plays and renders Future Composer 1.4 modules, or the intro's own song, and tells what a
// module holds. The command line is in fcplay_options, renders in render_song.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/fcplay/fcplay_options.h"
#include "tools/fcplay/module_info.h"
#include "tools/fcplay/playlist.h"
#include "tools/fcplay/render_song.h"

namespace {

using namespace zelvo;
using namespace zelvo::fcplay;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "fcplay: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool ok = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !ok) {
    std::fprintf(stderr, "fcplay: %s: write error\n", path.c_str());
    return false;
  }
  return true;
}

// --info for every module; a module that does not load is reported and skipped.
int PrintInfo(const FcplayOptions& options, const std::vector<PlaylistEntry>& playlist) {
  int status = kExitOk;
  auto player = std::make_unique<SongPlayer>();
  for (const PlaylistEntry& entry : playlist) {
    const ModuleCheck check = player->Load(entry.bytes.data(), entry.bytes.size());
    if (!check.ok) {
      std::fprintf(stderr, "fcplay: %s: rejected: %s\n", entry.name.c_str(), check.problem);
      status = kExitRejected;
      continue;
    }
    PrintModuleInfo(entry, *player, options.json);
  }
  std::fflush(stdout);
  return status;
}

int Run(int argc, char** argv) {
  FcplayOptions options;
  if (const int status = ParseFcplayOptions(argc, argv, options); status >= 0) return status;

  if (!options.exportPath.empty()) {
    const PlaylistEntry song = EmbeddedEntry();
    if (!WriteFile(options.exportPath, song.bytes.data(), song.bytes.size())) return kExitRejected;
    if (options.renderPath.empty() && !options.info) return kExitOk;
  }
  if (WantsLivePlayback(options)) {
    std::fprintf(stderr, "fcplay: live playback is not part of this build; give --render FILE or --info "
                         "(try --help)\n");
    return kExitUsage;
  }

  int status = kExitOk;
  const std::vector<PlaylistEntry> playlist = ReadPlaylist(options.modules, status);
  if (options.info) status = std::max(status, PrintInfo(options, playlist));
  if (!options.renderPath.empty()) status = std::max(status, RenderPlaylist(options, playlist));
  return status;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
