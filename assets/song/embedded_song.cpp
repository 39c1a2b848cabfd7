// The embedded module's bytes, generated at configure time from the committed zelvo_song.fc14.
#include "assets/song/embedded_song.h"

#include "assets/packing/packed_bytes.h"

namespace zelvo {
namespace {

constexpr uint8_t kSongBytes[] = {
#include "embedded_song_bytes.inc"
};

#if ZELVO_PACKED_ASSETS
// Packed while the program compiles; UnpackEmbeddedSong makes the module in zeroed storage.
constexpr size_t kPackedSongBytes = PackedSize(kSongBytes);
constexpr std::array<uint8_t, kPackedSongBytes> kPackedSong = Pack<kPackedSongBytes>(kSongBytes);
uint8_t unpackedSong[sizeof kSongBytes];
#endif

}  // namespace

#if ZELVO_PACKED_ASSETS
void UnpackEmbeddedSong() { UnpackBytes(kPackedSong.data(), unpackedSong, sizeof unpackedSong); }

std::span<const uint8_t> EmbeddedSong() { return unpackedSong; }
#else
void UnpackEmbeddedSong() {}

std::span<const uint8_t> EmbeddedSong() { return kSongBytes; }
#endif

}  // namespace zelvo
