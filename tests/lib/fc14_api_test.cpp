// libzelvo-fc14 through its C header, as a program that links the shared library uses it: the calls and
// their results (misuse included), the bytes against the engine's own offline render, and songs
// rendered on several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/song/embedded_song.h"
#include "tests/support/fc14_image.h"
#include "tests/support/reference_render.h"
#include "zelvo/fc14.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Frames = std::vector<int16_t>;   // interleaved left, right

// Copies the embedded song into a vector that tests can change or cut short.
Bytes IntroSong() {
  const auto s = zelvo::EmbeddedSong();
  return {s.begin(), s.end()};
}

Bytes TestSong() { return zelvo::testing::FourVoiceSong().Build(); }

// What fcplay --render writes for `ticks` ticks of the module, as 16-bit frames.
Frames OfflineRender(const Bytes& image, uint64_t ticks) {
  // A test's expected bytes come from this helper, which must produce 4 bytes, one interleaved
  // stereo frame, for each of the ticks times frames-per-tick.
  const Bytes bytes = zelvo::testing::ReferenceRender(image, static_cast<uint32_t>(ticks));
  EXPECT_EQ(bytes.size(), ticks * ZELVO_FC14_FRAMES_PER_TICK * 4);
  Frames out(bytes.size() / 2);
  // Reinterprets the bytes as 16-bit samples in host order, two per frame.
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

// Starts with a handle that holds no module and closes it on every way out of the scope, including
// an ASSERT's early return.
struct Handle {
  zelvo_fc14* song = zelvo_fc14_new();
  ~Handle() { zelvo_fc14_close(song); }
};

// Renders until the song ends, in chunks of `chunk` frames.
Frames RenderAll(zelvo_fc14* song, size_t chunk) {
  Frames out;
  std::vector<int16_t> buffer(chunk * 2);
  for (;;) {
    // A negative count is an error and is reported with the handle's message. Both an error and 0
    // (the end of the song) end the loop.
    const int64_t n = zelvo_fc14_render(song, buffer.data(), chunk);
    EXPECT_GE(n, 0) << zelvo_fc14_error(song);
    if (n <= 0) break;
    // Two samples per frame, so n frames append 2n values.
    out.insert(out.end(), buffer.begin(), buffer.begin() + n * 2);
  }
  return out;
}

Frames Tail(const Frames& frames, uint64_t fromFrame) {
  // Drops the first fromFrame frames, two samples each.
  return {frames.begin() + static_cast<ptrdiff_t>(fromFrame * 2), frames.end()};
}

TEST(Fc14Api, CheckTellsWhyBytesAreNoModule) {
  const Bytes good = IntroSong();
  Bytes wrongMagic = good;
  ASSERT_GT(wrongMagic.size(), 3u);
  // Changing the fourth byte of the magic leaves everything else in the image as it was.
  wrongMagic[3] = '5';
  // Cutting 100 bytes off the end keeps the header whole. The check therefore fails only when it
  // reaches the sample data.
  Bytes truncated(good.begin(), good.end() - 100);
  struct Case {
    const char* name;
    const void* data;
    size_t size;
    int status;
    const char* reason;
  };
  const Case cases[] = {
      {"the intro's song", good.data(), good.size(), ZELVO_FC14_OK, "ok"},
      {"nothing", nullptr, 0, ZELVO_FC14_E_REJECTED, "truncated header: an FC14 module has a 180-byte header"},
      {"a short header", good.data(), 179, ZELVO_FC14_E_REJECTED, "truncated header: an FC14 module has a 180-byte header"},
      {"a wrong magic", wrongMagic.data(), wrongMagic.size(), ZELVO_FC14_E_REJECTED, "not an FC14 module: the magic is not \"FC14\""},
      {"a cut-off file", truncated.data(), truncated.size(), ZELVO_FC14_E_REJECTED, "sample data reaches past the end of the file"},
      {"NULL with a size", nullptr, 10, ZELVO_FC14_E_ARGUMENT, "no data"},
  };
  for (const Case& c : cases) {
    const char* reason = nullptr;
    EXPECT_EQ(zelvo_fc14_check(c.data, c.size, &reason), c.status) << c.name;
    EXPECT_STREQ(reason, c.reason) << c.name;
    // The reason pointer is optional; the status must be the same without it.
    EXPECT_EQ(zelvo_fc14_check(c.data, c.size, nullptr), c.status) << c.name;
  }
}

// Writes a big-endian 32-bit header field.
void Put32(Bytes& image, size_t at, uint32_t value) {
  // Most significant byte first: 0x12345678 is written as 12 34 56 78.
  for (size_t i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Writes a big-endian 16-bit header field.
void Put16(Bytes& image, size_t at, uint16_t value) {
  image[at] = static_cast<uint8_t>(value >> 8);
  image[at + 1] = static_cast<uint8_t>(value & 0xff);
}

TEST(Fc14Api, ProbeJudgesTheHeaderAlone) {
  const Bytes song = IntroSong();
  const Bytes header(song.begin(), song.begin() + ZELVO_FC14_PROBE_BYTES);
  // A header changed at one 32-bit field: (field offset, value). The sequence starts at 180 and has
  // 13-byte entries; tables of 64-byte entries; at most 256 entries and 255 of each table.
  const auto changed = [&header](size_t field, uint32_t value) {
    Bytes h = header;
    Put32(h, field, value);
    return h;
  };
  Bytes wrongMagic = header;
  wrongMagic[0] = 'f';
  struct Case {
    const char* name;
    Bytes bytes;
    int status;
  };
  // Worked sizes for the limits: 12 bytes hold no 13-byte entry, and 257 * 13 = 3341 bytes hold
  // one entry more than 256. Likewise, 256 * 64 = 16384 bytes hold one table entry more than the
  // 255 allowed.
  const Case cases[] = {
      {"the intro's song", song, ZELVO_FC14_OK},
      {"its header alone", header, ZELVO_FC14_OK},
      {"one byte short of a header", Bytes(header.begin(), header.end() - 1), ZELVO_FC14_E_REJECTED},
      {"a wrong magic", wrongMagic, ZELVO_FC14_E_REJECTED},
      {"no sequence entry", changed(4, 12), ZELVO_FC14_E_REJECTED},
      {"257 sequence entries", changed(4, 257 * 13), ZELVO_FC14_E_REJECTED},
      {"256 patterns", changed(12, 256 * 64), ZELVO_FC14_E_REJECTED},
      {"256 frequency macros", changed(20, 256 * 64), ZELVO_FC14_E_REJECTED},
      {"256 volume macros", changed(28, 256 * 64), ZELVO_FC14_E_REJECTED},
      // Where the tables lie is judged only against the whole file: the loader plays a module whose
      // tables overlap its header, so the probe takes one.
      {"patterns inside the header", changed(8, 100), ZELVO_FC14_OK},
      {"volume macros inside the header", changed(24, 0), ZELVO_FC14_OK},
      {"sample data inside the header", changed(32, 179), ZELVO_FC14_OK},
      {"a sequence reaching over the patterns", changed(4, 256 * 13), ZELVO_FC14_OK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zelvo_fc14_probe(c.bytes.data(), c.bytes.size()), c.status) << c.name;
  }
  // A module without samples and wavetables whose sample-data offset is 0 loads, and passes.
  Bytes noSamples = changed(32, 0);
  // Everything from byte 40 to the end of the header is zeroed, so no sample or wavetable asks for
  // data.
  std::fill(noSamples.begin() + 40, noSamples.end(), 0);   // the sample definitions and wavetable lengths
  EXPECT_EQ(zelvo_fc14_probe(noSamples.data(), noSamples.size()), ZELVO_FC14_OK);
  // Sample definitions that ask for more sample data than the replayer holds.
  Bytes tooMuchSampleData = header;
  // Ten 6-byte sample definitions start at byte 40. Each length of 0xffff words is 131070 bytes,
  // so the ten together ask for 1310700.
  for (size_t s = 0; s < 10; ++s) Put16(tooMuchSampleData, 40 + 6 * s, 0xffff);   // lengths in words
  EXPECT_EQ(zelvo_fc14_probe(tooMuchSampleData.data(), tooMuchSampleData.size()), ZELVO_FC14_E_REJECTED);
  // The probe does not see the tables: a cut-off module passes it and fails the check.
  const Bytes cut(song.begin(), song.end() - 100);
  EXPECT_EQ(zelvo_fc14_probe(cut.data(), cut.size()), ZELVO_FC14_OK);
  EXPECT_EQ(zelvo_fc14_check(cut.data(), cut.size(), nullptr), ZELVO_FC14_E_REJECTED);
  // Every fuzz seed must be accepted by the probe.
  for (const Bytes& seed : zelvo::testing::FuzzSeedModules()) {
    EXPECT_EQ(zelvo_fc14_probe(seed.data(), seed.size()), ZELVO_FC14_OK);
  }
  // With no bytes, NULL is judged as too short a header. With a header's worth of size, the same
  // NULL is an argument error.
  EXPECT_EQ(zelvo_fc14_probe(nullptr, 0), ZELVO_FC14_E_REJECTED);
  EXPECT_EQ(zelvo_fc14_probe(nullptr, ZELVO_FC14_PROBE_BYTES), ZELVO_FC14_E_ARGUMENT);
}

TEST(Fc14Api, MisuseIsAnsweredWithCodesAndMessages) {
  Handle empty;
  ASSERT_NE(empty.song, nullptr);
  Handle loaded;
  const Bytes song = IntroSong();
  ASSERT_EQ(zelvo_fc14_load(loaded.song, song.data(), song.size()), ZELVO_FC14_OK);
  uint64_t total = 0;
  ASSERT_EQ(zelvo_fc14_total_frames(loaded.song, &total), ZELVO_FC14_OK);
  int16_t frames[64];
  zelvo_fc14_info info;
  zelvo_fc14_position position;
  uint64_t value = 0;

  struct Case {
    const char* name;
    std::function<int64_t()> call;
    zelvo_fc14* handle;   // whose message is checked
    int64_t result;
    const char* message;
  };
  // The cases run in order on shared handles, so the order matters. A successful call leaves an
  // empty message, and a NULL handle reads "no handle (NULL)". The last two cases seek to the end
  // and then find nothing more to render.
  const Case cases[] = {
      {"render, null handle", [&] { return zelvo_fc14_render(nullptr, frames, 32); }, nullptr, ZELVO_FC14_E_ARGUMENT, "no handle (NULL)"},
      {"info, null handle", [&] { return zelvo_fc14_get_info(nullptr, &info); }, nullptr, ZELVO_FC14_E_ARGUMENT, "no handle (NULL)"},
      {"seek, null handle", [&] { return zelvo_fc14_seek_frame(nullptr, 0); }, nullptr, ZELVO_FC14_E_ARGUMENT, "no handle (NULL)"},
      {"load, null handle", [&] { return zelvo_fc14_load(nullptr, song.data(), song.size()); }, nullptr, ZELVO_FC14_E_ARGUMENT, "no handle (NULL)"},
      {"stereo, null handle", [&] { return zelvo_fc14_set_stereo(nullptr, 50); }, nullptr, ZELVO_FC14_E_ARGUMENT, "no handle (NULL)"},
      {"render before open", [&] { return zelvo_fc14_render(empty.song, frames, 32); }, empty.song, ZELVO_FC14_E_NO_SONG, "no module: open or load one first"},
      {"info before open", [&] { return zelvo_fc14_get_info(empty.song, &info); }, empty.song, ZELVO_FC14_E_NO_SONG, "no module: open or load one first"},
      {"pass length before open", [&] { return zelvo_fc14_pass_length(empty.song, &value, nullptr); }, empty.song, ZELVO_FC14_E_NO_SONG, "no module: open or load one first"},
      {"loop point before open", [&] { return zelvo_fc14_loop_point(empty.song, &value, nullptr); }, empty.song, ZELVO_FC14_E_NO_SONG, "no module: open or load one first"},
      {"step frame past the sequence", [&] { return zelvo_fc14_step_frame(loaded.song, 256, &value); }, loaded.song, ZELVO_FC14_E_RANGE, "sequence step past the end of the sequence"},
      {"step frame into NULL", [&] { return zelvo_fc14_step_frame(loaded.song, 0, nullptr); }, loaded.song, ZELVO_FC14_E_ARGUMENT, "no place for the frame (NULL)"},
      {"seek step before open", [&] { return zelvo_fc14_seek_step(empty.song, 0); }, empty.song, ZELVO_FC14_E_NO_SONG, "no module: open or load one first"},
      {"position before open", [&] { return zelvo_fc14_get_position(empty.song, &position); }, empty.song, ZELVO_FC14_E_NO_SONG, "no module: open or load one first"},
      {"loops before open", [&] { return zelvo_fc14_set_loops(empty.song, 2); }, empty.song, ZELVO_FC14_OK, ""},
      {"stereo 101", [&] { return zelvo_fc14_set_stereo(empty.song, 101); }, empty.song, ZELVO_FC14_E_ARGUMENT, "stereo separation is 0..100 percent"},
      {"filter 3", [&] { return zelvo_fc14_set_filter(empty.song, 3); }, empty.song, ZELVO_FC14_E_ARGUMENT, "filter is NONE, A500 or A1200"},
      {"gain NaN", [&] { return zelvo_fc14_set_gain(empty.song, std::nan("")); }, empty.song, ZELVO_FC14_E_ARGUMENT, "gain is -96..+24 dB"},
      {"gain +24.1 dB", [&] { return zelvo_fc14_set_gain(empty.song, 24.1); }, empty.song, ZELVO_FC14_E_ARGUMENT, "gain is -96..+24 dB"},
      {"mute 16", [&] { return zelvo_fc14_set_mute(empty.song, 16); }, empty.song, ZELVO_FC14_E_ARGUMENT, "mute mask is 0..15 (bit v: voice v)"},
      {"load NULL data", [&] { return zelvo_fc14_load(empty.song, nullptr, 5); }, empty.song, ZELVO_FC14_E_ARGUMENT, "no data"},
      {"seek one frame past the end", [&] { return zelvo_fc14_seek_frame(loaded.song, total + 1); }, loaded.song, ZELVO_FC14_E_RANGE, "frame past the end of the song"},
      {"seek step past the sequence", [&] { return zelvo_fc14_seek_step(loaded.song, 16); }, loaded.song, ZELVO_FC14_E_RANGE, "sequence step past the end of the sequence"},
      {"render into NULL", [&] { return zelvo_fc14_render(loaded.song, nullptr, 32); }, loaded.song, ZELVO_FC14_E_ARGUMENT, "out is NULL"},
      {"render nothing into NULL", [&] { return zelvo_fc14_render(loaded.song, nullptr, 0); }, loaded.song, 0, ""},
      {"info into NULL", [&] { return zelvo_fc14_get_info(loaded.song, nullptr); }, loaded.song, ZELVO_FC14_E_ARGUMENT, "info is NULL"},
      {"total into NULL", [&] { return zelvo_fc14_total_frames(loaded.song, nullptr); }, loaded.song, ZELVO_FC14_E_ARGUMENT, "frames is NULL"},
      {"seek to the end", [&] { return zelvo_fc14_seek_frame(loaded.song, total); }, loaded.song, ZELVO_FC14_OK, ""},
      {"render at the end", [&] { return zelvo_fc14_render(loaded.song, frames, 32); }, loaded.song, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.result) << c.name;
    // The message is read right after the call; for the handle-less cases it is read with NULL.
    EXPECT_STREQ(zelvo_fc14_error(c.handle), c.message) << c.name;
  }
  // A failed seek leaves the song where it was.
  ASSERT_EQ(zelvo_fc14_seek_frame(loaded.song, 1000), ZELVO_FC14_OK);
  EXPECT_EQ(zelvo_fc14_seek_frame(loaded.song, total + 1), ZELVO_FC14_E_RANGE);
  ASSERT_EQ(zelvo_fc14_get_position(loaded.song, &position), ZELVO_FC14_OK);
  EXPECT_EQ(position.frame, 1000u);
}

TEST(Fc14Api, RejectedModuleLeavesNoSongAndNamesTheReason) {
  Bytes bad = IntroSong();
  // 1000 bytes end inside the pattern table, which gives the reason checked below.
  bad.resize(1000);
  Handle h;
  const Bytes good = IntroSong();
  ASSERT_EQ(zelvo_fc14_load(h.song, good.data(), good.size()), ZELVO_FC14_OK);
  EXPECT_EQ(zelvo_fc14_load(h.song, bad.data(), bad.size()), ZELVO_FC14_E_REJECTED);
  EXPECT_STREQ(zelvo_fc14_error(h.song), "pattern table reaches past the end of the file");
  int16_t frames[64];
  // The failed load dropped the song that was loaded before it.
  EXPECT_EQ(zelvo_fc14_render(h.song, frames, 32), ZELVO_FC14_E_NO_SONG);

  // A non-null pointer that the failed open must overwrite with NULL.
  zelvo_fc14* opened = reinterpret_cast<zelvo_fc14*>(&frames);   // must be overwritten with NULL
  const char* reason = nullptr;
  EXPECT_EQ(zelvo_fc14_open(bad.data(), bad.size(), &opened, &reason), ZELVO_FC14_E_REJECTED);
  EXPECT_EQ(opened, nullptr);
  EXPECT_STREQ(reason, "pattern table reaches past the end of the file");
  // Without a place for the handle, open answers with an argument error.
  EXPECT_EQ(zelvo_fc14_open(good.data(), good.size(), nullptr, &reason), ZELVO_FC14_E_ARGUMENT);
  zelvo_fc14_close(nullptr);   // allowed, does nothing
}

TEST(Fc14Api, InfoHoldsTheModulesFacts) {
  const Bytes image = IntroSong();
  zelvo_fc14* song = nullptr;
  ASSERT_EQ(zelvo_fc14_open(image.data(), image.size(), &song, nullptr), ZELVO_FC14_OK);
  zelvo_fc14_info info;
  ASSERT_EQ(zelvo_fc14_get_info(song, &info), ZELVO_FC14_OK);
  // The numbers fcplay --info prints for the intro's song.
  EXPECT_EQ(info.module_bytes, 5992u);
  EXPECT_EQ(info.sequence_entries, 16u);
  EXPECT_EQ(info.patterns, 14u);
  EXPECT_EQ(info.frequency_macros, 12u);
  EXPECT_EQ(info.volume_macros, 9u);
  EXPECT_EQ(info.samples_used, 1u);
  EXPECT_EQ(info.sample_bytes, 2020u);
  EXPECT_EQ(info.wavetables_used, 48u);
  EXPECT_EQ(info.wavetable_bytes, 1344u);
  // The sample bytes and wavetable bytes together: 2020 + 1344 = 3364.
  EXPECT_EQ(info.sample_data_bytes, 3364u);
  EXPECT_EQ(info.speed, 5u);
  EXPECT_EQ(info.pass_ticks, 2560u);
  // One pass of 2560 ticks at 882 frames per tick is 2257920 frames.
  EXPECT_EQ(info.pass_frames, 2560u * 882u);
  uint64_t ticks = 0, frames = 0;
  ASSERT_EQ(zelvo_fc14_pass_length(song, &ticks, &frames), ZELVO_FC14_OK);
  EXPECT_EQ(ticks, 2560u);
  EXPECT_EQ(frames, 2560u * 882u);
  zelvo_fc14_close(song);
}

TEST(Fc14Api, DefaultRenderIsTheOfflineRenderOfOnePass) {
  for (const Bytes& image : {IntroSong(), TestSong()}) {
    Handle h;
    ASSERT_EQ(zelvo_fc14_load(h.song, image.data(), image.size()), ZELVO_FC14_OK);
    uint64_t passTicks = 0;
    ASSERT_EQ(zelvo_fc14_pass_length(h.song, &passTicks, nullptr), ZELVO_FC14_OK);
    uint64_t total = 0;
    ASSERT_EQ(zelvo_fc14_total_frames(h.song, &total), ZELVO_FC14_OK);
    // By default the song plays a single pass.
    EXPECT_EQ(total, passTicks * 882);
    const Frames expected = OfflineRender(image, passTicks);
    // 1000 is not a multiple of 882, so chunk ends fall inside ticks.
    const Frames got = RenderAll(h.song, 1000);   // chunks that cut ticks anywhere
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
  }
}

TEST(Fc14Api, TheLoopPointIsTheSecondPassAndStepFramesAreWhereSeeksGo) {
  const Bytes image = IntroSong();
  Handle h;
  // The loop count is set before the load and is kept through it.
  ASSERT_EQ(zelvo_fc14_set_loops(h.song, 2), ZELVO_FC14_OK);
  ASSERT_EQ(zelvo_fc14_load(h.song, image.data(), image.size()), ZELVO_FC14_OK);
  uint64_t start = 0, length = 0;
  ASSERT_EQ(zelvo_fc14_loop_point(h.song, &start, &length), ZELVO_FC14_OK);
  // With two loops, the second pass starts where the first ends, at frame 2257920, and is just as
  // long.
  EXPECT_EQ(start, 2560u * 882u);
  EXPECT_EQ(length, 2560u * 882u);
  const Frames two = RenderAll(h.song, 4096);
  // 2 * (2257920 + 2257920) = 9031680 samples.
  ASSERT_EQ(two.size(), 2 * (start + length));   // two passes: the first, then the loop
  zelvo_fc14_position position{};
  // Each step's frame is where a render of that step begins; the position there names the step.
  uint64_t previous = 0;
  for (uint32_t step = 0; step < 16; ++step) {
    uint64_t frame = 0;
    ASSERT_EQ(zelvo_fc14_step_frame(h.song, step, &frame), ZELVO_FC14_OK);
    EXPECT_TRUE(step == 0 ? frame == 0 : frame > previous) << step;
    previous = frame;
    ASSERT_EQ(zelvo_fc14_seek_step(h.song, step), ZELVO_FC14_OK);
    ASSERT_EQ(zelvo_fc14_get_position(h.song, &position), ZELVO_FC14_OK);
    EXPECT_EQ(position.frame, frame);
    int16_t tick[2 * 882];
    // One tick is rendered first, so the position read afterwards names the step being played.
    ASSERT_EQ(zelvo_fc14_render(h.song, tick, 882), 882);
    ASSERT_EQ(zelvo_fc14_get_position(h.song, &position), ZELVO_FC14_OK);
    EXPECT_EQ(position.sequence_step, step);
  }
  // All 16 steps start within the first pass.
  EXPECT_LT(previous, start);
}

TEST(Fc14Api, LoopsPlayOnThroughFurtherPasses) {
  const Bytes image = TestSong();
  Handle h;
  ASSERT_EQ(zelvo_fc14_set_loops(h.song, 3), ZELVO_FC14_OK);   // kept across the load
  ASSERT_EQ(zelvo_fc14_load(h.song, image.data(), image.size()), ZELVO_FC14_OK);
  uint64_t pass = 0, total = 0;
  ASSERT_EQ(zelvo_fc14_pass_length(h.song, &pass, nullptr), ZELVO_FC14_OK);
  ASSERT_EQ(zelvo_fc14_total_frames(h.song, &total), ZELVO_FC14_OK);
  EXPECT_EQ(total, 3 * pass * 882);
  EXPECT_TRUE(RenderAll(h.song, 4096) == OfflineRender(image, 3 * pass));

  ASSERT_EQ(zelvo_fc14_set_loops(h.song, 0), ZELVO_FC14_OK);
  ASSERT_EQ(zelvo_fc14_total_frames(h.song, &total), ZELVO_FC14_OK);
  // With 0 loops the song never ends, which shows as UINT64_MAX. Changing loops after the load
  // updates the total.
  EXPECT_EQ(total, UINT64_MAX);
}

TEST(Fc14Api, SeeksGiveTheUninterruptedRenderFromThere) {
  const Bytes image = IntroSong();
  // One pass of the intro's song, 2560 ticks.
  const Frames whole = OfflineRender(image, 2560);
  Handle h;
  ASSERT_EQ(zelvo_fc14_load(h.song, image.data(), image.size()), ZELVO_FC14_OK);
  int16_t scratch[2 * 500];
  // Rendering 500 frames first means the first seek, to frame 0, starts from a moved position.
  ASSERT_EQ(zelvo_fc14_render(h.song, scratch, 500), 500);
  // The last target leaves only the final 7 frames of the pass.
  for (const uint64_t frame : {uint64_t{0}, uint64_t{12345}, uint64_t{882 * 1000}, uint64_t{2560 * 882 - 7}}) {
    ASSERT_EQ(zelvo_fc14_seek_frame(h.song, frame), ZELVO_FC14_OK);
    zelvo_fc14_position position;
    ASSERT_EQ(zelvo_fc14_get_position(h.song, &position), ZELVO_FC14_OK);
    EXPECT_EQ(position.frame, frame);
    // 777-frame chunks cut ticks at places other than 882 or 1000 would.
    EXPECT_TRUE(RenderAll(h.song, 777) == Tail(whole, frame)) << "frame " << frame;
  }
  for (const uint32_t step : {0u, 1u, 15u}) {
    ASSERT_EQ(zelvo_fc14_seek_step(h.song, step), ZELVO_FC14_OK);
    zelvo_fc14_position position;
    ASSERT_EQ(zelvo_fc14_get_position(h.song, &position), ZELVO_FC14_OK);
    if (step == 0) {
      EXPECT_EQ(position.frame, 0u);
    } else {
      EXPECT_GT(position.frame, 0u);
    }
    // For example, a step at frame 882 * 40 = 35280 leaves no remainder.
    EXPECT_EQ(position.frame % 882, 0u) << "a step starts on a tick";
    EXPECT_TRUE(RenderAll(h.song, 4096) == Tail(whole, position.frame)) << "step " << step;
  }
}

TEST(Fc14Api, SoundOptionsChangeTheOutputAsTold) {
  const Bytes image = TestSong();
  Handle plain;
  ASSERT_EQ(zelvo_fc14_load(plain.song, image.data(), image.size()), ZELVO_FC14_OK);
  const Frames reference = RenderAll(plain.song, 4096);

  Handle mono;
  // Stereo 0 is set on the new handle before any load.
  ASSERT_EQ(zelvo_fc14_set_stereo(mono.song, 0), ZELVO_FC14_OK);
  ASSERT_EQ(zelvo_fc14_load(mono.song, image.data(), image.size()), ZELVO_FC14_OK);
  const Frames monoFrames = RenderAll(mono.song, 4096);
  ASSERT_EQ(monoFrames.size(), reference.size());
  bool leftIsRight = true;
  for (size_t i = 0; i < monoFrames.size(); i += 2) leftIsRight = leftIsRight && monoFrames[i] == monoFrames[i + 1];
  EXPECT_TRUE(leftIsRight);
  // Differs from the default render, so the default is not mono.
  EXPECT_FALSE(monoFrames == reference);

  Handle muted;
  ASSERT_EQ(zelvo_fc14_load(muted.song, image.data(), image.size()), ZELVO_FC14_OK);
  // Mask 15 sets the bits of all four voices. It is set after the load and still yields the full
  // length.
  ASSERT_EQ(zelvo_fc14_set_mute(muted.song, 15), ZELVO_FC14_OK);
  const Frames silence = RenderAll(muted.song, 4096);
  EXPECT_EQ(silence.size(), reference.size());
  EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](int16_t s) { return s == 0; }));

  Handle filtered;
  ASSERT_EQ(zelvo_fc14_load(filtered.song, image.data(), image.size()), ZELVO_FC14_OK);
  ASSERT_EQ(zelvo_fc14_set_filter(filtered.song, ZELVO_FC14_FILTER_A500), ZELVO_FC14_OK);
  ASSERT_EQ(zelvo_fc14_set_led(filtered.song, 1), ZELVO_FC14_OK);
  const Frames filteredFrames = RenderAll(filtered.song, 4096);
  EXPECT_EQ(filteredFrames.size(), reference.size());
  EXPECT_FALSE(filteredFrames == reference);

  // Back to the defaults: the plain bytes again, from a seek to the start.
  ASSERT_EQ(zelvo_fc14_set_filter(filtered.song, ZELVO_FC14_FILTER_NONE), ZELVO_FC14_OK);
  ASSERT_EQ(zelvo_fc14_set_led(filtered.song, 0), ZELVO_FC14_OK);
  ASSERT_EQ(zelvo_fc14_seek_frame(filtered.song, 0), ZELVO_FC14_OK);
  // Equal bytes after the seek show that nothing of the filtered run carries into the output.
  EXPECT_TRUE(RenderAll(filtered.song, 4096) == reference);
}

