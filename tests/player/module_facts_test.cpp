// The facts of a module as fcplay --info, the player page and the C library show them: counts, bytes
// in use, speed and one pass, read from the player's own song, and their text and JSON forms.
#include "player/module_facts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/song/embedded_song.h"
#include "player/offline_song.h"
#include "player/song_player.h"
#include "tests/support/fc14_image.h"

namespace zelvo::testing {
namespace {

ModuleFacts FactsOf(const std::vector<uint8_t>& image) {
  auto song = std::make_unique<OfflineSong>();
  EXPECT_TRUE(LoadOfflineSong(*song, image.data(), image.size()).ok);
  return GatherModuleFacts(song->replayer);
}

TEST(ModuleFactsTest, TheIntroSong) {
  const auto embedded = EmbeddedSong();
  const ModuleFacts f = FactsOf(std::vector<uint8_t>(embedded.begin(), embedded.end()));
  EXPECT_EQ(f.sequenceEntries, 16u);
  EXPECT_EQ(f.patterns, 14u);
  EXPECT_EQ(f.frequencyMacros, 12u);
  EXPECT_EQ(f.volumeMacros, 9u);
  EXPECT_EQ(f.samplesUsed, 1);
  EXPECT_EQ(f.sampleBytes, 2020u);        // 1009 words and the 2-byte tail
  EXPECT_EQ(f.wavetablesUsed, 48);
  EXPECT_EQ(f.wavetableBytes, 1344u);
  EXPECT_EQ(f.sampleDataBytes, 3364u);
  EXPECT_EQ(f.ticksPerRow, 5u);
}

TEST(ModuleFactsTest, SpeedZeroReadsAsThreeAndShortEntriesAreNotInUse) {
  Fc14Image m;
  m.sequence.assign(2, SameForAllVoices(0, 0));   // speed 0 in the first entry
  m.patterns.assign(1, MakePattern({{13, 0}}));
  m.samples[0].length = 1;                         // one word: not in use
  m.samples[3].length = 4;
  m.samples[3].data.assign(10, 1);
  m.wavetableLengths[2] = 16;
  m.wavetableData[2].assign(32, 2);
  const ModuleFacts f = FactsOf(m.Build());
  EXPECT_EQ(f.ticksPerRow, 3u);
  EXPECT_EQ(f.samplesUsed, 1);
  EXPECT_EQ(f.sampleBytes, 10u);
  EXPECT_EQ(f.wavetablesUsed, 1);
  EXPECT_EQ(f.wavetableBytes, 32u);
}

// The player reads the facts from the song it plays: the same as a fresh load shows, with the pass it
// measured and the image's size; a refused image leaves none.
TEST(ModuleFactsTest, ThePlayerReadsThemFromItsOwnSong) {
  const auto embedded = EmbeddedSong();
  for (const std::vector<uint8_t>& image : {std::vector<uint8_t>(embedded.begin(), embedded.end()),
                                            FourVoiceSong().Build()}) {
    SongPlayer player;
    ASSERT_TRUE(player.Load(image.data(), image.size()).ok);
    const ModuleFacts fresh = FactsOf(image);
    const ModuleFacts& f = player.Facts();
    EXPECT_EQ(std::memcmp(&f, &fresh, offsetof(ModuleFacts, passTicks)), 0);
    EXPECT_EQ(f.passTicks, player.PassTicks());
    EXPECT_GT(f.passTicks, 0u);
    EXPECT_EQ(f.moduleBytes, image.size());
    EXPECT_FALSE(player.Load(image.data(), 10).ok);
    EXPECT_EQ(player.Facts().sequenceEntries, 0u);
    EXPECT_EQ(player.Facts().passTicks, 0u);
  }
}

// The text and JSON forms of fcplay --info; names with quotes, backslashes and control characters are
// escaped in JSON only.
TEST(ModuleFactsTest, TextAndJsonForms) {
  const ModuleFacts f{16, 14, 12, 9, 1, 2020, 48, 1344, 3364, 5, 2560, 5992};
  EXPECT_EQ(ModuleFactsText("embedded song", f),
            "module: embedded song (5992 bytes)\n"
            "sequence entries: 16\n"
            "patterns: 14\n"
            "frequency macros: 12\n"
            "volume macros: 9\n"
            "samples: 1 of 10, 2020 bytes\n"
            "wavetables: 48 of 80, 1344 bytes\n"
            "sample data: 3364 bytes\n"
            "speed: 5 ticks per row\n"
            "one pass: 2560 ticks, 51.20 seconds\n");
  const std::string counts =
      ",\"bytes\":5992,\"sequenceEntries\":16,\"patterns\":14,\"frequencyMacros\":12,\"volumeMacros\":9,"
      "\"samples\":1,\"sampleBytes\":2020,\"wavetables\":48,\"wavetableBytes\":1344,\"sampleDataBytes\":3364,"
      "\"speed\":5,\"passTicks\":2560,\"passSeconds\":51.20}\n";
  const struct { std::string name, json; } names[] = {
      {"embedded song", "\"embedded song\""},
      {"a \"b\"\\c.fc", "\"a \\\"b\\\"\\\\c.fc\""},
      {std::string("tab\there\x01\xC3\xA9"), "\"tab\\u0009here\\u0001\xC3\xA9\""},
  };
  for (const auto& n : names) {
    EXPECT_EQ(ModuleFactsJson(n.name, f), "{\"module\":" + n.json + counts) << n.name;
    EXPECT_EQ(ModuleFactsText(n.name, f).rfind("module: " + n.name + " (5992 bytes)\n", 0), 0u) << n.name;
  }
}

}  // namespace
}  // namespace zelvo::testing
