// fcplay on a source folder (fc14-build's text form): it plays as the module it builds, its mistakes
// are reported with file, line and column, and --watch belongs to live playback.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/fcplay/fcplay_run.h"
#include "tests/support/fc14_image.h"
#include "fc14text/song_decompiler.h"

namespace zelvo::testing {
namespace {

using FcplaySourceFolder = ScratchFolderTest;

// Writes the decompiled source of `module` into `folder`.
void WriteSource(const std::filesystem::path& folder, const std::vector<uint8_t>& module) {
  const DecompiledSong song = DecompileModule(module.data(), module.size());
  std::filesystem::create_directories(folder / "samples");
  for (const SourceFile& f : song.files) PutFile(folder / f.name, f.bytes);
  const auto text = [&folder](const char* name, const std::string& content) {
    // A temporary stream writes the whole text and is closed at the end of the statement, before
    // fcplay runs.
    std::ofstream(folder / name, std::ios::binary) << content;
  };
  text("layout.txt", song.texts.layout);
  text("macros.txt", song.texts.macros);
  text("patterns.txt", song.texts.patterns);
  text("sequence.txt", song.texts.sequence);
}

TEST_F(FcplaySourceFolder, PlaysAsTheModuleItBuilds) {
  const std::vector<uint8_t> module = FourVoiceSong().Build();
  PutFile(Path("song.fc14"), module);
  WriteSource(dir / "song", module);
  // The module's own render is the reference that the folder's render must match byte for byte.
  ASSERT_EQ(RunFcplay("--render " + Path("module.raw") + " --ticks 300 " + Path("song.fc14")).status, 0);
  const RunResult r = RunFcplay("--render " + Path("folder.raw") + " --ticks 300 " + Path("song"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(FileBytes(Path("folder.raw")), FileBytes(Path("module.raw")));
  // 300 ticks at 882 × 4 bytes a tick, the same per-tick size the embedded-song tests expect.
  EXPECT_EQ(FileBytes(Path("folder.raw")).size(), 300 * 882 * 4u);

  const RunResult info = RunFcplay("--info --json " + Path("song"));
  EXPECT_EQ(info.status, 0) << info.output;
  // --info on a folder reports the size of the module it builds, here equal to the module written
  // beside it.
  EXPECT_NE(info.output.find("\"bytes\":" + std::to_string(module.size()) + ","), std::string::npos) << info.output;
}

TEST_F(FcplaySourceFolder, MistakesNameFileLineAndColumn) {
  WriteSource(dir / "song", FourVoiceSong().Build());
  const std::vector<uint8_t> before = FileBytes(dir / "song" / "patterns.txt");
  // The appended line follows the last newline, so its number is the newline count plus one,
  // provided the file ends in a newline.
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;
  std::ofstream(dir / "song" / "patterns.txt", std::ios::app) << "pattern 9 extra\n";
  const RunResult r = RunFcplay("--render " + Path("out.raw") + " --ticks 10 " + Path("song"));
  EXPECT_EQ(r.status, 1);
  // Column 9 is the '9' after "pattern " (eight characters); the message expects 4 next, so 9
  // breaks the order.
  EXPECT_EQ(r.output, "fcplay: " + Path("song") + ": patterns.txt:" + std::to_string(line) +
                          ":9: pattern 9 out of order: expected number 4\n");
  // A source error leaves no render file behind.
  EXPECT_FALSE(std::filesystem::exists(Path("out.raw")));
}

TEST_F(FcplaySourceFolder, WatchPlaysLiveOnly) {
  // No folder is written: the option clash alone gives status 2, and the message says nothing
  // about the missing path.
  const RunResult r = RunFcplay("--watch --render " + Path("out.raw") + " " + Path("song"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "fcplay: --watch plays live: it takes no --render, --info or --export-module (try --help)\n");
}

}  // namespace
}  // namespace zelvo::testing
