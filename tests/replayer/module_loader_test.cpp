// The FC14 loader: what a module becomes in SongData, and what is rejected before anything is read.
#include "replayer/module_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "replayer/sequencer.h"
#include "tests/support/fc14_image.h"

namespace zelvo::testing {
namespace {

// A module with the intro song's shape: 16 entries, 14 patterns, 12 frequency and 9 volume macros,
// a one-shot drum of 1009 words and 16 wavetables.
Fc14Image IntroShapedModule() {
  // Entry 0 gets a 5 in byte 12, which the loader test finds again in the first sequence slot.
  Fc14Image m;
  m.sequence.assign(16, SameForAllVoices(0, 0));
  m.sequence[0][12] = 5;
  m.patterns.assign(14, MakePattern({{13, 0}}));
  m.frequencyMacros.assign(12, MakeMacro({0xE2, 0x0A, 0x00, 0xE1}));
  m.volumeMacros.assign(9, MakeMacro({1, 0, 0, 0, 0, 40, 0xE1}));
  m.samples[0].length = 1009;
  m.samples[0].repeatLength = 1;
  m.samples[0].data.assign(2020, 7);
  // Only the first eight of these lengths are used, for wavetables 40 to 47.
  const uint8_t lengths[16] = {16, 8, 16, 16, 8, 8, 16, 8};
  for (size_t w = 0; w < 48; ++w) {
    // Words in all: 32 * 16 + 8 * 8 + 96 = 672, that is 1344 bytes; each wavetable carries 256
    // bytes filled with its own number, so the loaded data shows where a table ends.
    m.wavetableLengths[w] = w < 32 ? 16 : w < 40 ? 8 : lengths[w - 40];
    m.wavetableData[w].assign(256, static_cast<int8_t>(w));
  }
  return m;
}

class ModuleLoaderTest : public ::testing::Test {
 protected:
  // Every load resets the replayer and marks it initialised first, so each call starts from the
  // same state whatever the previous image left behind.
  ModuleCheck Load(const std::vector<uint8_t>& image) {
    ReplayerReset(r);
    StoreFlag(r.musicInitialised, 1);
    // An exact-size copy, so that a sanitizer catches any read past the end.
    copy = std::make_unique<uint8_t[]>(image.size());
    std::memcpy(copy.get(), image.data(), image.size());
    return LoadModule(r, copy.get(), image.size());
  }

