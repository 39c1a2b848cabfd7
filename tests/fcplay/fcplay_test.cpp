// fcplay as a user runs it: exit codes and messages, the files it writes, and that its output is the
// intro's sound (the same bytes every time, the intro's silent start in front when asked).
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/song/embedded_song.h"
#include "tests/support/fc14_image.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string output;   // stdout and stderr
};

// Runs fcplay with the arguments (a shell word list) and collects what it prints.
Result Fcplay(const std::string& args) {
  // The arguments pass through the shell, so they split into shell words; 2>&1 merges stderr into
  // the captured output.
  const std::string command = std::string(FCPLAY_PATH) + " " + args + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  Result result{-1, {}};
  // If the process cannot be started, the result keeps status -1 and empty output.
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  // A run ended by a signal also reports -1, so it matches no expected exit code.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets its own directory, named from the process id and the test name, and it is removed
// after the test.
class FcplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fcplay-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }

  fs::path dir;
};

TEST_F(FcplayTest, UsageErrorsExitWithTwo) {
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
  };
  for (const char* args : bad) {
    const Result r = Fcplay(args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.output;
    EXPECT_NE(r.output.find("fcplay: "), std::string::npos) << args;
    // Each usage error must be exactly one line of output.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
  }
  const Result help = Fcplay("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: fcplay"), std::string::npos);
}

TEST_F(FcplayTest, RejectedModulesExitWithOneAndSayWhy) {
  std::vector<uint8_t> truncated = zelvo::testing::FourVoiceSong().Build();
  // Cutting 10 bytes makes the sample data reach past the end of the file.
  truncated.resize(truncated.size() - 10);
  WriteFile(Path("truncated.fc14"), truncated);
  WriteFile(Path("empty.fc14"), {});
  const struct { std::string args; const char* says; } cases[] = {
      {Path("truncated.fc14") + " --info", "sample data reaches past the end"},
      {Path("empty.fc14") + " --render " + Path("x.wav"), "truncated header"},
      {Path("missing.fc14") + " --info", "No such file"},
      {"--render " + Path("no/such/dir/x.wav") + " --ticks 1", "No such file"},
  };
  for (const auto& c : cases) {
    const Result r = Fcplay(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

TEST_F(FcplayTest, InfoDescribesTheEmbeddedSong) {
  const Result r = Fcplay("--info");
  ASSERT_EQ(r.status, 0) << r.output;
  // 16 entries × 32 rows × 5 ticks = 2560 ticks, and 2560 ticks in 51.20 s is 50 ticks a second.
  for (const char* line : {"sequence entries: 16", "patterns: 14", "frequency macros: 12", "volume macros: 9",
                           "sample data: 3364 bytes", "speed: 5 ticks per row", "one pass: 2560 ticks, 51.20 seconds"}) {
    EXPECT_NE(r.output.find(line), std::string::npos) << line << " in\n" << r.output;
  }
}

TEST_F(FcplayTest, ExportWritesTheEmbeddedSong) {
  ASSERT_EQ(Fcplay("--export-module " + Path("song.fc14")).status, 0);
  const std::span<const uint8_t> song = zelvo::EmbeddedSong();
  // The exported file must match the embedded song byte for byte.
  EXPECT_EQ(ReadFile(Path("song.fc14")), std::vector<uint8_t>(song.begin(), song.end()));
}

TEST_F(FcplayTest, RendersAreRepeatableAndTheIntroStartIsSilenceInFront) {
  ASSERT_EQ(Fcplay("--render " + Path("a.raw") + " --ticks 100").status, 0);
  // 2 seconds at 50 ticks a second is 100 ticks, so it must equal a.raw.
  ASSERT_EQ(Fcplay("--render " + Path("b.raw") + " --seconds 2").status, 0);
  ASSERT_EQ(Fcplay("--render " + Path("c.raw") + " --ticks 100 --intro-start").status, 0);
  ASSERT_EQ(Fcplay("--render " + Path("d.wav") + " --ticks 100").status, 0);
  const std::vector<uint8_t> a = ReadFile(Path("a.raw"));
  const std::vector<uint8_t> c = ReadFile(Path("c.raw"));
  const std::vector<uint8_t> d = ReadFile(Path("d.wav"));
  // One tick is 44100 / 50 = 882 frames of 16-bit stereo, 882 × 4 = 3528 bytes.
  ASSERT_EQ(a.size(), 100u * 3528);
  EXPECT_EQ(ReadFile(Path("b.raw")), a);
  // --intro-start puts 20 ticks of silence in front, 120 ticks in all.
  ASSERT_EQ(c.size(), 120u * 3528);
  EXPECT_TRUE(std::all_of(c.begin(), c.begin() + 20 * 3528, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(a.begin(), a.end(), c.begin() + 20 * 3528));
  EXPECT_NE(a[0] | a[1] | a[2] | a[3], 0) << "the song sounds from its first played tick";

  ASSERT_EQ(d.size(), 44 + a.size());
  // Little-endian fields: RIFF size 0x056244 = 352836 = 36 + data size; PCM, 2 channels, 44100 Hz,
  // byte rate 0x02B110 = 176400, block align 4, 16 bits; data size 0x056220 = 352800 = 100 × 3528.
  const uint8_t header[] = {'R', 'I', 'F', 'F', 0x44, 0x62, 0x05, 0x00, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0,
                            'd', 'a', 't', 'a', 0x20, 0x62, 0x05, 0x00};
  EXPECT_TRUE(std::equal(std::begin(header), std::end(header), d.begin()));
  EXPECT_TRUE(std::equal(a.begin(), a.end(), d.begin() + 44));
}

TEST_F(FcplayTest, DefaultLengthIsOnePass) {
  zelvo::testing::Fc14Image three;
  three.sequence.assign(3, zelvo::testing::SameForAllVoices(0, 0));
  // Byte 12 of an entry is its speed in ticks per row.
  three.sequence[0][12] = 2;
  WriteFile(Path("small.fc14"), three.Build());
  // With neither --ticks nor --seconds, the render runs one pass: 3 × 32 × 2 = 192 ticks.
  ASSERT_EQ(Fcplay(Path("small.fc14") + " --render " + Path("pass.raw")).status, 0);
  // Three entries of 32 rows at 2 ticks a row.
  EXPECT_EQ(ReadFile(Path("pass.raw")).size(), 3u * 32 * 2 * 3528);
}

}  // namespace
