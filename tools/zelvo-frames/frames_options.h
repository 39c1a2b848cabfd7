// Command line of zelvo-frames and its simulated millisecond clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvo {

enum class FrameFormat { kPng, kRaw };

// Milliseconds per frame as an exact fraction, so that the clock never drifts by rounding.
struct FrameInterval {
  uint64_t numerator = 1000;
  uint64_t denominator = 60;
};

struct FramesOptions {
  std::string outDir;             // empty: no frames are rendered
  uint64_t frames = 1;            // frames composed, numbered from 1
  std::vector<uint64_t> only;     // frames written, ascending; empty writes all
  FrameInterval interval;
  FrameFormat format = FrameFormat::kPng;
  std::string exportPicture;      // empty: not asked for
  std::string exportPages;
  std::string exportIcon;         // empty: no icon is written
  uint32_t iconSize = 256;        // the icon's width and height in pixels
  bool help = false;              // --help: print FramesHelp() and stop
  bool version = false;           // --version: print FramesVersion() and stop
};

struct ParsedOptions {
  bool ok = false;
  std::string error;   // one line, when not ok
  FramesOptions options;
};

inline constexpr uint64_t kMaxFrames = 10'000'000;
inline constexpr uint64_t kIconStep = 16;       // icon sizes are whole multiples of the 16-pixel sprite
inline constexpr uint64_t kMaxIconSize = 1024;
inline constexpr uint32_t kStartPauseMs = 500;   // the first frame is composed after the start-up pause

// Reads the arguments (without the program name) with CLI11. Accepts "--name value" and "--name=value";
// a later repeat of an option wins. On failure `error` holds one line.
ParsedOptions ParseFramesOptions(const std::vector<std::string>& args);

// Reads a frame interval: a decimal such as "16.5" (up to 6 fractional digits) or a fraction such as
// "1000/60"; it must be above 0 and at most 1000000 ms. Returns false on anything else.
bool ParseFrameInterval(const std::string& text, FrameInterval& interval);

// The clock of frame `frame` (from 1): 500 + (frame - 1) x interval, rounded down, wrapping at 2^32
// like the platform's millisecond counter.
uint32_t FrameClockMs(const FrameInterval& interval, uint64_t frame);

// The help text printed by --help: usage, the options grouped by topic, the exit codes.
std::string FramesHelp();

// The line printed by --version: "zelvo-frames " and the project's version.
std::string FramesVersion();

}  // namespace zelvo
