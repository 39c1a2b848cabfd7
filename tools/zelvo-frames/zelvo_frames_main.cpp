// zelvo-frames: runs the intro's visuals without a display on a simulated clock and writes the frames
// as PNG or raw files; can also export the embedded credits picture, the credits pages and the icon.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/pages/credits_pages.h"
#include "assets/picture/credits_picture.h"
#include "display/colour_table.h"
#include "display/frame_blit.h"
#include "tools/zelvo-frames/frames_options.h"
#include "tools/zelvo-frames/screen_files.h"
#include "tools/zelvo-frames/sprite_icon.h"
#include "visuals/frame_composer.h"

namespace zelvo {
namespace {

// Success is exit code 0.
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadArguments = 2;

// Returns the exit code so that callers can print and leave in one statement.
int Failed(const std::string& message) {
  std::fprintf(stderr, "zelvo-frames: %s\n", message.c_str());
  return kExitWriteFailed;
}

// Frame numbers are padded to five digits, e.g. 42 gives "frame-00042.png"; larger numbers simply
// take more digits.
std::string Numbered(const std::string& dir, const char* prefix, uint64_t frame, const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "%s-%05llu.%s", prefix, static_cast<unsigned long long>(frame), suffix);
  return (std::filesystem::path(dir) / name).string();
}

// The pages as 63 lines of 20 characters, each ended by a newline.
bool ExportPages(const std::string& path) {
  std::string text;
  for (const CreditsPage& page : CreditsPages()) {
    // Each page's data is read as rows of 20 characters, 9 rows per page.
    for (size_t row = 0; row < 9; ++row) {
      text.append(page.data() + 20 * row, 20);
      text.push_back('\n');
    }
  }
  return WriteBytes(path, text.data(), text.size());
}

// Every frame from 1 to the count is composed in order so the intro's state advances as on a real
// clock; only the frames named by only (or all, when it is empty) are blitted and written, and the
// first failed write stops the run with exit code 1.
int RenderFrames(const FramesOptions& options) {
  std::error_code error;
  // An existing directory is not an error here.
  std::filesystem::create_directories(options.outDir, error);
  if (error) return Failed("cannot create directory '" + options.outDir + "': " + error.message());

  // The records the intro owns, made once; the screen is the tool's own 800 x 600 surface.
  static FrameBuffer frame;
  static IntroVisuals visuals;
  static ColourTable colours;
  std::vector<uint8_t> screen(size_t{kScreenPitch} * kScreenHeight, 0);

  // The colour table is built from the picture's palette before the first blit uses it.
  BuildColourTable(colours, CreditsPicturePalette());
  StartVisuals(visuals, 0);   // start-up stores lastToggleTick = 0
  size_t nextOnly = 0;
  for (uint64_t number = 1; number <= options.frames; ++number) {
    ComposeFrame(visuals, frame, 1, FrameClockMs(options.interval, number));
    if (!options.only.empty()) {
      // The cursor reaching the end means every listed frame has been written; later frames are
      // still composed.
      if (nextOnly == options.only.size() || options.only[nextOnly] != number) continue;
      ++nextOnly;
    }
    BlitFrame(frame, colours, screen.data(), kScreenPitch);
    if (options.format == FrameFormat::kPng) {
      const std::string path = Numbered(options.outDir, "frame", number, "png");
      if (!WriteScreenPng(path, screen.data())) return Failed("cannot write '" + path + "'");
    } else {
      const std::string fbPath = Numbered(options.outDir, "fb", number, "raw");
      // The raw format writes two files per frame: the frame buffer as it stands and the blitted
      // screen.
      if (!WriteBytes(fbPath, frame.pixels, kFrameBytes)) return Failed("cannot write '" + fbPath + "'");
      const std::string screenPath = Numbered(options.outDir, "screen", number, "raw");
      if (!WriteScreenRaw(screenPath, screen.data())) return Failed("cannot write '" + screenPath + "'");
    }
  }
  return 0;
}

// Order of work: argument errors exit with 2, help and version print and stop, then the picture,
// the pages and the icon are exported in that order, each failure ending with 1, and frames are
// rendered last.
int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedOptions parsed = ParseFramesOptions(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "zelvo-frames: %s (see --help)\n", parsed.error.c_str());
    return kExitBadArguments;
  }
  const FramesOptions& options = parsed.options;
  if (options.help) {
    std::fputs(FramesHelp().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(FramesVersion().c_str(), stdout);
    return 0;
  }
  if (!options.exportPicture.empty()) {
    const auto picture = CreditsPicture();
    if (!WriteBytes(options.exportPicture, picture.data(), picture.size())) {
      return Failed("cannot write '" + options.exportPicture + "'");
    }
  }
  if (!options.exportPages.empty() && !ExportPages(options.exportPages)) {
    return Failed("cannot write '" + options.exportPages + "'");
  }
  if (!options.exportIcon.empty() && !WriteSpriteIcon(options.exportIcon, options.iconSize)) {
    return Failed("cannot write '" + options.exportIcon + "'");
  }
  if (!options.outDir.empty()) return RenderFrames(options);
  return 0;
}

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) { return zelvo::Run(argc, argv); }
