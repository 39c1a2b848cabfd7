// fcplay's player options as a user meets them: the usage errors, playlists (M3U lists too), the sound
// options on the rendered bytes, the file kinds, stems, directory renders, and writes that fail or are
// interrupted without leaving a broken file.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/fcplay/fcplay_run.h"
#include "tests/support/fc14_image.h"

namespace zelvo::testing {
namespace {

// 882 stereo frames of two 16-bit samples.
constexpr size_t kTick = 882 * 4;   // bytes of one tick of raw frames

using FcplayRender = ScratchFolderTest;

// Each bad command line must fail with exit status 2 and a single line that names the problem.
TEST_F(FcplayRender, UsageErrorsAreOneLineWithExitTwo) {
  const struct { const char* args; const char* says; } cases[] = {
      {"--render x.mp3", ".wav, .flac, .ogg or .raw"},
      {"--render x.wav --loops 0", "--loops 0"},
      {"--render x.wav --loops many", "--loops"},
      {"--render x.wav --start 256", "--start"},
      {"--render x.wav --fade -1", "--fade"},
      {"--render x.wav --stereo 101", "--stereo"},
      {"--render x.wav --filter a600", "--filter"},
      {"--render x.wav --mute 4", "--mute"},
      {"--render x.wav --solo 0,,1", "--solo"},
      {"--render x.wav --gain 30", "--gain"},
      {"--render x.wav --quality 3", "--quality goes with .ogg"},
      {"--render x.ogg --quality 11", "--quality"},
      {"--render out/ --jobs 0", "--jobs"},
      {"--render out/ --format mp3", "--format"},
      {"--render - --stems", "--stems"},
      {"--info --json=1", "json"},
      {"--json", "--json goes with --info"},
      {"--info --stems", "go with --render"},
      {"--info --ticks 5", "go with --render"},
      {"--version=2", "version"},
      {"--info --render -", "standard output"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunFcplay(c.args);
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << ": " << r.output;
  }
}

TEST_F(FcplayRender, HelpGroupsTheOptionsAndVersionComesFromTheProject) {
  const RunResult help = RunFcplay("--help");
  ASSERT_EQ(help.status, 0);
  // Group headings, defaults and the keys of interactive play, each of which must appear in the
  // help.
  for (const char* text : {"Playing:", "Sound:", "Output:", "Information:", "--stereo", "(default 1;",
                           "none (default)", "Exit status", "Left, Right the previous / next sequence",
                           "shift+Left, shift+Right) 5 seconds", "s stereo (100, 50, 0)",
                           "f filter (none, a500, a1200)", "l the LED"}) {
    EXPECT_NE(help.output.find(text), std::string::npos) << text;
  }
  const RunResult version = RunFcplay("--version");
  EXPECT_EQ(version.status, 0);
  // The whole output is exactly one line carrying the project version.
  EXPECT_EQ(version.output, "fcplay (Zelvo!) " ZELVO_VERSION "\n");
}

TEST_F(FcplayRender, APlaylistSkipsWhatItCannotPlayAndEndsWithOne) {
  PutFile(Path("good.fc14"), FourVoiceSong().Build());
  PutFile(Path("bad.fc14"), {1, 2, 3});
  // A good module, a directory, a truncated module and the good one again; the failures are
  // reported and playing goes on.
  const RunResult r = RunFcplay("--info --json " + Path("good.fc14") + " " + dir.string() + " " + Path("bad.fc14") +
                                " " + Path("good.fc14"));
  // Exit status 1 because some entries could not be played, even though the others were.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(dir.string() + ": is a directory\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("bad.fc14: rejected: truncated header"), std::string::npos) << r.output;
  // Only the two good entries print a JSON object.
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '{'), 2) << r.output;
  EXPECT_NE(r.output.find("\"sequenceEntries\":2,"), std::string::npos) << r.output;

  // With no module, --info describes the embedded song.
  const RunResult info = RunFcplay("--info --json");
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.output.find("{\"module\":\"embedded song\",\"bytes\":5992,"), std::string::npos) << info.output;
  // 2560 ticks at 50 ticks a second is 51.20 seconds.
  EXPECT_NE(info.output.find("\"passTicks\":2560,\"passSeconds\":51.20}\n"), std::string::npos) << info.output;
}

