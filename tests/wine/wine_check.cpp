// Checks what the Wine run of zelvo.exe left behind: a screenshot of the 800 x 600 x 16 screen and a
// recording of the sound. Runs on the build host. Prints one line per check, "PASS name: ..." or
// "FAIL name: ...", and exits 1 when any check failed (2 on bad arguments or unreadable files).
//   wine_check screen SHOT.ppm          the intro's picture, decoded block by block through the ColourTable
//   wine_check sound REC.raw REF.raw S  the recording against fcplay's rendering, over S seconds
//   wine_check calls TRACE SIZE CODE    the order and arguments of zelvo.exe's calls in a Wine trace of a run
//                                       that ended with exit code CODE (SIZE: the image's SizeOfImage)
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/picture/credits_picture.h"
#include "display/colour_table.h"
#include "tests/wine/call_order_checks.h"
#include "tests/wine/call_trace.h"
#include "tests/wine/sound_compare.h"

namespace {

int failures = 0;

void Report(bool ok, const char* name, const std::string& details) {
  std::printf("%s %s: %s\n", ok ? "PASS" : "FAIL", name, details.c_str());
  if (!ok) ++failures;
}

// A binary PPM (P6, maxval 255) as RGB565 pixels.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;
  uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

bool ReadPpm(const char* path, Screen& screen) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string magic;
  in >> magic;
  int values[3] = {};
  for (int& value : values) {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    in >> value;
  }
  in.get();   // the one whitespace byte before the pixels
  if (magic != "P6" || values[0] <= 0 || values[1] <= 0 || (values[2] != 255 && values[2] != 65535)) return false;
  screen.width = values[0];
  screen.height = values[1];
  const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
  const size_t bytesPerValue = values[2] == 255 ? 1 : 2;   // 16-bit values come most significant byte first
  std::vector<unsigned char> rgb(count * 3 * bytesPerValue);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (static_cast<size_t>(in.gcount()) != rgb.size()) return false;
  screen.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned red = rgb[3 * i * bytesPerValue];
    const unsigned green = rgb[(3 * i + 1) * bytesPerValue];
    const unsigned blue = rgb[(3 * i + 2) * bytesPerValue];
    // The X server widened 5-6-5 bits to 8 (or 16); the top bits are the screen's own.
    screen.pixels[i] = static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
  }
  return true;
}

using Candidates = std::bitset<256>;

// Screen geometry of the presentation: FrameBuffer rows 32-267 become screen line pairs from line 64.
constexpr int kFirstRow = 32;
constexpr int kLastRow = 267;
constexpr int kFirstLine = 64;
constexpr int kEndLine = 536;

struct Picture {
  // Per FrameBuffer block (row 32-267, column 0-399): the values whose colours it shows; none when its
  // four pixels are not one ColourTable entry's 2 x 2 block.
  std::vector<Candidates> blocks;
  int badBlocks = 0;
  const Candidates& At(int row, int column) const { return blocks[static_cast<size_t>(row - kFirstRow) * 400 + static_cast<size_t>(column)]; }
};

Picture Decode(const Screen& screen, const zelvo::ColourTable& table) {
  Picture picture;
  picture.blocks.resize(static_cast<size_t>(kLastRow - kFirstRow + 1) * 400);
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const int line = kFirstLine + 2 * (row - kFirstRow);
    for (int column = 0; column < 400; ++column) {
      const uint16_t upper = screen.At(2 * column, line);
      const uint16_t lower = screen.At(2 * column, line + 1);
      Candidates found;
      if (screen.At(2 * column + 1, line) == upper && screen.At(2 * column + 1, line + 1) == lower) {
        for (int value = 0; value < 256; ++value) {
          const zelvo::ColourEntry& entry = table.entries[value];
          if ((entry.upper & 0xFFFF) == upper && (entry.lower & 0xFFFF) == lower) found.set(static_cast<size_t>(value));
        }
      }
      if (found.none()) ++picture.badBlocks;
      picture.blocks[static_cast<size_t>(row - kFirstRow) * 400 + static_cast<size_t>(column)] = found;
    }
  }
  return picture;
}

