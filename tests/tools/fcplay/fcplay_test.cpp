// fcplay as a user runs it: exit codes and messages, the files it writes, and that its output is the
// intro's sound (the same bytes every time, the intro's silent start in front when asked).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "assets/song/embedded_song.h"
#include "tests/tools/fcplay/fcplay_run.h"
#include "tests/support/fc14_image.h"

namespace {

using zelvo::testing::FileBytes;
using zelvo::testing::PutFile;
using zelvo::testing::RunFcplay;
using zelvo::testing::RunResult;

// Each test gets its own scratch folder, removed after it.
class FcplayTest : public zelvo::testing::ScratchFolderTest {};

TEST_F(FcplayTest, UsageErrorsExitWithTwo) {
  // Every entry is a usage error: fcplay must exit with 2 and say so in one line containing
  // "fcplay: ".
  const char* bad[] = {
      "--frobnicate",
      "--render",                           // no value
      "--render out.mp3",
      "--render x.wav --ticks 0",
      "--render x.wav --ticks 12abc",
      "--render x.wav --seconds -1",
      "--render x.wav --ticks 5 --seconds 1",
      "--ticks 5 --info",
      "a.fc14 b.fc14 --render x.wav",       // several modules go into a directory
      "--info=yes",
      "--export-module x.fc14 some.fc14",
      "--view grid",
  };
  for (const char* args : bad) {
    const RunResult r = RunFcplay(args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.output;
    EXPECT_NE(r.output.find("fcplay: "), std::string::npos) << args;
    // Exactly one newline, so the message is a single line and nothing else is printed.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
  }
  // --help is not an error: it gives status 0 and the usage text.
  const RunResult help = RunFcplay("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: fcplay"), std::string::npos);
}

TEST_F(FcplayTest, RejectedModulesExitWithOneAndSayWhy) {
  // Cutting 10 bytes off a valid module leaves its header whole, so the failure is that sample
  // data runs past the end.
  std::vector<uint8_t> truncated = zelvo::testing::FourVoiceSong().Build();
  truncated.resize(truncated.size() - 10);
  PutFile(Path("truncated.fc14"), truncated);
  PutFile(Path("empty.fc14"), {});
  // Status 1, not 2: the arguments parse, but the module or the output file is rejected; the last
  // case names no module and fails on the output folder.
  const struct { std::string args; const char* says; } cases[] = {
      {Path("truncated.fc14") + " --info", "sample data reaches past the end"},
      {Path("empty.fc14") + " --render " + Path("x.wav"), "truncated header"},
      {Path("missing.fc14") + " --info", "No such file"},
      {"--render " + Path("no/such/dir/x.wav") + " --ticks 1", "No such file"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunFcplay(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

// With no module named, fcplay describes the song built into it.
TEST_F(FcplayTest, InfoDescribesTheEmbeddedSong) {
  const RunResult r = RunFcplay("--info");
  ASSERT_EQ(r.status, 0) << r.output;
  // 2560 ticks at 50 ticks a second give the 51.20 seconds of one pass.
  for (const char* line : {"sequence entries: 16", "patterns: 14", "frequency macros: 12", "volume macros: 9",
                           "sample data: 3364 bytes", "speed: 5 ticks per row", "one pass: 2560 ticks, 51.20 seconds"}) {
    EXPECT_NE(r.output.find(line), std::string::npos) << line << " in\n" << r.output;
  }
}

TEST_F(FcplayTest, ExportWritesTheEmbeddedSong) {
  ASSERT_EQ(RunFcplay("--export-module " + Path("song.fc14")).status, 0);
  const std::span<const uint8_t> song = zelvo::EmbeddedSong();
  EXPECT_EQ(FileBytes(Path("song.fc14")), std::vector<uint8_t>(song.begin(), song.end()));
}

TEST_F(FcplayTest, RendersAreRepeatableAndTheIntroStartIsSilenceInFront) {
  // No module argument is given, so every render here is of the embedded song.
  ASSERT_EQ(RunFcplay("--render " + Path("a.raw") + " --ticks 100").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("b.raw") + " --seconds 2").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("c.raw") + " --ticks 100 --intro-start").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("d.wav") + " --ticks 100").status, 0);
  const std::vector<uint8_t> a = FileBytes(Path("a.raw"));
  const std::vector<uint8_t> c = FileBytes(Path("c.raw"));
  const std::vector<uint8_t> d = FileBytes(Path("d.wav"));
  // A tick is 3528 bytes of output, 882 × 4 as the source-folder test writes it.
  ASSERT_EQ(a.size(), 100u * 3528);
  // Two seconds render the same bytes as 100 ticks, so a second is 50 ticks.
  EXPECT_EQ(FileBytes(Path("b.raw")), a);
  // --intro-start adds 20 ticks: 120 × 3528 bytes, of which the first 20 ticks are zeros and the
  // rest is a, unchanged.
  ASSERT_EQ(c.size(), 120u * 3528);
  EXPECT_TRUE(std::all_of(c.begin(), c.begin() + 20 * 3528, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(a.begin(), a.end(), c.begin() + 20 * 3528));
  // The song's first frame is not silent, so the zeros in c come from --intro-start alone.
  EXPECT_NE(a[0] | a[1] | a[2] | a[3], 0) << "the song sounds from its first played tick";

  // The WAV is a 44-byte header followed by the same sample bytes as the raw render.
  ASSERT_EQ(d.size(), 44 + a.size());
  const uint8_t header[] = {'R', 'I', 'F', 'F', 0x44, 0x62, 0x05, 0x00, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0,
                            'd', 'a', 't', 'a', 0x20, 0x62, 0x05, 0x00};
  // The header for this 100-tick render is fixed and compared byte for byte.
  EXPECT_TRUE(std::equal(std::begin(header), std::end(header), d.begin()));
  EXPECT_TRUE(std::equal(a.begin(), a.end(), d.begin() + 44));
}

// Without --ticks or --seconds, a render lasts one pass through the sequence.
TEST_F(FcplayTest, DefaultLengthIsOnePass) {
  zelvo::testing::Fc14Image three;
  // Three sequence entries, all built by SameForAllVoices(0, 0).
  three.sequence.assign(3, zelvo::testing::SameForAllVoices(0, 0));
  // The first entry's value at index 12 is set to 2; the expected size below counts 2 ticks a row.
  three.sequence[0][12] = 2;
  PutFile(Path("small.fc14"), three.Build());
  ASSERT_EQ(RunFcplay(Path("small.fc14") + " --render " + Path("pass.raw")).status, 0);
  // Three entries of 32 rows at 2 ticks a row.
  EXPECT_EQ(FileBytes(Path("pass.raw")).size(), 3u * 32 * 2 * 3528);
}

}  // namespace