TEST_F(FcplayRender, AnM3uListRendersTheModulesItNames) {
  std::filesystem::create_directories(dir / "lists");
  PutFile(Path("four.fc14"), FourVoiceSong().Build());
  ASSERT_EQ(RunFcplay("--export-module " + Path("lists/song.fc14")).status, 0);
  // Entries are resolved against the list's own folder: ../four.fc14 is the module beside lists/;
  // none.fc14 is absent.
  const std::string list = "#EXTM3U\n#EXTINF:3,Four voices\n../four.fc14\nnone.fc14\nsong.fc14\n";
  PutFile(Path("lists/all.m3u8"), std::vector<uint8_t>(list.begin(), list.end()));
  const RunResult r = RunFcplay("--render " + Path("out/") + " --ticks 50 " + Path("lists/all.m3u8"));
  EXPECT_EQ(r.status, 1) << "a missing entry";
  EXPECT_NE(r.output.find("all.m3u8:4: " + Path("lists/none.fc14") + ": No such file or directory\n"), std::string::npos)
      << r.output;
  ASSERT_EQ(RunFcplay("--render " + Path("four.wav") + " --ticks 50 " + Path("four.fc14")).status, 0);
  // A module rendered through the list is the same file as when it is rendered on its own.
  EXPECT_EQ(FileBytes(Path("out/four.wav")), FileBytes(Path("four.wav")));
  // A 44-byte header plus 50 ticks of frames.
  EXPECT_EQ(FileBytes(Path("out/song.wav")).size(), 44 + 50 * kTick);
  // Two modules do not go into one file.
  EXPECT_EQ(RunFcplay("--render " + Path("one.wav") + " " + Path("lists/all.m3u8")).status, 2);
}

TEST_F(FcplayRender, SoundOptionsOnTheRenderedBytes) {
  ASSERT_EQ(RunFcplay("--render " + Path("plain.raw") + " --ticks 200").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("s100.raw") + " --ticks 200 --stereo 100 --gain 0 --filter none").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("mono.raw") + " --ticks 200 --stereo 0").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("a500.raw") + " --ticks 200 --filter a500 --led").status, 0);
  const std::vector<int16_t> plain = RawSamples(Path("plain.raw"));
  ASSERT_EQ(plain.size(), 200 * kTick / 2);
  // Equal to the plain render, so --stereo 100, --gain 0 and --filter none are what the defaults
  // give.
  EXPECT_EQ(RawSamples(Path("s100.raw")), plain);
  const std::vector<int16_t> mono = RawSamples(Path("mono.raw"));
  ASSERT_EQ(mono.size(), plain.size());
  // With --stereo 0 the left and right sample of each frame are equal.
  for (size_t f = 0; f < mono.size(); f += 2) ASSERT_EQ(mono[f], mono[f + 1]) << f;
  EXPECT_NE(mono, plain);
  EXPECT_NE(RawSamples(Path("a500.raw")), plain);

  const RunResult loud = RunFcplay("--render " + Path("loud.raw") + " --ticks 200 --gain 24");
  EXPECT_EQ(loud.status, 0);
  // A +24 dB gain clips, and the render says so but still succeeds.
  EXPECT_NE(loud.output.find("samples clipped"), std::string::npos) << loud.output;
  // --quiet silences the clipping note as well.
  EXPECT_EQ(RunFcplay("--quiet --render " + Path("loud.raw") + " --ticks 200 --gain 24").output, "");
}