// Counts the blocks of a FrameBuffer rectangle (rows and columns inclusive) that may hold a value in [low, high].
int CountValues(const Picture& picture, int top, int bottom, int left, int right, int low, int high) {
  int count = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const Candidates& found = picture.At(row, column);
      for (int value = low; value <= high; ++value) {
        if (found.test(static_cast<size_t>(value))) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

// A sine bar column: 0 from row 100 to 99 + n, the tip 64 at rows 100 + n and 101 + n, then the lower
// band 25 down to row 181 (the lowest tip is row 180). Returns n, or 0 when the column is not a bar.
int BarHeight(const Picture& picture, int column) {
  int n = 0;
  while (100 + n <= 179 && picture.At(100 + n, column).test(0)) ++n;
  if (n < 1 || n > 79) return 0;
  if (!picture.At(100 + n, column).test(64) || !picture.At(101 + n, column).test(64)) return 0;
  for (int row = 102 + n; row <= 181; ++row) {
    if (!picture.At(row, column).test(25)) return 0;
  }
  return n;
}

int CheckScreen(const char* path) {
  Screen screen;
  if (!ReadPpm(path, screen) || screen.width != 800 || screen.height != 600) {
    std::fprintf(stderr, "wine_check: %s is not an 800 x 600 binary PPM\n", path);
    return 2;
  }
  zelvo::ColourTable table;
  zelvo::BuildColourTable(table, zelvo::CreditsPicturePalette());

  int lit = 0;
  for (int line = 0; line < 600; ++line) {
    if (line == kFirstLine) line = kEndLine;
    for (int x = 0; x < 800; ++x) lit += screen.At(x, line) != 0 ? 1 : 0;
  }
  Report(lit == 0, "black-borders", "screen lines 0-63 and 536-599: " + std::to_string(lit) + " pixels not black");

  const Picture picture = Decode(screen, table);
  // A screenshot may catch a flip between the two lines of one row of blocks: allow one row of them.
  Report(picture.badBlocks <= 400, "scanline-blocks",
         std::to_string(picture.badBlocks) + " of 94400 blocks are not a 2 x 2 block of one ColourTable entry");

  const int upperBand = CountValues(picture, kFirstRow, 85, 0, 399, 0, 0);
  Report(upperBand == (85 - kFirstRow + 1) * 400, "upper-band",
         std::to_string(upperBand) + " of " + std::to_string((85 - kFirstRow + 1) * 400) + " blocks of rows 32-85 in colour 0");
  const int lowerBand = CountValues(picture, 218, kLastRow, 0, 399, 25, 25);
  Report(lowerBand == (kLastRow - 218 + 1) * 400, "lower-band",
         std::to_string(lowerBand) + " of " + std::to_string((kLastRow - 218 + 1) * 400) + " blocks of rows 218-267 in colour 25");

  // Bars in the columns that neither the sprite (20-151) nor the text (192-355) covers.
  int barColumns = 0;
  int columns = 0;
  std::bitset<80> heights;
  for (int column = 0; column < 400; ++column) {
    if ((column >= 20 && column <= 151) || (column >= 192 && column <= 355)) continue;
    ++columns;
    const int n = BarHeight(picture, column);
    if (n > 0) {
      ++barColumns;
      heights.set(static_cast<size_t>(n));
    }
  }
  Report(barColumns >= columns - 2 && heights.count() >= 8, "sine-bars",
         std::to_string(barColumns) + " of " + std::to_string(columns) + " free columns hold a bar, " +
             std::to_string(heights.count()) + " different heights");

  const int sprite = CountValues(picture, 86, 213, 20, 147, 1, 13);
  const int spriteShadow = CountValues(picture, 90, 217, 24, 151, 128, 255);
  Report(sprite >= 64 && spriteShadow >= 64, "sprite",
         std::to_string(sprite) + " sprite blocks (colours 1-13), " + std::to_string(spriteShadow) + " shadowed");

  const int text = CountValues(picture, 114, 185, 192, 351, 32, 33);
  const int textShadow = CountValues(picture, 118, 189, 196, 355, 128, 255);
  Report(text >= 100 && textShadow >= 100, "credits-text",
         std::to_string(text) + " glyph blocks (colours 32, 33), " + std::to_string(textShadow) + " shadowed");
  return failures == 0 ? 0 : 1;
}

bool ReadSamples(const char* path, std::vector<int16_t>& samples) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  samples.resize(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                            static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return true;
}

std::string Describe(const zelvo::wine::Correlation& c) {
  char text[160];
  std::snprintf(text, sizeof text, "normalised cross-correlation %.6f; %zu of %zu samples equal (largest difference %d)%s",
                c.Score(), c.equal, c.samples, c.maxDifference, c.ByteExact() ? ", byte-exact" : "");
  return text;
}

int CheckSound(const char* recordingPath, const char* referencePath, double seconds) {
  std::vector<int16_t> recording;
  std::vector<int16_t> reference;
  if (!ReadSamples(recordingPath, recording) || !ReadSamples(referencePath, reference) || !(seconds > 0)) {
    std::fprintf(stderr, "wine_check: cannot read %s or %s\n", recordingPath, referencePath);
    return 2;
  }
  constexpr double kThreshold = 0.95;
  const size_t frames = static_cast<size_t>(seconds * 44100);
  const zelvo::wine::SoundComparison result = zelvo::wine::CompareSound(recording, reference, frames, kThreshold);
  if (!result.enoughSound) {
    Report(false, "sound-present",
           "recording of " + std::to_string(recording.size() / 2) + " frames, sound from frame " +
               std::to_string(result.recStart) + ": less than " + std::to_string(frames) + " frames of sound");
    return 1;
  }
  Report(true, "sound-present", "sound from recorded frame " + std::to_string(result.recStart));
  std::string details = "over " + std::to_string(frames) + " frames at lag " + std::to_string(result.lag) + ": " +
                        Describe(result.plain);
  if (result.disturbancesChecked) {
    const zelvo::wine::Disturbances& apart = result.apart;
    details += "; with " + std::to_string(apart.underruns) + " underruns of the server (" +
               std::to_string(apart.silentFrames) + " frames of silence) and " + std::to_string(apart.drops) +
               " drops of the recorder (" + std::to_string(apart.droppedFrames) + " frames) taken out: " +
               Describe(apart.correlation);
  }
  Report(result.Matches(kThreshold), "sound-matches-render", details);
  return failures == 0 ? 0 : 1;
}

int CheckCalls(const char* tracePath, uint64_t imageSize, int exitCode) {
  std::ifstream trace(tracePath);
  if (!trace || imageSize == 0) {
    std::fprintf(stderr, "wine_check: cannot read %s\n", tracePath);
    return 2;
  }
  const std::vector<zelvo::wine::TracedCall> calls = zelvo::wine::ReadCalls(trace, "zelvo.exe", imageSize);
  for (const zelvo::wine::CallCheck& check : zelvo::wine::CheckCallOrder(calls, exitCode)) {
    Report(check.ok, check.name, check.details);
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "screen" && argc == 3) return CheckScreen(argv[2]);
  if (mode == "sound" && argc == 5) return CheckSound(argv[2], argv[3], std::atof(argv[4]));
  if (mode == "calls" && argc == 5) return CheckCalls(argv[2], std::strtoull(argv[3], nullptr, 0), std::atoi(argv[4]));
  std::fprintf(stderr, "usage: wine_check screen SHOT.ppm | sound REC.raw REF.raw SECONDS | calls TRACE SIZE CODE\n");
  return 2;
}
