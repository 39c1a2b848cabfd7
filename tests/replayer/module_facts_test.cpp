// The facts of a module as the player page shows them: counts, bytes in use, speed, and their text.
#include "replayer/module_facts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/song/embedded_song.h"
#include "replayer/offline_song.h"
#include "tests/support/fc14_image.h"

namespace zelvo::testing {
namespace {

// Loads the image into an OfflineSong on the heap and reads the facts from its replayer; a failed
// load is only recorded, so the facts are still gathered from whatever was loaded.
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
  // The sample data is the drum's 2020 bytes plus the wavetables' 1344: 3364.
  EXPECT_EQ(f.sampleDataBytes, 3364u);
  EXPECT_EQ(f.ticksPerRow, 5u);
}

// A sample of one word counts as not in use, while four words take 4 * 2 + 2 = 10 bytes, the same
// rule that gives the intro's drum 1009 * 2 + 2 = 2020. A wavetable of 16 words takes 32 bytes.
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

TEST(ModuleFactsTest, TextAsTheInformationListing) {
  // The values follow the field order of ModuleFacts, from sequence entries to ticks per row; 2560
  // ticks at 50 ticks a second give the 51.20 seconds of the last line.
  const ModuleFacts f{16, 14, 12, 9, 1, 2020, 48, 1344, 3364, 5};
  char text[768];
  EXPECT_EQ(std::string(FormatModuleFacts(text, sizeof text, "embedded song", 5992, f, 2560)),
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
  // Eight bytes hold the seven characters of "module:" and the terminator, so the text is cut
  // after its first word.
  char small[8];
  EXPECT_STREQ(FormatModuleFacts(small, sizeof small, "x", 1, f, 1), "module:");   // cut, still terminated
}

}  // namespace
}  // namespace zelvo::testing