TEST_F(FcplayRender, LengthsStartAndFade) {
  ASSERT_EQ(RunFcplay("--render " + Path("two.raw") + " --loops 2").status, 0);
  // Two passes of 2560 ticks.
  EXPECT_EQ(FileBytes(Path("two.raw")).size(), 2 * 2560 * kTick);
  // Step 3 starts at tick 480 (5 ticks a row, 32 rows a step): ten ticks from there.
  ASSERT_EQ(RunFcplay("--render " + Path("from3.raw") + " --start 3 --ticks 10").status, 0);
  const std::vector<uint8_t> two = FileBytes(Path("two.raw"));
  // Ticks 480 to 489 of the two-pass render: step 3 at 3 × 160 ticks.
  EXPECT_EQ(FileBytes(Path("from3.raw")),
            std::vector<uint8_t>(two.begin() + 480 * kTick, two.begin() + 490 * kTick));
  // --start with the default length: the rest of the pass.
  ASSERT_EQ(RunFcplay("--render " + Path("rest.raw") + " --start 15").status, 0);
  // Step 15 is the last of the 16 steps, so the rest of the pass is one step: 5 × 32 = 160 ticks.
  EXPECT_EQ(FileBytes(Path("rest.raw")).size(), 160 * kTick);

  ASSERT_EQ(RunFcplay("--render " + Path("faded.raw") + " --ticks 100 --fade 1").status, 0);
  const std::vector<int16_t> faded = RawSamples(Path("faded.raw"));
  const std::vector<int16_t> plain = RawSamples(Path("two.raw"));
  ASSERT_EQ(faded.size(), 100 * kTick / 2);
  // Before the last second the bytes are untouched; the last frame is at 1/44100 of its level.
  EXPECT_TRUE(std::equal(faded.begin(), faded.begin() + 50 * 882 * 2, plain.begin()));
  // 2000 samples into the last second the fade already changes the level.
  EXPECT_NE(faded[50 * 882 * 2 + 2000], plain[50 * 882 * 2 + 2000]);
  // The second-to-last sample is the left channel of the last frame.
  EXPECT_LE(std::abs(faded[faded.size() - 2]), 1);
}

TEST_F(FcplayRender, FileKindsCarryTheSameFrames) {
  ASSERT_EQ(RunFcplay("--render " + Path("a.raw") + " --ticks 150").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("a.flac") + " --ticks 150").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("a.wav") + " --ticks 150").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("a.ogg") + " --ticks 150 --quality 2").status, 0);
  // Written to standard output through the shell, then saved to a file.
  ASSERT_EQ(RunShell(std::string(FCPLAY_PATH) + " --render - --ticks 150 > " + Path("stream.wav")).status, 0);
  const std::vector<int16_t> raw = RawSamples(Path("a.raw"));
  // The streamed WAV must match the file WAV byte for byte.
  EXPECT_EQ(FileBytes(Path("stream.wav")), FileBytes(Path("a.wav")));
  for (const char* name : {"a.flac", "a.wav", "a.ogg"}) {
    SF_INFO info{};
    SNDFILE* file = sf_open(Path(name).c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << name;
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    // 150 ticks of 882 frames.
    EXPECT_EQ(info.frames, 150 * 882) << name;
    std::vector<int16_t> decoded(raw.size());
    EXPECT_EQ(sf_readf_short(file, decoded.data(), 150 * 882), 150 * 882) << name;
    sf_close(file);
    // Vorbis is lossy: only the format and frame count are checked for it.
    if (std::string(name) != "a.ogg") {
      EXPECT_EQ(decoded, raw) << name << " is lossless";
    }
  }
}

// Each stem is the mix with the other voices muted, rounded on its own: the four stems add up to 0..3
// below the mix (without --gain, filters or fade).
TEST_F(FcplayRender, StemsAddUpToTheMix) {
  ASSERT_EQ(RunFcplay("--render " + Path("mix.raw") + " --ticks 300 --stereo 70").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("part.raw") + " --ticks 300 --stereo 70 --stems").status, 0);
  const std::vector<int16_t> mix = RawSamples(Path("mix.raw"));
  std::vector<int> sum(mix.size());
  for (int v = 0; v < 4; ++v) {
    // Stems are named from the given name with -voiceN for voices 0 to 3.
    const std::vector<int16_t> stem = RawSamples(Path("part-voice" + std::to_string(v) + ".raw"));
    ASSERT_EQ(stem.size(), mix.size());
    for (size_t i = 0; i < stem.size(); ++i) sum[i] += stem[i];
  }
  for (size_t i = 0; i < mix.size(); ++i) {
    // Rounding each stem on its own can only lose, so the mix is 0 to 3 above the sum of the four
    // stems.
    ASSERT_GE(mix[i] - sum[i], 0) << i;
    ASSERT_LE(mix[i] - sum[i], 3) << i;
  }
  // With --stems the mix itself is not written.
  EXPECT_FALSE(std::filesystem::exists(Path("part.raw")));
  // A solo voice is its stem.
  ASSERT_EQ(RunFcplay("--render " + Path("solo.raw") + " --ticks 300 --stereo 70 --solo 2").status, 0);
  EXPECT_EQ(FileBytes(Path("solo.raw")), FileBytes(Path("part-voice2.raw")));
  ASSERT_EQ(RunFcplay("--render " + Path("muted.raw") + " --ticks 300 --stereo 70 --mute 0,1,3").status, 0);
  // Muting the three other voices gives the same bytes as soloing voice 2.
  EXPECT_EQ(FileBytes(Path("muted.raw")), FileBytes(Path("solo.raw")));
}

