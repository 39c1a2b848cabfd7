// What fcplay --info tells about a module: counts, sizes, speed and the length of one pass, as text
// or as one JSON object per line.
#pragma once

#include <cstdint>

#include "replayer/song_player.h"
#include "tools/fcplay/playlist.h"

namespace zelvo::fcplay {

// Prints the facts of a module that loaded into `player` (its bytes are entry.bytes).
void PrintModuleInfo(const PlaylistEntry& entry, const SongPlayer& player, bool json);

}  // namespace zelvo::fcplay