TEST(Fc14Api, SongsOnSeveralThreadsAtOnceRenderAsOneAtATime) {
  const Bytes images[2] = {IntroSong(), TestSong()};
  // One at a time, on this thread.
  Frames alone[2];
  for (int i = 0; i < 2; ++i) {
    Handle h;
    ASSERT_EQ(zelvo_fc14_load(h.song, images[i].data(), images[i].size()), ZELVO_FC14_OK);
    // Song 0 plays two passes and song 1 one, so the two threads render different lengths.
    ASSERT_EQ(zelvo_fc14_set_loops(h.song, static_cast<uint32_t>(2 - i)), ZELVO_FC14_OK);
    alone[i] = RenderAll(h.song, 882);
  }
  // Both at once, each opened, rendered and closed on its own thread.
  Frames together[2];
  std::thread threads[2];
  for (int i = 0; i < 2; ++i) {
    threads[i] = std::thread([&, i] {
      zelvo_fc14* song = nullptr;
      // On a failed open, together stays empty and the comparison below fails.
      if (zelvo_fc14_open(images[i].data(), images[i].size(), &song, nullptr) != ZELVO_FC14_OK) return;
      zelvo_fc14_set_loops(song, static_cast<uint32_t>(2 - i));
      // The two threads use different chunk sizes, 1000 and 1300, and neither matches the 882 of
      // the single-threaded render.
      together[i] = RenderAll(song, 1000 + 300 * static_cast<size_t>(i));
      zelvo_fc14_close(song);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 2; ++i) {
    // Guards against two empty renders comparing equal.
    EXPECT_FALSE(alone[i].empty());
    EXPECT_TRUE(together[i] == alone[i]) << "song " << i;
  }
}

TEST(Fc14Api, VersionMatchesTheHeader) {
  EXPECT_STREQ(zelvo_fc14_version(), ZELVO_FC14_VERSION_STRING);
  EXPECT_STREQ(zelvo_fc14_status_text(ZELVO_FC14_E_RANGE), "position past the end of the song");
  // A status the library does not know gets a fixed text instead of no answer.
  EXPECT_STREQ(zelvo_fc14_status_text(42), "unknown status");
}

}  // namespace
