// The embedded module's bytes, generated at configure time from the committed zelvo_song.fc14.
#include "assets/song/embedded_song.h"

namespace zelvo {
namespace {

constexpr uint8_t kSongBytes[] = {
#include "embedded_song_bytes.inc"
};

}  // namespace

std::span<const uint8_t> EmbeddedSong() { return kSongBytes; }

}  // namespace zelvo
