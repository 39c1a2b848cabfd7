// Whole-song regression: the bytes a song renders to are locked by a hash, so any change in the sound
// (replayer, effects or mixer) shows at once. A change that is meant must update the hash on purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "assets/song/embedded_song.h"
#include "audio/paula_voice.h"
#include "tests/support/fc14_image.h"
#include "tests/support/fnv_hash.h"
#include "tests/support/reference_render.h"

namespace zelvo::testing {
namespace {

// Hash of the first ticks of a song, rendered twice on separate instances (they must agree).
uint64_t RenderHash(std::span<const uint8_t> image, uint32_t ticks) {
  const std::vector<uint8_t> first = ReferenceRender(image, ticks);
  EXPECT_EQ(first.size(), static_cast<size_t>(ticks) * kTickBytes);
  EXPECT_EQ(first, ReferenceRender(image, ticks));
  return Fnv1a(first);
}

TEST(SongRender, FourVoiceSongSoundsAsBefore) {
  EXPECT_EQ(RenderHash(FourVoiceSong().Build(), 600), 0x4D79D8AC2A0E902Cull);
}

// One whole pass of the intro's song: a change to the song's source changes this hash as well.
TEST(SongRender, IntroSongSoundsAsBefore) {
  EXPECT_EQ(RenderHash(EmbeddedSong(), 2560), 0xED738A1891D25EDDull);
}

}  // namespace
}  // namespace zelvo::testing
