// The sound comparison of the Wine run must pass the intro's sound however the server and the recorder
// delayed or interrupted it, and must fail sound the intro got wrong (a stale half, silence, other music).
#include "tests/wine/sound_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zelvo::wine {
namespace {

constexpr size_t kSpan = 44100;          // one second compared
constexpr size_t kHalfFrames = 17640;    // one half of the stream buffer

// Deterministic noise standing in for a song: stereo frames with no silence in them.
std::vector<int16_t> Song(size_t frames, uint32_t seed = 12345) {
  std::vector<int16_t> samples(2 * frames);
  uint32_t state = seed;
  for (int16_t& sample : samples) {
    state = state * 1664525u + 1013904223u;
    const auto value = static_cast<int16_t>(static_cast<int32_t>(state >> 16) % 8000 - 4000);
    sample = value == 0 ? int16_t{1} : value;
  }
  return samples;
}

std::vector<int16_t> Silence(size_t frames) { return std::vector<int16_t>(2 * frames, 0); }

// frames [from, from + count) of song, as interleaved samples.
std::vector<int16_t> Frames(const std::vector<int16_t>& song, size_t from, size_t count) {
  return {song.begin() + static_cast<std::ptrdiff_t>(2 * from), song.begin() + static_cast<std::ptrdiff_t>(2 * (from + count))};
}

std::vector<int16_t> Join(std::initializer_list<std::vector<int16_t>> parts) {
  std::vector<int16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SoundCompare, ARecordingOfTheSongAfterSilenceMatchesByteForByte) {
  const std::vector<int16_t> song = Song(3 * kSpan);
  const SoundComparison result = CompareSound(Join({Silence(5000), song}), song, kSpan, 0.95);
  EXPECT_TRUE(result.Matches(0.95));
  EXPECT_EQ(result.recStart, 5000u);
  EXPECT_EQ(result.lag, 0);
  EXPECT_TRUE(result.plain.ByteExact());
  EXPECT_FALSE(result.disturbancesChecked);
}

// Something before the song (a click as the stream connects, the end of an earlier stream still playing
// in the sink) must not move the alignment off the song.
TEST(SoundCompare, SoundBeforeTheSongDoesNotMoveTheAlignment) {
  const std::vector<int16_t> song = Song(3 * kSpan);
  const std::vector<int16_t> other = Song(3000, 777);
  const struct { const char* what; std::vector<int16_t> recording; size_t songFrame; } cases[] = {
      {"a click", Join({Silence(1000), std::vector<int16_t>{300, -200}, Silence(4000), song}), 5001},
      {"another stream's end", Join({other, Silence(2000), song}), 5000},
      {"another stream's end running into the song", Join({other, song}), 3000},
      {"a click seconds before the song", Join({std::vector<int16_t>{300, -200}, Silence(6 * 44100), song}),
       6 * 44100 + 1},
  };
  for (const auto& c : cases) {
    const SoundComparison result = CompareSound(c.recording, song, kSpan, 0.95);
    EXPECT_TRUE(result.Matches(0.95)) << c.what;
    EXPECT_EQ(result.recStart, c.songFrame) << c.what;
    EXPECT_TRUE(result.plain.ByteExact()) << c.what;
    EXPECT_FALSE(result.disturbancesChecked) << c.what;
  }
}

TEST(SoundCompare, UnderrunsAndDropsAreTakenOutAndCounted) {
  const std::vector<int16_t> song = Song(3 * kSpan);
  struct Case {
    const char* what;
    std::vector<int16_t> recording;
    int underruns;
    int drops;
  };
  const Case cases[] = {
      {"silence inserted",
       Join({Frames(song, 0, 10000), Silence(220), Frames(song, 10000, 20000), Silence(660), Frames(song, 30000, 60000)}),
       2, 0},
      {"silence over lost frames",
       Join({Frames(song, 0, 10000), Silence(220), Frames(song, 10193, 60000)}), 1, 0},
      {"the recorder jumps ahead", Join({Frames(song, 0, 20000), Frames(song, 20221, 60000)}), 0, 1},
  };
  for (const Case& c : cases) {
    const SoundComparison result = CompareSound(c.recording, song, kSpan, 0.95);
    EXPECT_TRUE(result.Matches(0.95)) << c.what;
    EXPECT_LT(result.plain.Score(), 0.95) << c.what;
    EXPECT_EQ(result.apart.underruns, c.underruns) << c.what;
    EXPECT_EQ(result.apart.drops, c.drops) << c.what;
    EXPECT_TRUE(result.apart.correlation.ByteExact()) << c.what;
  }
}

TEST(SoundCompare, SoundTheIntroGotWrongFails) {
  const std::vector<int16_t> song = Song(3 * kSpan);
  // A half that was not refilled plays what it held one buffer (two halves) earlier.
  const std::vector<int16_t> staleHalf =
      Join({Frames(song, 0, 3 * kHalfFrames), Frames(song, kHalfFrames, kHalfFrames), Frames(song, 4 * kHalfFrames, 15000)});
  const std::vector<int16_t> otherMusic = Song(3 * kSpan, 999);
  const std::vector<int16_t> tooShort = Join({Silence(1000), Frames(song, 0, kSpan / 2)});
  const std::vector<int16_t> silent = Silence(3 * kSpan);
  for (const auto* recording : {&staleHalf, &otherMusic, &tooShort, &silent}) {
    EXPECT_FALSE(CompareSound(*recording, song, 3 * kHalfFrames + kHalfFrames / 2, 0.95).Matches(0.95));
  }
}

TEST(SoundCompare, AServerThatChangesTheLevelStillMatchesButNotByteForByte) {
  const std::vector<int16_t> song = Song(3 * kSpan);
  std::vector<int16_t> quieter = song;
  for (int16_t& sample : quieter) sample = static_cast<int16_t>(sample / 2);
  const SoundComparison result = CompareSound(quieter, song, kSpan, 0.95);
  EXPECT_TRUE(result.Matches(0.95));
  EXPECT_FALSE(result.plain.ByteExact());
}

}  // namespace
}  // namespace zelvo::wine