TEST_F(FcplayRender, ADirectoryGetsOneFilePerModule) {
  PutFile(Path("four.fc14"), FourVoiceSong().Build());
  ASSERT_EQ(RunFcplay("--export-module " + Path("zelvo.fc14")).status, 0);
  const RunResult r = RunFcplay("--render " + Path("out/") + " --format raw --jobs 2 --ticks 50 " + Path("four.fc14") +
                                " " + Path("zelvo.fc14") + " " + Path("missing.fc14"));
  // Exit status 1 for the missing module, while the other two are still rendered.
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("missing.fc14: No such file"), std::string::npos) << r.output;
  ASSERT_EQ(RunFcplay("--render " + Path("single.raw") + " --ticks 50 " + Path("four.fc14")).status, 0);
  // With no module the embedded song is rendered, which must match the exported zelvo.fc14.
  ASSERT_EQ(RunFcplay("--render " + Path("intro.raw") + " --ticks 50").status, 0);
  EXPECT_EQ(FileBytes(Path("out/four.raw")), FileBytes(Path("single.raw")));
  EXPECT_EQ(FileBytes(Path("out/zelvo.raw")), FileBytes(Path("intro.raw")));
}

TEST_F(FcplayRender, AFailedWriteLeavesNoFileAndKeepsTheOldOne) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  PutFile(Path("kept.wav"), old);
  PutFile(Path("kept.flac"), old);
  // A folder that does not exist, and a file size cap met while writing over an existing WAV, an
  // existing FLAC and a new raw file.
  const struct { std::string command; std::string target; } cases[] = {
      {"--render " + Path("no/such/dir/x.wav") + " --ticks 10", Path("no/such/dir/x.wav")},
      // The file size limit stands in for a full disk.
      {"--render " + Path("kept.wav") + " --ticks 1000", Path("kept.wav")},
      {"--render " + Path("kept.flac") + " --ticks 1000", Path("kept.flac")},
      {"--render " + Path("new.raw") + " --ticks 1000", Path("new.raw")},
  };
  for (const auto& c : cases) {
    // ulimit -f caps the size of files the render writes; ignoring SIGXFSZ makes an over-limit
    // write fail with an error instead of ending the process. 1000 raw ticks are 3528000 bytes,
    // far over the cap.
    const RunResult r = RunShell("ulimit -f 64; trap '' XFSZ; " + std::string(FCPLAY_PATH) + " " + c.command);
    EXPECT_EQ(r.status, 1) << c.command << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  }
  // The old files keep their contents, the new one is never created, and PartFiles() finds nothing
  // left over.
  EXPECT_EQ(FileBytes(Path("kept.wav")), old);
  EXPECT_EQ(FileBytes(Path("kept.flac")), old);
  EXPECT_FALSE(std::filesystem::exists(Path("new.raw")));
  EXPECT_TRUE(PartFiles().empty());

  // Writes to /dev/full fail with no space left, and the message says so in one line.
  std::filesystem::create_symlink("/dev/full", Path("full.wav"));
  const RunResult full = RunFcplay("--render " + Path("full.wav") + " --ticks 10");
  EXPECT_EQ(full.status, 1) << full.output;
  EXPECT_EQ(full.output, "fcplay: " + Path("full.wav") + ": no space left on the device\n");
}

TEST_F(FcplayRender, AnInterruptedRenderLeavesNothingBehind) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const char* signal : {"TERM", "INT"}) {
    PutFile(Path("long.raw"), old);
    // Hours of sound: still rendering when the signal comes.
    const RunResult r = RunShell(std::string(FCPLAY_PATH) + " --render " + Path("long.raw") +
                                 " --ticks 5000000 & p=$!; sleep 0.5; kill -" + signal + " $p; wait $p");
    // The shell reports a process ended by a signal as 128 plus the signal's number.
    EXPECT_EQ(r.status, std::string(signal) == "TERM" ? 128 + SIGTERM : 128 + SIGINT) << r.output;
    // The old file keeps its contents and no partial file is left.
    EXPECT_EQ(FileBytes(Path("long.raw")), old);
    EXPECT_TRUE(PartFiles().empty());
  }
}

}  // namespace
}  // namespace zelvo::testing
