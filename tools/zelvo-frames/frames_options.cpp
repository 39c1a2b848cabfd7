// Command line of zelvo-frames: strict parsing with one-line errors, and the simulated clock.
#include "tools/zelvo-frames/frames_options.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr uint64_t kMaxIntervalMs = 1'000'000;
constexpr int kMaxFractionDigits = 6;

// A whole number of 1 to 18 digits, nothing else.
bool ParseCount(const std::string& text, uint64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

bool ParseOnlyList(const std::string& text, std::vector<uint64_t>& only) {
  only.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    uint64_t frame = 0;
    if (!ParseCount(item, frame) || frame == 0) return false;
    only.push_back(frame);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::sort(only.begin(), only.end());
  only.erase(std::unique(only.begin(), only.end()), only.end());
  return true;
}

ParsedOptions Fail(std::string message) {
  ParsedOptions result;
  result.error = std::move(message);
  return result;
}

}  // namespace

bool ParseFrameInterval(const std::string& text, FrameInterval& interval) {
  uint64_t numerator = 0;
  uint64_t denominator = 1;
  const size_t slash = text.find('/');
  const size_t dot = text.find('.');
  if (slash != std::string::npos) {
    if (!ParseCount(text.substr(0, slash), numerator) || !ParseCount(text.substr(slash + 1), denominator)) {
      return false;
    }
    if (denominator == 0 || denominator > 1'000'000) return false;
  } else if (dot != std::string::npos) {
    const std::string whole = text.substr(0, dot);
    const std::string fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.size() > kMaxFractionDigits) return false;
    uint64_t wholeValue = 0;
    uint64_t fractionValue = 0;
    if (!(whole.empty() || ParseCount(whole, wholeValue)) || !ParseCount(fraction, fractionValue)) return false;
    for (size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
    if (wholeValue > kMaxIntervalMs) return false;
    numerator = wholeValue * denominator + fractionValue;
  } else if (!ParseCount(text, numerator)) {
    return false;
  }
  if (numerator == 0 || numerator / denominator > kMaxIntervalMs ||
      (numerator / denominator == kMaxIntervalMs && numerator % denominator != 0)) {
    return false;
  }
  interval = {numerator, denominator};
  return true;
}

uint32_t FrameClockMs(const FrameInterval& interval, uint64_t frame) {
  // Split the interval into whole and fractional parts so that no product can overflow 64 bits
  // (frames <= 10^7, interval <= 10^6 ms, denominator <= 10^6).
  const uint64_t elapsedFrames = frame - 1;
  const uint64_t whole = interval.numerator / interval.denominator;
  const uint64_t rest = interval.numerator % interval.denominator;
  const uint64_t elapsedMs = elapsedFrames * whole + elapsedFrames * rest / interval.denominator;
  return static_cast<uint32_t>(kStartPauseMs + elapsedMs);   // wraps at 2^32 like the real clock
}

ParsedOptions ParseFramesOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  FramesOptions& options = result.options;
  bool framesGiven = false;
  bool renderOptionGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    if (const size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      hasValue = true;
    }
    if (name == "--help" || name == "-h") {
      if (hasValue) return Fail(name + " takes no value");
      options.help = true;
      continue;
    }
    const bool known = name == "--out" || name == "--frames" || name == "--only" || name == "--ms-per-frame" ||
                       name == "--format" || name == "--export-picture" || name == "--export-pages";
    if (!known) return Fail("unknown argument '" + args[i] + "'");
    if (!hasValue) {
      if (i + 1 >= args.size()) return Fail(name + " needs a value");
      value = args[++i];
    }
    if (name == "--out") {
      if (value.empty()) return Fail("--out needs a directory");
      options.outDir = value;
    } else if (name == "--frames") {
      if (!ParseCount(value, options.frames) || options.frames == 0 || options.frames > kMaxFrames) {
        return Fail("--frames needs a whole number from 1 to 10000000, not '" + value + "'");
      }
      framesGiven = true;
      renderOptionGiven = true;
    } else if (name == "--only") {
      if (!ParseOnlyList(value, options.only)) {
        return Fail("--only needs frame numbers from 1 on, separated by commas, not '" + value + "'");
      }
      renderOptionGiven = true;
    } else if (name == "--ms-per-frame") {
      if (!ParseFrameInterval(value, options.interval)) {
        return Fail("--ms-per-frame needs a number above 0 and at most 1000000 (e.g. 20, 16.5 or 1000/60), not '" +
                    value + "'");
      }
      renderOptionGiven = true;
    } else if (name == "--format") {
      if (value == "png") {
        options.format = FrameFormat::kPng;
      } else if (value == "raw") {
        options.format = FrameFormat::kRaw;
      } else {
        return Fail("--format must be png or raw, not '" + value + "'");
      }
      renderOptionGiven = true;
    } else if (name == "--export-picture") {
      if (value.empty()) return Fail("--export-picture needs a file name");
      options.exportPicture = value;
    } else {
      if (value.empty()) return Fail("--export-pages needs a file name");
      options.exportPages = value;
    }
  }
  if (options.help) {
    result.ok = true;
    return result;
  }
  if (options.outDir.empty()) {
    if (renderOptionGiven) return Fail("--frames, --only, --ms-per-frame and --format need --out");
    if (options.exportPicture.empty() && options.exportPages.empty()) {
      return Fail("nothing to do: give --out, --export-picture or --export-pages");
    }
  }
  if (!options.only.empty() && options.only.back() > options.frames) {
    return Fail("--only names frame " + std::to_string(options.only.back()) + " but only " +
                std::to_string(options.frames) + (framesGiven ? "" : " (the default)") +
                (options.frames == 1 ? " frame is" : " frames are") + " composed; raise --frames");
  }
  result.ok = true;
  return result;
}

const char* FramesUsage() {
  return "usage: zelvo-frames --out DIR [--frames N] [--only LIST] [--ms-per-frame X] [--format png|raw]\n"
         "       zelvo-frames [--export-picture FILE] [--export-pages FILE]\n"
         "Renders the intro's visuals without a display on a simulated clock: frame 1 is composed at\n"
         "500 ms, each further frame X ms later (default 1000/60; decimals and fractions allowed; the\n"
         "clock is rounded down to whole milliseconds).\n"
         "  --out DIR            write the frames into DIR (created if missing)\n"
         "  --frames N           compose frames 1 to N (default 1)\n"
         "  --only LIST          write only these frames, e.g. 1,332,342 (all frames are still composed)\n"
         "  --ms-per-frame X     milliseconds from one frame to the next\n"
         "  --format png         frame-NNNNN.png: the 800 x 600 screen as the intro shows it (default)\n"
         "  --format raw         fb-NNNNN.raw (the 120000-byte frame buffer) and screen-NNNNN.raw\n"
         "                       (800 x 600 RGB565 little-endian, lines outside the picture 0)\n"
         "  --export-picture FILE  write the embedded credits picture (RIX3, 12810 bytes)\n"
         "  --export-pages FILE    write the seven credits pages as 63 lines of 20 characters\n"
         "Exit codes: 0 done, 1 a file could not be written, 2 bad arguments.\n";
}

}  // namespace zelvo
