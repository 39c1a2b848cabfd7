// zelvo-frames' command line and simulated clock: what is accepted, what is refused, and when each
// frame is composed.
#include "frames_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvo {
namespace {

// The first call mixes both spellings, "--opt value" and "--opt=value". The --only list
// "342,1,332,1" comes back sorted with its duplicate 1 dropped, as {1, 332, 342}, and 342 passes
// because it equals --frames.
TEST(FramesOptions, ReadsEveryOptionInBothSpellings) {
  const ParsedOptions parsed = ParseFramesOptions({"--out", "d", "--frames=342", "--only", "342,1,332,1",
                                                   "--ms-per-frame=20", "--format", "raw",
                                                   "--export-picture", "p.rix", "--export-pages=t.txt"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  const FramesOptions& o = parsed.options;
  EXPECT_EQ(o.outDir, "d");
  EXPECT_EQ(o.frames, 342u);
  EXPECT_EQ(o.only, (std::vector<uint64_t>{1, 332, 342}));
  // The interval is kept as a fraction, so only the quotient is checked: "20" must come out as 20
  // ms, however the fraction is written.
  EXPECT_EQ(o.interval.numerator / o.interval.denominator, 20u);
  EXPECT_EQ(o.format, FrameFormat::kRaw);
  EXPECT_EQ(o.exportPicture, "p.rix");
  EXPECT_EQ(o.exportPages, "t.txt");

  // With only --out given, the defaults are one frame, no --only list and PNG output.
  const ParsedOptions defaults = ParseFramesOptions({"--out", "d"});
  ASSERT_TRUE(defaults.ok);
  EXPECT_EQ(defaults.options.frames, 1u);
  EXPECT_TRUE(defaults.options.only.empty());
  EXPECT_EQ(defaults.options.format, FrameFormat::kPng);
  // The export options stand alone, while rendering options such as --frames are refused without
  // --out (see the refusals below).
  EXPECT_TRUE(ParseFramesOptions({"--export-pages", "t.txt"}).ok) << "exports work without --out";
  EXPECT_TRUE(ParseFramesOptions({"--help"}).options.help);
  EXPECT_TRUE(ParseFramesOptions({"-h"}).options.help);
  EXPECT_TRUE(ParseFramesOptions({"--version"}).options.version);
  // A repeated option is not an error: each occurrence overwrites the field.
  EXPECT_EQ(ParseFramesOptions({"--out", "a", "--out", "b"}).options.outDir, "b") << "a later repeat wins";

  // --icon-size sets the icon's edge in pixels. Without it, --export-icon gets 256.
  const ParsedOptions icon = ParseFramesOptions({"--export-icon", "i.png", "--icon-size=48"});
  ASSERT_TRUE(icon.ok) << icon.error;
  EXPECT_EQ(icon.options.exportIcon, "i.png");
  EXPECT_EQ(icon.options.iconSize, 48u);
  EXPECT_EQ(ParseFramesOptions({"--export-icon", "i.png"}).options.iconSize, 256u);
}

// Every case must fail with a non-empty, single-line reason. They cover a missing --out or value,
// out-of-range and malformed counts, --only entries that are 0, empty or past --frames, an unknown
// format or option, intervals that are zero, negative, too large, too precise, end in "." or
// divide by zero, empty "=" values, icon sizes that do not fit, and a value given to --help.
TEST(FramesOptions, RefusesBadArgumentsWithAReason) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--frames", "3"},                               // rendering options need --out
      {"--out"},                                       // a value is missing
      {"--out", "d", "--frames", "0"},
      {"--out", "d", "--frames", "-1"},
      {"--out", "d", "--frames", "10000001"},
      {"--out", "d", "--frames", "3x"},
      {"--out", "d", "--frames", "2", "--only", "3"},  // frame 3 is never composed
      {"--out", "d", "--only", "0"},
      {"--out", "d", "--only", "1,,2"},
      {"--out", "d", "--only", "1,"},
      {"--out", "d", "--format", "gif"},
      {"--out", "d", "--ms-per-frame", "0"},
      {"--out", "d", "--ms-per-frame", "abc"},
      {"--out", "d", "--ms-per-frame", "-5"},
      {"--out", "d", "--ms-per-frame", "1.2345678"},
      {"--out", "d", "--ms-per-frame", "1/0"},
      {"--out", "d", "--ms-per-frame", "1000001"},
      {"--out", "d", "--ms-per-frame", "16."},
      {"--out", "d", "--fps", "60"},
      {"--out", "d", "extra"},
      {"--out="},
      {"--export-picture="},
      {"--export-icon="},
      {"--export-icon", "i.png", "--icon-size", "0"},
      {"--export-icon", "i.png", "--icon-size", "20"},      // not a whole multiple of the sprite
      {"--export-icon", "i.png", "--icon-size", "1040"},
      {"--out", "d", "--icon-size", "32"},                  // a size without an icon
      {"--help=yes"},
  };
  for (const auto& args : cases) {
    std::string joined;
    // The joined arguments only label a failing case in the test output.
    for (const std::string& a : args) joined += a + " ";
    const ParsedOptions parsed = ParseFramesOptions(args);
    EXPECT_FALSE(parsed.ok) << joined;
    EXPECT_FALSE(parsed.error.empty()) << joined;
    // The reason must fit on one line, so no newline is allowed in it.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << joined;
  }
}

// The interval text as ParseFrameInterval reads it, a frame number counted from 1, and the clock
// reading expected for that frame.
struct ClockCase {
  std::string interval;
  uint64_t frame;
  uint32_t ms;
};

// The expected reading is 500 + floor((frame - 1) × interval), rounded on the total and not per
// step. For "1000/60", frame 4 gives 500 + 3000/60 = 550, where adding a rounded 16 three times
// would give 548. For ".5", frame 4 gives 500 + 1.5, so 501. The "1000000" case is computed in
// uint32_t arithmetic, so 4295 × 1000000u wraps modulo 2^32, like the clock. The last case is
// computed in 64 bits and then cut to 32.
TEST(FrameClockMs, StartsAt500AndAddsTheIntervalRoundedDown) {
  const ClockCase cases[] = {
      {"1000/60", 1, 500},      {"1000/60", 2, 516},        {"1000/60", 4, 550},  {"1000/60", 61, 1500},
      {"16.5", 3, 533},         {"16.666667", 4, 550},      {"20", 3, 540},       {".5", 4, 501},
      {"0.1", 11, 501},         {"1000000", 4296, 500 + 4295 * 1000000u},   // wraps like the real clock
      {"1000/60", 10000000, static_cast<uint32_t>(500 + 9999999ull * 1000 / 60)},
  };
  for (const ClockCase& c : cases) {
    FrameInterval interval;
    ASSERT_TRUE(ParseFrameInterval(c.interval, interval)) << c.interval;
    EXPECT_EQ(FrameClockMs(interval, c.frame), c.ms) << c.interval << " frame " << c.frame;
  }
  // A default-built FrameInterval acts as 1000/60: frame 2 reads 500 + 16.67, rounded down to 516.
  EXPECT_EQ(FrameClockMs(FrameInterval{}, 2), 516u) << "the default is 1000/60";
}

}  // namespace
}  // namespace zelvo
