// fcplay's renders for music libraries and games: tags read back by libsndfile and by the formats' own
// tools, loudness checked against a second measurement of the written file, loop points and the splits
// put together again, the WAV smpl chunk and the CUE sheet parsed back.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "replayer/fc14_format.h"
#include "tests/support/fc14_image.h"
#include "tests/tools/fcplay/bs1770_meter.h"
#include "tests/tools/fcplay/fcplay_run.h"

namespace zelvo::testing {
namespace {

// Twenty ticks of 882 frames, the silence --intro-start puts before the song; loop starts and the
// first CUE index are shifted by it.
constexpr uint64_t kIntroSilence = 20 * 882;   // --intro-start's frames

using FcplayLibraries = ScratchFolderTest;

// The frames of a sound file as libsndfile decodes them (interleaved stereo).
std::vector<int16_t> DecodedSamples(const std::string& path) {
  // A file that does not open gives an empty vector, which never equals a non-empty render, so the
  // comparison fails instead of the test crashing.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<int16_t> samples(static_cast<size_t>(info.frames) * 2);
  // Shrinks to the frames actually read, so a short read shows up as a size mismatch rather than
  // as trailing zeros.
  samples.resize(static_cast<size_t>(sf_readf_short(file, samples.data(), info.frames)) * 2);
  sf_close(file);
  return samples;
}

// The strings libsndfile reads back from a file.
std::map<int, std::string> SndfileStrings(const std::string& path) {
  SF_INFO info{};
  std::map<int, std::string> strings;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return strings;
  // Only these five ids are asked for; an id the file lacks stays out of the map, so at() on it
  // throws and fails the test.
  for (const int id : {SF_STR_TITLE, SF_STR_ARTIST, SF_STR_COMMENT, SF_STR_DATE, SF_STR_SOFTWARE}) {
    if (const char* text = sf_get_string(file, id); text != nullptr) strings[id] = text;
  }
  sf_close(file);
  return strings;
}

// The Vorbis comments as metaflac or vorbiscomment print them, KEY=value per line, keys in upper case.
std::map<std::string, std::string> ToolTags(const std::string& path) {
  // Only a name ending in .flac picks metaflac; every other path, .ogg included, goes to
  // vorbiscomment.
  const bool flac = path.size() > 5 && path.compare(path.size() - 5, 5, ".flac") == 0;
  // The path is wrapped in single quotes for the shell, so it must not itself contain a single
  // quote.
  const RunResult r = RunShell(flac ? "metaflac --export-tags-to=- '" + path + "'" : "vorbiscomment -l '" + path + "'");
  std::map<std::string, std::string> tags;
  size_t at = 0;
  while (at < r.output.size()) {
    const size_t end = r.output.find('\n', at);
    // When no newline is left, end is npos and substr takes the rest of the output as the last
    // line.
    const std::string line = r.output.substr(at, end - at);
    // Lines without '=' are skipped; the split is at the first '=', so a value may contain '='. A
    // repeated key keeps its last value.
    if (const size_t equals = line.find('='); equals != std::string::npos) {
      std::string key = line.substr(0, equals);
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      tags[key] = line.substr(equals + 1);
    }
    at = end == std::string::npos ? r.output.size() : end + 1;
  }
  return tags;
}

// The little-endian 32-bit word at byte at.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  // No bounds check: callers must keep at + 3 inside bytes.
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

// The chunks of a RIFF WAVE file by their ids (the last of each id).
std::map<std::string, std::vector<uint8_t>> WavChunks(const std::vector<uint8_t>& bytes) {
  std::map<std::string, std::vector<uint8_t>> chunks;
  // Starts at 12 to step over the RIFF header (id, size, WAVE form type); stops when fewer than 8
  // bytes remain for a chunk header.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = Le32(bytes, at + 4);
    // A chunk claiming more bytes than the file holds is cut at the end of the file.
    const size_t end = std::min(bytes.size(), at + 8 + size);
    chunks[std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4)] =
        std::vector<uint8_t>(bytes.begin() + static_cast<long>(at) + 8, bytes.begin() + static_cast<long>(end));
    // Chunks are padded to an even length, so an odd size skips one more byte: a 5-byte chunk
    // moves at by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return chunks;
}

// Frames fromFrame up to but not including toFrame of interleaved stereo, two samples a frame;
// both must lie within samples.
std::vector<int16_t> Slice(const std::vector<int16_t>& samples, uint64_t fromFrame, uint64_t toFrame) {
  return {samples.begin() + static_cast<long>(2 * fromFrame), samples.begin() + static_cast<long>(2 * toFrame)};
}

// A raw render is headerless 16-bit stereo, four bytes a frame.
uint64_t RawFrames(const std::string& path) { return FileBytes(path).size() / 4; }

// Each bad command line must fail with exit status 2 and a single line that names the problem.
TEST_F(FcplayLibraries, UsageErrorsForTheNewOptions) {
  const struct { const char* args; const char* says; } cases[] = {
      {"--render x.wav --normalize 3", "--normalize"},
      {"--render x.wav --normalize -20 --gain 1", "not both"},
      {"--render x.wav --tag NOEQUALS", "--tag"},
      {"--render x.wav --tag =value", "--tag"},
      {"--render x.raw --title T", "no room for tags"},
      {"--render - --replaygain", "need a file"},
      {"--render x.wav --loop-tags", "second pass"},
      {"--render x.wav --loops 2 --loop-tags --fade 3", "--fade"},
      {"--render x.wav --intro-loop-split --loops 3", "first two passes"},
      {"--render x.wav --intro-loop-split --split-steps", "one of them"},
      {"--render x.wav --split-steps --cue", "--cue describes"},
      {"--render x.wav --stems --split-steps", "--stems"},
      {"--render - --cue", "need a file name"},
      {"--info --title T", "go with --render"},
      {"--loudness", "--loudness goes with --info"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunFcplay(c.args);
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    // Exactly one newline: the whole message is one line.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << ": " << r.output;
  }
}

TEST_F(FcplayLibraries, TagsReadBackThroughLibsndfileAndTheFormatsOwnTools) {
  PutFile(Path("four.fc14"), FourVoiceSong().Build());
  // The untagged raw render is the reference the tagged files' frames are checked against.
  ASSERT_EQ(RunFcplay("--render " + Path("plain.raw") + " --loops 2 --stereo 50 " + Path("four.fc14")).status, 0);
  const std::vector<int16_t> plain = RawSamples(Path("plain.raw"));
  for (const char* ext : {"flac", "ogg"}) {
    const std::string file = Path(std::string("four.") + ext);
    const RunResult r = RunFcplay("--render " + file + " --loops 2 --stereo 50 --tag artist=Someone --tag DATE=1991 " +
                                  Path("four.fc14"));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::map<std::string, std::string> tags = ToolTags(file);
    // With no --title, the title is the module's file name without its extension.
    EXPECT_EQ(tags.at("TITLE"), "four") << ext;
    EXPECT_EQ(tags.at("ARTIST"), "Someone") << ext;
    EXPECT_EQ(tags.at("DATE"), "1991") << ext;
    // ZELVO_VERSION is a string literal joined to "fcplay " at compile time.
    EXPECT_EQ(tags.at("ENCODER"), "fcplay " ZELVO_VERSION) << ext;
    EXPECT_NE(tags.at("COMMENT").find("loops 2, stereo 50%"), std::string::npos) << tags.at("COMMENT");
    const std::map<int, std::string> strings = SndfileStrings(file);
    EXPECT_EQ(strings.at(SF_STR_TITLE), "four") << ext;
    EXPECT_EQ(strings.at(SF_STR_ARTIST), "Someone") << ext;
    // libsndfile is only required to see a date; its value is checked through the format's own
    // tool above.
    EXPECT_EQ(strings.count(SF_STR_DATE), 1u) << ext;
  }
  // FLAC is lossless, so the tagged file must decode to exactly the raw samples.
  EXPECT_EQ(DecodedSamples(Path("four.flac")), plain);   // tags leave the frames alone
  // A file name in an 8-bit code still makes a title, as UTF-8 (Latin-1 read).
  PutFile(Path("caf\xe9.fc14"), FourVoiceSong().Build());
  ASSERT_EQ(RunFcplay("--render " + Path("latin.flac") + " --ticks 10 '" + Path("caf\xe9.fc14") + "'").status, 0);
  // The Latin-1 byte 0xE9 must come back as its two-byte UTF-8 form C3 A9.
  EXPECT_EQ(SndfileStrings(Path("latin.flac")).at(SF_STR_TITLE), "caf\xc3\xa9");
  // Vorbis is lossy, so only the sample count is compared.
  EXPECT_EQ(DecodedSamples(Path("four.ogg")).size(), plain.size());

  // WAV: a plain render keeps today's 44-byte header; a tag option adds the INFO list, same frames.
  ASSERT_EQ(RunFcplay("--render " + Path("plain.wav") + " --loops 2 --stereo 50 " + Path("four.fc14")).status, 0);
  // 44 header bytes, then two bytes a sample and no other chunk.
  EXPECT_EQ(FileBytes(Path("plain.wav")).size(), 44 + 2 * plain.size());
  ASSERT_EQ(RunFcplay("--render " + Path("titled.wav") + " --loops 2 --stereo 50 --title 'A Title' --tag ARTIST=Me " +
                      Path("four.fc14")).status, 0);
  const std::map<int, std::string> wav = SndfileStrings(Path("titled.wav"));
  EXPECT_EQ(wav.at(SF_STR_TITLE), "A Title");
  EXPECT_EQ(wav.at(SF_STR_ARTIST), "Me");
  EXPECT_EQ(DecodedSamples(Path("titled.wav")), plain);
}

TEST_F(FcplayLibraries, LoudnessAgreesWithASecondMeasurementOfTheWrittenFile) {
  // ReplayGain and --normalize on files of several sounds; each measured again here from the decoded file.
  const struct { const char* options; } cases[] = {{""}, {"--stereo 30 --filter a500"}, {"--led --mute 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // No module is named, so the embedded song is rendered.
    ASSERT_EQ(RunFcplay("--render " + Path("rg.flac") + " --replaygain " + c.options).status, 0);
    const std::vector<int16_t> samples = DecodedSamples(Path("rg.flac"));
    const std::map<std::string, std::string> tags = ToolTags(Path("rg.flac"));
    const double measured = IntegratedLoudness(samples);
    // The track gain is the distance from -18 LUFS to the file's own loudness: a file measured at
    // -12.5 LUFS must carry -5.5 dB, within 0.1.
    EXPECT_NEAR(std::stod(tags.at("REPLAYGAIN_TRACK_GAIN")), -18.0 - measured, 0.1);
    int peak = 0;
    for (const int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Peak as a fraction of 32768, so a sample of -32768 gives 1.0.
    EXPECT_NEAR(std::stod(tags.at("REPLAYGAIN_TRACK_PEAK")), peak / 32768.0, 1e-6);

    for (const double target : {-23.0, -16.0}) {
      const std::string file = Path("normalized.wav");
      // std::to_string prints the target as "-23.000000", which the option must accept.
      ASSERT_EQ(RunFcplay("--render " + file + " --normalize " + std::to_string(target) + " " + c.options).status, 0);
      // The written file itself is measured, so any rounding or clipping on output counts against
      // the target.
      EXPECT_NEAR(IntegratedLoudness(DecodedSamples(file)), target, 0.1) << target;
    }
  }
  // --info --loudness: one pass, as a render of one pass measures.
  ASSERT_EQ(RunFcplay("--render " + Path("pass.wav")).status, 0);
  // --info with no module measures the embedded song over one pass, the same span the plain render
  // above holds.
  const RunResult info = RunFcplay("--info --loudness --json");
  ASSERT_EQ(info.status, 0);
  const size_t at = info.output.find("\"loudnessLufs\":");
  ASSERT_NE(at, std::string::npos) << info.output;
  // 15 is the length of "\"loudnessLufs\":"; std::stod stops at the comma after the number.
  EXPECT_NEAR(std::stod(info.output.substr(at + 15)), IntegratedLoudness(DecodedSamples(Path("pass.wav"))), 0.1);
  // Only the sign is checked: the true peak must be below 0 dBTP.
  EXPECT_NE(info.output.find("\"truePeakDbtp\":-"), std::string::npos) << info.output;
}

TEST_F(FcplayLibraries, LoopTagsMarkTheSecondPassInEveryFormat) {
  // The pass and where step 3 begins, from plain renders.
  ASSERT_EQ(RunFcplay("--render " + Path("pass.raw")).status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("from3.raw") + " --start 3").status, 0);
  ASSERT_EQ(RunFcplay("--render " + Path("two.raw") + " --loops 3").status, 0);
  const uint64_t pass = RawFrames(Path("pass.raw"));
  // The frames before step 3 within a pass: the pass minus what a render starting at step 3 holds.
  const uint64_t step3 = pass - RawFrames(Path("from3.raw"));
  const std::vector<int16_t> song = RawSamples(Path("two.raw"));
  // The second pass cut from a three-pass render, so it is whole and followed by more music.
  const std::vector<int16_t> secondPass = Slice(song, pass, 2 * pass);
  // Starting at step 3, the first pass ends after pass - step3 frames, so the loop begins there
  // plus the intro silence.
  const struct { const char* args; uint64_t loopStart; } cases[] = {
      {"--loops 2", pass},
      {"--loops 3 --start 3 --intro-start", kIntroSilence + pass - step3},
      {"--seconds 120", pass},   // cut by time: the loop is still where the sequence comes round
  };
  for (const auto& c : cases) {
    for (const char* ext : {"flac", "ogg", "wav"}) {
      SCOPED_TRACE(std::string(c.args) + " ." + ext);
      const std::string file = Path(std::string("loop.") + ext);
      ASSERT_EQ(RunFcplay("--render " + file + " --loop-tags " + c.args).status, 0);
      uint64_t start = 0, length = 0;
      if (std::string(ext) == "wav") {
        const auto chunks = WavChunks(FileBytes(file));
        ASSERT_EQ(chunks.count("smpl"), 1u);
        const std::vector<uint8_t>& smpl = chunks.at("smpl");
        // Offset 28 of the smpl data is its number of loop records.
        ASSERT_EQ(Le32(smpl, 28), 1u);   // one loop
        // Loop records start at 36: cue point id, type, start, end; type 0 is a forward loop.
        EXPECT_EQ(Le32(smpl, 36 + 4), 0u);   // forward
        start = Le32(smpl, 36 + 8);
        // The end is inclusive: a start of 1000 and an end of 1999 give a length of 1000.
        length = Le32(smpl, 36 + 12) - start + 1;   // the end is the loop's last frame
      } else {
        const std::map<std::string, std::string> tags = ToolTags(file);
        start = std::stoull(tags.at("LOOPSTART"));
        length = std::stoull(tags.at("LOOPLENGTH"));
      }
      EXPECT_EQ(start, c.loopStart);
      EXPECT_EQ(length, pass);
      // Vorbis is lossy, so only the tags are checked for .ogg.
      if (std::string(ext) != "ogg") {
        const std::vector<int16_t> decoded = DecodedSamples(file);
        ASSERT_GE(decoded.size() / 2, start + length);
        // The marked region must hold exactly the samples of the second pass.
        EXPECT_TRUE(Slice(decoded, start, start + length) == secondPass);
      }
    }
  }
  // Too short to hold the second pass: a note, and no loop.
  const RunResult shortRender = RunFcplay("--render " + Path("short.flac") + " --loop-tags --seconds 60");
  EXPECT_EQ(shortRender.status, 0);
  EXPECT_NE(shortRender.output.find("no loop tags"), std::string::npos) << shortRender.output;
  EXPECT_EQ(ToolTags(Path("short.flac")).count("LOOPSTART"), 0u);
}

TEST_F(FcplayLibraries, TheIntroAndLoopSplitPlaysAsTheTwoPassRender) {
  // Once with defaults and once with a later start, intro silence and a filter, so the split
  // follows each of them.
  for (const char* options : {"", "--start 5 --intro-start --filter a1200"}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(RunFcplay("--render " + Path("whole.raw") + " --loops 2 " + options).status, 0);
    ASSERT_EQ(RunFcplay("--render " + Path("part.raw") + " --intro-loop-split " + options).status, 0);
    // The split writes part-intro.raw and part-loop.raw beside the name given, not part.raw
    // itself.
    std::vector<uint8_t> joined = FileBytes(Path("part-intro.raw"));
    const std::vector<uint8_t> loop = FileBytes(Path("part-loop.raw"));
    joined.insert(joined.end(), loop.begin(), loop.end());
    // Intro followed by loop, byte for byte, is the two-pass render.
    EXPECT_EQ(joined, FileBytes(Path("whole.raw")));
    ASSERT_EQ(RunFcplay("--render " + Path("pass.raw")).status, 0);
    EXPECT_EQ(loop.size(), FileBytes(Path("pass.raw")).size());   // the loop is one pass
  }
  // The same split in FLAC, with loop tags on the loop file.
  ASSERT_EQ(RunFcplay("--render " + Path("part.flac") + " --intro-loop-split --loop-tags").status, 0);
  std::vector<int16_t> joined = DecodedSamples(Path("part-intro.flac"));
  const std::vector<int16_t> loop = DecodedSamples(Path("part-loop.flac"));
  joined.insert(joined.end(), loop.begin(), loop.end());
  ASSERT_EQ(RunFcplay("--render " + Path("two.raw") + " --loops 2").status, 0);
  EXPECT_EQ(joined, RawSamples(Path("two.raw")));
  const std::map<std::string, std::string> tags = ToolTags(Path("part-loop.flac"));
  EXPECT_EQ(tags.at("LOOPSTART"), "0");
  // LOOPLENGTH counts frames and loop.size() counts samples, two a frame, so the loop file is one
  // loop from its first frame.
  EXPECT_EQ(std::stoull(tags.at("LOOPLENGTH")) * 2, loop.size());
}

TEST_F(FcplayLibraries, StepFilesPutTogetherAreTheRenderAndTheCueSheetHasATrackPerStep) {
  // The embedded song has 16 sequence steps; two passes from step 3 hold steps 3 to 31.
  ASSERT_EQ(RunFcplay("--export-module " + Path("song.fc14")).status, 0);
  for (const char* ext : {"raw", "wav", "flac"}) {
    SCOPED_TRACE(ext);
    const std::string args = std::string(" --loops 2 --start 3 --intro-start --stereo 70");
    ASSERT_EQ(RunFcplay("--render " + Path(std::string("whole.") + ext) + args + " --cue").status, 0);
    ASSERT_EQ(RunFcplay("--render " + Path(std::string("song.") + ext) + args + " --split-steps").status, 0);
    std::vector<int16_t> joined;
    std::vector<uint64_t> starts;
    // Steps 3 to 31 give 29 files, named with two digits.
    for (int step = 3; step < 32; ++step) {
      char name[32];
      std::snprintf(name, sizeof name, "song-step%02d.%s", step, ext);
      ASSERT_TRUE(std::filesystem::exists(Path(name))) << name;
      const std::vector<int16_t> part =
          std::string(ext) == "raw" ? RawSamples(Path(name)) : DecodedSamples(Path(name));
      // Each step's first frame within the joined render, later turned into its INDEX 01.
      starts.push_back(joined.size() / 2);
      joined.insert(joined.end(), part.begin(), part.end());
    }
    // Nothing is written past the last step or before the start step.
    EXPECT_FALSE(std::filesystem::exists(Path(std::string("song-step32.") + ext)));
    EXPECT_FALSE(std::filesystem::exists(Path(std::string("song-step02.") + ext)));
    const std::vector<int16_t> whole =
        std::string(ext) == "raw" ? RawSamples(Path("whole.raw")) : DecodedSamples(Path(std::string("whole.") + ext));
    EXPECT_TRUE(joined == whole);

    // The sheet: a track per step, titled with the step and the patterns its entry gives the four voices,
    // INDEX 01 at the step's nearest CD frame; the first track also has INDEX 00 for the intro's silence.
    const std::vector<uint8_t> cueBytes = FileBytes(Path("whole.cue"));
    const std::string cue(cueBytes.begin(), cueBytes.end());
    EXPECT_NE(cue.find(std::string("FILE \"whole.") + ext + "\" " + (std::string(ext) == "raw" ? "BINARY" : "WAVE")),
              std::string::npos) << cue;
    const std::vector<uint8_t> module = FileBytes(Path("song.fc14"));
    // The first step's file begins with the intro silence, so its INDEX 01 is moved past it while
    // INDEX 00 stays at 00:00:00.
    starts[0] = kIntroSilence;   // the first step begins after the silence
    std::string expected;
    for (size_t i = 0; i < starts.size(); ++i) {
      const size_t step = 3 + i;
      // Step numbers past 15 wrap to the sequence entry step % 16: step 19 uses entry 3. Bytes 0,
      // 3, 6 and 9 of the entry give the four voices' patterns.
      const uint8_t* entry = module.data() + kSequenceStart + (step % 16) * kSequenceEntryBytes;
      // Nearest CD frame of 588 sample frames (44100 / 75): kIntroSilence, 17640 frames, gives
      // (17640 + 294) / 588 = 30.
      const uint64_t cd = (starts[i] + 294) / 588;
      char lines[160];
      std::snprintf(lines, sizeof lines,
                    "  TRACK %02zu AUDIO\n    TITLE \"Step %zu: patterns %02u %02u %02u %02u\"\n%s"
                    "    INDEX 01 %02llu:%02llu:%02llu\n",
                    i + 1, step, unsigned{entry[0]}, unsigned{entry[3]}, unsigned{entry[6]}, unsigned{entry[9]},
                    i == 0 ? "    INDEX 00 00:00:00\n" : "", static_cast<unsigned long long>(cd / 4500),
                    static_cast<unsigned long long>(cd / 75 % 60), static_cast<unsigned long long>(cd % 75));
      expected += lines;
    }
    // All 29 tracks must appear as one block in this order.
    EXPECT_NE(cue.find(expected), std::string::npos) << expected << cue;
    // A 30th track would be one past the last step.
    EXPECT_EQ(cue.find("TRACK 30"), std::string::npos) << cue;
  }
}

TEST_F(FcplayLibraries, ADirectoryRenderTakesTheOptionsPerModule) {
  PutFile(Path("four.fc14"), FourVoiceSong().Build());
  ASSERT_EQ(RunFcplay("--export-module " + Path("zelvo.fc14")).status, 0);
  // Two modules, two jobs, and the split, loop and ReplayGain options applied to each module on
  // its own.
  const RunResult r = RunFcplay("--render " + Path("out/") + " --format flac --jobs 2 --loop-tags "
                                "--replaygain --intro-loop-split " + Path("four.fc14") + " " + Path("zelvo.fc14"));
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* name : {"four", "zelvo"}) {
    SCOPED_TRACE(name);
    // In a directory render each module's files take the module's name, with -intro and -loop from
    // the split.
    const std::map<std::string, std::string> tags = ToolTags(Path(std::string("out/") + name + "-loop.flac"));
    EXPECT_EQ(tags.at("TITLE"), name);
    EXPECT_EQ(tags.count("REPLAYGAIN_TRACK_GAIN"), 1u);
    EXPECT_EQ(tags.at("LOOPSTART"), "0");
    EXPECT_TRUE(std::filesystem::exists(Path(std::string("out/") + name + "-intro.flac")));
  }
}

}  // namespace
}  // namespace zelvo::testing
