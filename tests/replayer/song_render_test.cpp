// Whole-song regression: the bytes a song renders to are locked by a hash, so any change in the sound
// (replayer, effects or mixer) shows at once. A change that is meant must update the hash on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "assets/song/embedded_song.h"
#include "player/offline_song.h"
#include "tests/support/fc14_image.h"

namespace zelvo::testing {
namespace {

uint64_t Fnv1a(uint64_t hash, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

// Hash of the first ticks of a song, rendered twice on separate instances (they must agree).
uint64_t RenderHash(const std::vector<uint8_t>& image, int ticks) {
  uint64_t hashes[2] = {};
  for (uint64_t& hash : hashes) {
    auto song = std::make_unique<OfflineSong>();
    EXPECT_TRUE(LoadOfflineSong(*song, image.data(), image.size()).ok);
    StartOfflineSong(*song);
    hash = 0xCBF29CE484222325ull;
    uint8_t tick[kTickBytes];
    for (int t = 0; t < ticks; ++t) {
      RenderOfflineTick(*song, tick);
      hash = Fnv1a(hash, tick, sizeof tick);
    }
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  return hashes[0];
}

TEST(SongRender, FourVoiceSongSoundsAsBefore) {
  EXPECT_EQ(RenderHash(FourVoiceSong().Build(), 600), 0x4D79D8AC2A0E902Cull);
}

// One whole pass of the intro's song: a change to the song's source changes this hash as well.
TEST(SongRender, IntroSongSoundsAsBefore) {
  const std::span<const uint8_t> song = EmbeddedSong();
  EXPECT_EQ(RenderHash(std::vector<uint8_t>(song.begin(), song.end()), 2560), 0xED738A1891D25EDDull);
}

}  // namespace
}  // namespace zelvo::testing
