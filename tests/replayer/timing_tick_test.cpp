// The row timing alone (what a song's length is measured with) moves exactly as the full tick does:
// checked tick by tick over every module the fuzzers keep (odd speeds, pattern end marks anywhere,
// patterns beyond the loaded ones, sequences of one entry and of the most), and the intro's song.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/song/embedded_song.h"
#include "player/offline_song.h"
#include "replayer/sequencer.h"

namespace zelvo::testing {
namespace {

constexpr int kTicksCompared = 6000;   // two minutes: several passes of most of the corpus

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fields the row timing owns; "" when both replayers agree on all of them.
std::string TimingDifference(const Replayer& full, const Replayer& timing) {
  if (full.speedCounter != timing.speedCounter) return "speedCounter";
  if (full.speed != timing.speed) return "speed";
  if (full.patternEndCount != timing.patternEndCount) return "patternEndCount";
  if (full.sequencePosition != timing.sequencePosition) return "sequencePosition";
  for (int k = 0; k < kVoiceCount; ++k) {
    const VoiceState& a = full.voices[k];
    const VoiceState& b = timing.voices[k];
    if (a.patternPosition != b.patternPosition || a.patternData != b.patternData || a.transpose != b.transpose ||
        a.soundTranspose != b.soundTranspose) {
      return "voice " + std::to_string(k);
    }
  }
  return "";
}

// Plays the module both ways side by side; the first tick where they part, or "".
std::string FirstParting(const std::vector<uint8_t>& image, bool* loaded) {
  auto full = std::make_unique<OfflineSong>();
  auto timing = std::make_unique<OfflineSong>();
  *loaded = LoadOfflineSong(*full, image.data(), image.size()).ok;
  if (!*loaded) return "";
  LoadOfflineSong(*timing, image.data(), image.size());
  StartOfflineSong(*full);
  StartOfflineSong(*timing);
  for (int tick = 1; tick <= kTicksCompared; ++tick) {
    ReplayerTick(full->replayer, full->audio);
    ReplayerTimingTick(timing->replayer);
    const std::string field = TimingDifference(full->replayer, timing->replayer);
    if (!field.empty()) return "tick " + std::to_string(tick) + ": " + field;
  }
  return "";
}

TEST(TimingTick, MovesTheRowsAsTheFullTickDoesForEveryKeptModule) {
  int compared = 0;
  for (const char* folder : {"fuzz/corpus/module", "fuzz/corpus/library", "fuzz/regressions/module"}) {
    const std::filesystem::path dir = std::filesystem::path(ZELVO_SOURCE_DIR) / folder;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      bool loaded = false;
      const std::string parting = FirstParting(ReadFile(entry.path()), &loaded);
      EXPECT_EQ(parting, "") << entry.path().filename();
      compared += loaded ? 1 : 0;
    }
  }
  bool loaded = false;
  EXPECT_EQ(FirstParting(std::vector<uint8_t>(EmbeddedSong().begin(), EmbeddedSong().end()), &loaded), "");
  EXPECT_TRUE(loaded);
  EXPECT_GT(compared, 100);   // the corpora are there and mostly load
}

TEST(TimingTick, NothingMovesUntilPlaying) {
  auto song = std::make_unique<OfflineSong>();
  const std::vector<uint8_t> image(EmbeddedSong().begin(), EmbeddedSong().end());
  ASSERT_TRUE(LoadOfflineSong(*song, image.data(), image.size()).ok);
  const uint8_t counter = song->replayer.speedCounter;
  ReplayerTimingTick(song->replayer);
  EXPECT_EQ(song->replayer.speedCounter, counter);
}

}  // namespace
}  // namespace zelvo::testing