  // `r` is declared after `owned`, so it is bound only once the replayer exists.
  std::unique_ptr<Replayer> owned = std::make_unique<Replayer>();
  Replayer& r = *owned;
  std::unique_ptr<uint8_t[]> copy;
};

TEST_F(ModuleLoaderTest, IntroShapedModuleFillsTheTables) {
  const std::vector<uint8_t> image = IntroShapedModule().Build();
  ASSERT_TRUE(Load(image).ok);
  EXPECT_EQ(r.sequenceCount, 16u);
  EXPECT_EQ(r.patternCount, 14);
  EXPECT_EQ(r.frequencyMacroCount, 12);
  EXPECT_EQ(r.volumeMacroCount, 9);
  const SampleEntry& drum = r.song.SampleTable[0];
  EXPECT_EQ(drum.start, 0u);
  EXPECT_EQ(drum.length, 1009);
  EXPECT_EQ(drum.repeatLength, 1);
  // Samples 1 to 9 have no length and take no room, so they all start right after the drum's 2020
  // bytes.
  for (int s = 1; s < 10; ++s) EXPECT_EQ(r.song.SampleTable[s].start, 2020u) << s;
  EXPECT_EQ(r.song.SampleTable[10].start, 2020u);
  // Wavetables 0 to 31 take 32 bytes each, 32 to 39 take 16, wavetable 40 takes 32 and 41 takes
  // 16, so wavetable 42 starts at 2020 + 1024 + 128 + 48.
  EXPECT_EQ(r.song.SampleTable[52].start, 2020u + 32 * 32 + 8 * 16 + 32 + 16);   // wavetable 42
  // Table slot 58 is wavetable 48, the first of the empty ones.
  EXPECT_EQ(r.song.SampleTable[58].start, 3364u);      // 48..79 are empty, all at the end
  EXPECT_EQ(r.song.sampleData[2019], 7);               // the drum's last byte
  EXPECT_EQ(r.song.sampleData[2020], 0);               // wavetable 0
  EXPECT_EQ(r.song.sampleData[3363], 47);              // wavetable 47's last byte
  EXPECT_EQ(r.song.sampleData[3364], 0);               // nothing copied beyond 3364 bytes
  EXPECT_EQ(r.song.sequences[0].bytes[12], 5);
  EXPECT_EQ(r.song.sequences[0].bytes[13], 0);         // the slot's three spare bytes stay 0
}

// Voices start on slot 255, the silent macros, and the sequence position equals the entry count of
// 16.
TEST_F(ModuleLoaderTest, PlaybackStartValues) {
  ASSERT_TRUE(Load(IntroShapedModule().Build()).ok);
  EXPECT_EQ(r.speedCounter, 1);
  EXPECT_EQ(r.speed, 3);
  EXPECT_EQ(r.sequencePosition, 16u);
  for (int k = 0; k < 4; ++k) {
    const VoiceState& v = r.voices[k];
    EXPECT_EQ(v.voiceIndex, k);
    EXPECT_EQ(v.volumeSpeed, 1);
    EXPECT_EQ(v.volumeCountdown, 1);
    EXPECT_EQ(v.patternPosition, 64);
    EXPECT_EQ(v.volumeMacro, 255u * 64);
    EXPECT_EQ(v.frequencyMacro, 255u);
  }
}

TEST_F(ModuleLoaderTest, SizesAndRoomFollowTheDefinitions) {
  Fc14Image m;
  m.sequence = {SameForAllVoices(0, 0)};
  m.samples[0].length = 1;                  // takes no room
  // Ten words plus the 2-byte tail give 22 bytes.
  m.samples[1].length = 10;                 // 22 bytes
  m.wavetableLengths[0] = 200;              // counts as 128 words: 256 bytes
  m.wavetableLengths[1] = 4;
  std::vector<uint8_t> image = m.Build();
  // The sequence length field may leave a remainder: 210 bytes are 16 entries.
  Fc14Image sixteen = m;
  sixteen.sequence.assign(16, SameForAllVoices(0, 0));
  std::vector<uint8_t> longer = sixteen.Build();
  // Byte 7 is the low byte of the big-endian sequence length at offset 4; 210 = 16 * 13 + 2, so
  // the 2 left over after the 13-byte entries are dropped.
  longer[7] = 210;

  ASSERT_TRUE(Load(image).ok);
  EXPECT_EQ(r.song.SampleTable[0].start, 0u);
  EXPECT_EQ(r.song.SampleTable[1].start, 0u);
  EXPECT_EQ(r.song.SampleTable[2].start, 22u);
  EXPECT_EQ(r.song.SampleTable[10].length, 128);
  EXPECT_EQ(r.song.SampleTable[10].repeatLength, 128);
  EXPECT_EQ(r.song.SampleTable[11].start, 22u + 256);
  EXPECT_EQ(r.song.SampleTable[11].length, 4);
  // No macros at all: both silent macros are still in slot 255.
  EXPECT_EQ(r.song.volumeMacros[255 * 64], 0xE1);
  EXPECT_EQ(r.song.frequencyMacros[255 * 64], 0xE1);

  ASSERT_TRUE(Load(longer).ok);
  EXPECT_EQ(r.sequenceCount, 16u);
}

// Writes a 32-bit big-endian value at `at`, the byte order of the module's header fields.
void SetField(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

TEST_F(ModuleLoaderTest, EmptyTablesMayPointAnywhere) {
  Fc14Image m;
  m.sequence = {SameForAllVoices(0, 1)};
  std::vector<uint8_t> image = m.Build();
  // Offsets 8, 16, 24 and 32 hold where the patterns, frequency macros, volume macros and sample
  // data start; with their tables empty, even an offset near the top of the 32-bit range must be
  // accepted.
  for (size_t field : {8u, 16u, 24u, 32u}) SetField(image, field, 0xFFFFFFF0u);   // nothing is read there
  const ModuleCheck check = Load(image);
  ASSERT_TRUE(check.ok) << check.problem;
  EXPECT_EQ(r.patternCount, 0);
  EXPECT_EQ(r.volumeMacroCount, 0);
  EXPECT_EQ(r.song.volumeMacros[255 * 64], 0xE1);
}

TEST_F(ModuleLoaderTest, BrokenImagesAreRejectedWithTheirReason) {
  const std::vector<uint8_t> good = FourVoiceSong().Build();
  ASSERT_TRUE(Load(good).ok);
  std::vector<uint8_t> largest = good;
  // Padding the image up to the size limit adds bytes that no table reaches, and the check still
  // passes.
  largest.resize(kLargestModuleBytes);   // bytes behind the tables are no fault
  EXPECT_TRUE(CheckModule(largest.data(), largest.size()).ok);
  struct Case {
    const char* name;
    void (*breakIt)(std::vector<uint8_t>&);
    const char* reason;
  };
  // Each case breaks one field of a good image; for instance 16384 bytes of patterns are 256
  // patterns of 64 bytes, one more than the limit allows.
  const Case cases[] = {
      {"empty", [](std::vector<uint8_t>& m) { m.clear(); }, "truncated header"},
      {"short header", [](std::vector<uint8_t>& m) { m.resize(179); }, "truncated header"},
      {"magic", [](std::vector<uint8_t>& m) { m[3] = '3'; }, "magic"},
      {"no entry", [](std::vector<uint8_t>& m) { SetField(m, 4, 12); }, "no sequence entry"},
      {"257 entries", [](std::vector<uint8_t>& m) { SetField(m, 4, 257 * 13); }, "too many sequence entries"},
      {"sequence past end", [](std::vector<uint8_t>& m) { SetField(m, 4, 200 * 13); }, "sequence table reaches past"},
      {"256 patterns", [](std::vector<uint8_t>& m) { SetField(m, 12, 16384); }, "too many patterns"},
      {"patterns past end", [](std::vector<uint8_t>& m) { SetField(m, 8, static_cast<uint32_t>(m.size() - 63)); }, "pattern table reaches past"},
      {"pattern offset wraps", [](std::vector<uint8_t>& m) { SetField(m, 8, 0xFFFFFFF0u); }, "pattern table reaches past"},
      {"frequency macros past end", [](std::vector<uint8_t>& m) { SetField(m, 20, 200 * 64); }, "frequency-macro table reaches past"},
      {"too many volume macros", [](std::vector<uint8_t>& m) { SetField(m, 28, 0xFFFFFFFFu); }, "too many volume macros"},
      {"volume macros past end", [](std::vector<uint8_t>& m) { SetField(m, 24, static_cast<uint32_t>(m.size())); }, "volume-macro table reaches past"},
      {"too much sample data", [](std::vector<uint8_t>& m) { m[46] = 0xFF; m[47] = 0xFF; m[52] = 0x40; }, "too much sample data"},
      {"samples past end", [](std::vector<uint8_t>& m) { m.resize(m.size() - 1); }, "sample data reaches past"},
      {"sample offset wraps", [](std::vector<uint8_t>& m) { SetField(m, 32, 0xFFFFFF00u); }, "sample data reaches past"},
      {"over 1 MiB", [](std::vector<uint8_t>& m) { m.resize(kLargestModuleBytes + 1); }, "larger than 1048576 bytes"},
  };
  // Each broken image is checked on its own and then loaded; the reason is matched as a substring
  // of the problem text, and the sequence count must stay 0 after the reset in Load, so a
  // rejection fills nothing.
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.breakIt(bad);
    const ModuleCheck check = CheckModule(bad.data(), bad.size());
    EXPECT_FALSE(check.ok) << c.name;
    EXPECT_NE(std::string(check.problem).find(c.reason), std::string::npos) << c.name << ": " << check.problem;
    const ModuleCheck loaded = Load(bad);
    EXPECT_FALSE(loaded.ok) << c.name;
    EXPECT_EQ(r.sequenceCount, 0u) << c.name << ": a rejected module loads nothing";
  }
}

}  // namespace
}  // namespace zelvo::testing
