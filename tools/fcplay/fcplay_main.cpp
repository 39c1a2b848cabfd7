// fcplay: plays and renders Future Composer 1.4 modules, or the intro's own song, and tells what a
// module holds. The command line is in fcplay_options, renders in render_song.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/song/embedded_song.h"
#include "fc14text/source_folder_stamp.h"
#include "player/module_facts.h"
#include "tools/common/system_calls.h"
#include "tools/fcplay/fcplay_options.h"
#include "tools/fcplay/m3u_list.h"
#include "tools/fcplay/playlist.h"
#include "tools/fcplay/render_file.h"
#include "tools/fcplay/render_song.h"
#if ZELVO_LIVE_PLAYBACK
#include "tools/fcplay/live_playback.h"
#endif

namespace {

using namespace zelvo;
using namespace zelvo::fcplay;

// Writes the file whole or not at all, as a render is written: a file that was there stays as it was.
bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::string problem;
  if (WriteWholeFile(path, data, size, problem)) return true;
  std::fprintf(stderr, "fcplay: %s: %s\n", path.c_str(), problem.c_str());
  return false;
}

// The facts with the loudness of one pass added: two lines of text, or two members before the JSON
// object's closing brace (null for silence, which has no loudness).
std::string WithLoudness(const std::string& facts, const Loudness& loudness, bool json) {
  char lufs[32] = "null";
  char peak[32] = "null";
  if (!loudness.silent()) std::snprintf(lufs, sizeof lufs, "%.1f", loudness.integratedLufs);
  if (loudness.truePeak > 0) std::snprintf(peak, sizeof peak, "%.1f", 20 * std::log10(loudness.truePeak));
  char added[160];
  if (json) {
    std::snprintf(added, sizeof added, ",\"loudnessLufs\":%s,\"truePeakDbtp\":%s}\n", lufs, peak);
    return facts.substr(0, facts.rfind('}')) + added;
  }
  std::snprintf(added, sizeof added, "loudness: %s LUFS (integrated, one pass)\ntrue peak: %s dBTP\n",
                loudness.silent() ? "-inf" : lufs, loudness.truePeak > 0 ? peak : "-inf");
  return facts + added;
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
    const ModuleFacts& facts = player->Facts();
    std::string text = options.json ? ModuleFactsJson(entry.name, facts) : ModuleFactsText(entry.name, facts);
    if (Loudness loudness{}; options.loudness && MeasureOnePass(entry, options, loudness)) {
      text = WithLoudness(text, loudness, options.json);
    }
    std::fputs(text.c_str(), stdout);
  }
  std::fflush(stdout);
  return status;
}

#if ZELVO_LIVE_PLAYBACK
// Live playback of the playlist: each module is read when its turn comes, so that a long list starts at
// once; a module that cannot be read or is rejected is reported and skipped.
int PlayLivePlaylist(const FcplayOptions& options) {
  LiveSettings live;
  live.moduleCount = options.modules.empty() ? 1 : options.modules.size();
  live.loops = options.ticks != 0 ? 1 : options.loops;
  live.muteMask = options.muteMask;
  live.stereoPercent = options.stereoPercent;
  live.filter = options.filter;
  live.led = options.led;
  live.introStart = options.introStart;
  live.quiet = options.quiet;
  live.compactView = options.view == "compact";
  live.repeatList = options.repeatList;
  live.mpris = !options.noMpris;
  std::vector<std::string> modules = options.modules;   // in the order played
  std::mt19937 random(std::random_device{}());
  if (options.shuffle) {
    std::shuffle(modules.begin(), modules.end(), random);
    live.newRound = [&modules, &random] { std::shuffle(modules.begin(), modules.end(), random); };
  }
  // --watch: each source folder's stamp when it was last read; a new stamp means a file changed.
  auto stamps = std::make_shared<std::map<size_t, uint64_t>>();
  if (options.watch) {
    live.changed = [&modules, stamps](size_t index) {
      const auto it = stamps->find(index);
      return it != stamps->end() && SourceFolderStamp(modules[index]) != it->second;
    };
  }
  const LiveModuleLoader load = [&options, &modules, stamps](size_t index, SongPlayer& player, std::string& name,
                                                             std::vector<uint8_t>& image) {
    PlaylistEntry entry;
    if (options.watch && !modules.empty() && IsSourceFolder(modules[index])) {
      (*stamps)[index] = SourceFolderStamp(modules[index]);   // before the build: a later edit is seen
    }
    if (modules.empty()) {
      entry = EmbeddedEntry();
    } else if (std::string problem; !ReadPlaylistEntry(modules[index], entry, problem)) {
      std::fprintf(stderr, "fcplay: %s: %s\n", modules[index].c_str(), problem.c_str());
      return false;
    }
    const ModuleCheck check = player.Load(entry.bytes.data(), entry.bytes.size());
    if (!check.ok) {
      std::fprintf(stderr, "fcplay: %s: rejected: %s\n", entry.name.c_str(), check.problem);
      return false;
    }
    ConfigurePlayer(player, options);
    name = entry.path.empty() ? entry.name : std::filesystem::path(entry.path).filename().string();
    image = std::move(entry.bytes);
    return true;
  };
  return PlayLive(live, load);
}
#endif

// The command line's M3U lists replaced by the modules they name (each entry that cannot be played is
// reported). False, with the reason printed, when lists were given and nothing is left of them.
bool ExpandLists(FcplayOptions& options, int& status) {
  const bool given = !options.modules.empty();
  options.modules = ExpandM3uLists(options.modules, status);
  if (given && options.modules.empty()) {
    std::fprintf(stderr, "fcplay: no module to play in the lists given\n");
    return false;
  }
  if (!options.renderPath.empty() && options.renderPath.back() != '/' && options.modules.size() > 1) {
    std::fprintf(stderr, "fcplay: several modules render into a directory: --render DIR/ (try --help)\n");
    status = kExitUsage;
    return false;
  }
  return true;
}

int Run(int argc, char** argv) {
  UnpackEmbeddedSong();   // where the program carries it packed (the Windows build)
  tools::BinaryStandardOutput();   // a WAV stream on standard output is bytes
  FcplayOptions options;
  if (const int status = ParseFcplayOptions(argc, argv, options); status >= 0) return status;

  if (!options.exportPath.empty()) {
    const PlaylistEntry song = EmbeddedEntry();
    if (!WriteFile(options.exportPath, song.bytes.data(), song.bytes.size())) return kExitRejected;
    if (options.renderPath.empty() && !options.info) return kExitOk;
  }

  int listStatus = kExitOk;
  if (!ExpandLists(options, listStatus)) return std::max(listStatus, kExitRejected);

  if (WantsLivePlayback(options)) {
#if ZELVO_LIVE_PLAYBACK
    return std::max(listStatus, PlayLivePlaylist(options));
#else
    std::fprintf(stderr, "fcplay: live playback is not part of this build; give --render FILE or --info "
                         "(try --help)\n");
    return kExitUsage;
#endif
  }

  int status = listStatus;
  const std::vector<PlaylistEntry> playlist = ReadPlaylist(options.modules, status);
  if (options.info) status = std::max(status, PrintInfo(options, playlist));
  if (!options.renderPath.empty()) status = std::max(status, RenderPlaylist(options, playlist));
  return status;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
