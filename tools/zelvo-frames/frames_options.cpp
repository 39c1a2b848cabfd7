// Command line of zelvo-frames: strict parsing with one-line errors, and the simulated clock.
#include "tools/zelvo-frames/frames_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace zelvo {
namespace {

constexpr uint64_t kMaxIntervalMs = 1'000'000;
constexpr int kMaxFractionDigits = 6;

// A whole number of 1 to 18 digits, nothing else.
bool ParseCount(const std::string& text, uint64_t& value) {
  // The 18-digit cap keeps the value below 10^18, so value * 10 + digit can never overflow 64
  // bits; empty text and any sign, space or dot fail.
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// Splits on commas and needs every item to be a frame number of at least 1, so an empty item
// (empty text, "1,,2", a leading or trailing comma) fails the whole list; the result is sorted and
// deduplicated, e.g. "5,1,5" becomes {1, 5}, which lets RenderFrames walk it with one cursor and
// lets the last entry stand for the largest.
bool ParseOnlyList(const std::string& text, std::vector<uint64_t>& only) {
  only.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // With no further comma the item runs to the end of the text.
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    uint64_t frame = 0;
    if (!ParseCount(item, frame) || frame == 0) return false;
    only.push_back(frame);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::sort(only.begin(), only.end());
  // unique only drops adjacent repeats, which is why the sort comes first.
  only.erase(std::unique(only.begin(), only.end()), only.end());
  return true;
}

// ok stays false from the default, so the message is the only thing the caller reads.
ParsedOptions Fail(std::string message) {
  ParsedOptions result;
  result.error = std::move(message);
  return result;
}

}  // namespace

// The slash is looked at before the dot, so "1.5/2" takes the fraction branch and fails because
// "1.5" is not a whole number. The decimal form is kept unreduced, e.g. "16.5" gives whole 16,
// fraction "5", denominator 10 and numerator 165, and ".5" gives 5/10, while "5." fails for an
// empty fraction.
bool ParseFrameInterval(const std::string& text, FrameInterval& interval) {
  uint64_t numerator = 0;
  uint64_t denominator = 1;
  const size_t slash = text.find('/');
  const size_t dot = text.find('.');
  if (slash != std::string::npos) {
    if (!ParseCount(text.substr(0, slash), numerator) || !ParseCount(text.substr(slash + 1), denominator)) {
      return false;
    }
    // A bound of 10^6 on the denominator, like the six fractional digits, keeps the products in
    // FrameClockMs within 64 bits.
    if (denominator == 0 || denominator > 1'000'000) return false;
  } else if (dot != std::string::npos) {
    const std::string whole = text.substr(0, dot);
    const std::string fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.size() > kMaxFractionDigits) return false;
    uint64_t wholeValue = 0;
    uint64_t fractionValue = 0;
    // The whole part may be left out (".25") but the fraction must be digits.
    if (!(whole.empty() || ParseCount(whole, wholeValue)) || !ParseCount(fraction, fractionValue)) return false;
    for (size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
    // Checked before the multiply: a whole part of up to 18 digits times a denominator of up to
    // 10^6 could overflow, but at most 10^6 times 10^6 cannot.
    if (wholeValue > kMaxIntervalMs) return false;
    numerator = wholeValue * denominator + fractionValue;
  } else if (!ParseCount(text, numerator)) {
    return false;
  }
  // Rejects zero in any spelling ("0", "0.000", "0/7") and anything above the limit; the second
  // clause catches values just over it whose whole part equals it, e.g. "1000000.5" is
  // 10000005/10, quotient 1000000, remainder 5.
  if (numerator == 0 || numerator / denominator > kMaxIntervalMs ||
      (numerator / denominator == kMaxIntervalMs && numerator % denominator != 0)) {
    return false;
  }
  interval = {numerator, denominator};
  return true;
}

// frame must be at least 1, or frame - 1 wraps. Worked with the default 1000/60 and frame 4:
// elapsed 3, whole 16, rest 40, so 3 * 16 + 3 * 40 / 60 = 48 + 2 = 50 ms and the clock reads 550;
// rounding happens once on the whole product, so the error never grows from frame to frame.
uint32_t FrameClockMs(const FrameInterval& interval, uint64_t frame) {
  // Split the interval into whole and fractional parts so that no product can overflow 64 bits
  // (frames <= 10^7, interval <= 10^6 ms, denominator <= 10^6).
  const uint64_t elapsedFrames = frame - 1;
  const uint64_t whole = interval.numerator / interval.denominator;
  const uint64_t rest = interval.numerator % interval.denominator;
  const uint64_t elapsedMs = elapsedFrames * whole + elapsedFrames * rest / interval.denominator;
  return static_cast<uint32_t>(kStartPauseMs + elapsedMs);   // wraps at 2^32 like the real clock
}

namespace {

// The option texts as given on the command line; read and checked after CLI11 has split them up.
struct RawOptions {
  // Texts only: an option given with an empty value is told apart from one not given through its
  // count, not through these strings.
  std::string out, frames, only, msPerFrame, format, exportPicture, exportPages, exportIcon, iconSize;
};

// Declares every option of the tool, grouped by topic as --help shows them.
void DescribeOptions(CLI::App& app, RawOptions& raw) {
  app.description(
      "Renders the intro's visuals without a display on a simulated clock: frame 1 is composed at\n"
      "500 ms, each further frame X ms later (default 1000/60; decimals and fractions allowed; the\n"
      "clock is rounded down to whole milliseconds). Also exports the picture, pages and icon.");
  app.footer(
      "Files: png writes frame-NNNNN.png, the 800 x 600 screen as the intro shows it; raw writes\n"
      "fb-NNNNN.raw (the 120000-byte frame buffer) and screen-NNNNN.raw (800 x 600 RGB565\n"
      "little-endian, lines outside the picture 0).\n"
      "Exit codes: 0 done, 1 a file could not be written, 2 bad arguments.");
  app.set_help_flag();   // added again at the end, so that it is listed under Information
  // option_defaults only reaches options added after it, which is why it comes before every
  // add_option.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.get_formatter()->column_width(26);
  // Shows VALUE instead of TEXT in the help for options without their own type_name.
  app.get_formatter()->label("TEXT", "VALUE");

  const std::string rendering = "Rendering frames";
  app.add_option("--out", raw.out, "write the frames into DIR (created if missing)")
      ->type_name("DIR")->group(rendering);
  app.add_option("--frames", raw.frames, "compose frames 1 to N (default 1)")->type_name("N")->group(rendering);
  app.add_option("--only", raw.only, "write only these frames, e.g. 1,332,342 (all are still composed)")
      ->type_name("LIST")->group(rendering);
  app.add_option("--ms-per-frame", raw.msPerFrame,
                 "milliseconds from one frame to the next, e.g. 20 or 16.5 (default 1000/60)")
      ->type_name("X")->group(rendering);
  app.add_option("--format", raw.format, "the files written per frame (default png; see below)")
      ->type_name("png|raw")->group(rendering);

  const std::string exporting = "Exporting the embedded data (work without --out)";
  app.add_option("--export-picture", raw.exportPicture, "write the credits picture (RIX3, 12810 bytes)")
      ->type_name("FILE")->group(exporting);
  app.add_option("--export-pages", raw.exportPages, "write the seven credits pages, 63 lines of 20 characters")
      ->type_name("FILE")->group(exporting);
  app.add_option("--export-icon", raw.exportIcon,
                 "write the sprite's first frame as a square PNG icon")
      ->type_name("FILE")->group(exporting);
  app.add_option("--icon-size", raw.iconSize, "the icon's width and height: 16, 32, 48 ... 1024 (default 256)")
      ->type_name("N")->group(exporting);

  const std::string information = "Information";
  app.set_help_flag("-h,--help", "print this help and exit")->group(information);
  app.set_version_flag("--version", std::string("zelvo-frames ") + ZELVO_VERSION, "print the version and exit")
      ->group(information);
  // Runs after the help and version flags are set so that they are covered too; options that take
  // no value are the flags.
  for (CLI::Option* option : app.get_options()) {
    if (option->get_expected_max() == 0) option->disable_flag_override();   // no --help=yes
  }
}

}  // namespace

// Help and version are returned before any value is checked; otherwise each given option is
// checked in a fixed order and the first problem is the one reported, followed by the checks that
// join several options.
ParsedOptions ParseFramesOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  FramesOptions& options = result.options;
  RawOptions raw;
  CLI::App app{"", "zelvo-frames"};
  DescribeOptions(app, raw);
  try {
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));   // CLI11 takes them last first
  } catch (const CLI::CallForHelp&) {
    options.help = true;
    result.ok = true;
    return result;
  } catch (const CLI::CallForVersion&) {
    options.version = true;
    result.ok = true;
    return result;
  } catch (const CLI::ParseError& error) {
    std::string message = error.what();
    // Flattens CLI11's message so that error stays one line.
    std::replace(message.begin(), message.end(), '\n', ' ');
    return Fail(message);
  }
  // count() is used rather than the text, so "--out=" with an empty value is still seen as given
  // and gets its own message.
  const auto given = [&app](const char* name) { return app.get_option(name)->count() > 0; };

  if (given("--out")) {
    if (raw.out.empty()) return Fail("--out needs a directory");
    options.outDir = raw.out;
  }
  if (given("--frames") &&
      (!ParseCount(raw.frames, options.frames) || options.frames == 0 || options.frames > kMaxFrames)) {
    return Fail("--frames needs a whole number from 1 to 10000000, not '" + raw.frames + "'");
  }
  if (given("--only") && !ParseOnlyList(raw.only, options.only)) {
    return Fail("--only needs frame numbers from 1 on, separated by commas, not '" + raw.only + "'");
  }
  if (given("--ms-per-frame") && !ParseFrameInterval(raw.msPerFrame, options.interval)) {
    return Fail("--ms-per-frame needs a number above 0 and at most 1000000 (e.g. 20, 16.5 or 1000/60), not '" +
                raw.msPerFrame + "'");
  }
  if (given("--format")) {
    if (raw.format == "png") {
      options.format = FrameFormat::kPng;
    } else if (raw.format == "raw") {
      options.format = FrameFormat::kRaw;
    } else {
      return Fail("--format must be png or raw, not '" + raw.format + "'");
    }
  }
  if (given("--export-picture")) {
    if (raw.exportPicture.empty()) return Fail("--export-picture needs a file name");
    options.exportPicture = raw.exportPicture;
  }
  if (given("--export-pages")) {
    if (raw.exportPages.empty()) return Fail("--export-pages needs a file name");
    options.exportPages = raw.exportPages;
  }
  if (given("--export-icon")) {
    if (raw.exportIcon.empty()) return Fail("--export-icon needs a file name");
    options.exportIcon = raw.exportIcon;
  }
  if (given("--icon-size")) {
    uint64_t size = 0;
    if (!ParseCount(raw.iconSize, size) || size < kIconStep || size > kMaxIconSize || size % kIconStep != 0) {
      return Fail("--icon-size needs 16, 32, 48 ... up to 1024, not '" + raw.iconSize + "'");
    }
    // Checked after --export-icon has been read, so the order on the command line does not matter.
    if (options.exportIcon.empty()) return Fail("--icon-size goes with --export-icon");
    options.iconSize = static_cast<uint32_t>(size);
  }

  const bool renderOptionGiven = given("--frames") || given("--only") || given("--ms-per-frame") || given("--format");
  // Without --out the rendering options would be ignored, so they are refused, and at least one
  // export must be asked for.
  if (options.outDir.empty()) {
    if (renderOptionGiven) return Fail("--frames, --only, --ms-per-frame and --format need --out");
    if (options.exportPicture.empty() && options.exportPages.empty() && options.exportIcon.empty()) {
      return Fail("nothing to do: give --out, --export-picture, --export-pages or --export-icon");
    }
  }
  // only is sorted, so its last entry is the largest; e.g. "--only 5" alone fails with "only 1
  // (the default) frame is composed".
  if (!options.only.empty() && options.only.back() > options.frames) {
    return Fail("--only names frame " + std::to_string(options.only.back()) + " but only " +
                std::to_string(options.frames) + (given("--frames") ? "" : " (the default)") +
                (options.frames == 1 ? " frame is" : " frames are") + " composed; raise --frames");
  }
  result.ok = true;
  return result;
}

// A fresh app with the same descriptions; the raw texts it binds are never read.
std::string FramesHelp() {
  RawOptions raw;
  CLI::App app{"", "zelvo-frames"};
  DescribeOptions(app, raw);
  return app.help();
}

std::string FramesVersion() { return std::string("zelvo-frames ") + ZELVO_VERSION + "\n"; }

}  // namespace zelvo
