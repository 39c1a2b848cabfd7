// zelvo-e2e-check: judges what the end-to-end runs of the intro captured.
//   zelvo-e2e-check screen SHOT.ppm
//       The screenshot (800 x 600, binary PPM) shows the intro's picture: lines 0-63 and 536-599 black;
//       every 2 x 2 block of lines 64-535 a ColourTable entry (upper colour over its darker lower one);
//       the upper band, the lower band and the sine bars where nothing else can lie; sprite colours and
//       shadows in the sprite's area, font colours and shadows in the text's.
//   zelvo-e2e-check sound CAPTURE.raw REFERENCE.raw MIN_SECONDS
//       From its first non-zero frame on, the captured sound equals the reference (rendered from its
//       first non-zero frame on) byte for byte for at least MIN_SECONDS, and after the last equal byte
//       the capture holds only silence (the device paused at the stop): nothing lost, nothing repeated.
//       The silence before the song (the device paused until the start, then the 400 ms that open the
//       intro's sound) lasts at most 1.5 s, the one after it (the stop) at most 0.5 s: the sound went on
//       for the whole time the device ran.
// Exit status: 0 when the check holds, 1 when it does not (with the reasons on stderr), 2 bad usage,
// 3 when a screenshot is right but fell into the pause between two credits pages (no text to judge).
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/picture/credits_picture.h"
#include "display/colour_table.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRows = 300;      // FrameBuffer rows; 32-267 are on the screen
constexpr int kColumns = 400;
constexpr int kFirstRow = 32;
constexpr int kLastRow = 267;
constexpr int kFrameBytes = 4;  // one stereo frame of 16-bit samples
constexpr int kBetweenPages = 3;   // exit status: the shot fell into the pause between two credits pages

int failures = 0;

void Fail(const std::string& what) {
  if (++failures <= 20) {
    std::fprintf(stderr, "e2e-check: %s\n", what.c_str());
  }
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a binary PPM (P6) into RGB565 pixels: the screen is 16 bits deep, so the top bits of each
// 8-bit channel are the pixel's own.
bool ReadPpm(const char* path, std::vector<uint16_t>& pixels) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  size_t at = 0;
  auto token = [&]() {
    std::string word;
    while (at < bytes.size()) {
      const char c = static_cast<char>(bytes[at]);
      if (c == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        if (!word.empty()) break;
        ++at;
      } else {
        word += c;
        ++at;
      }
    }
    return word;
  };
  if (token() != "P6") return false;
  const int width = std::atoi(token().c_str());
  const int height = std::atoi(token().c_str());
  const int maxval = std::atoi(token().c_str());
  ++at;   // the single white space after the header
  const size_t sample = maxval > 255 ? 2 : 1;
  if (width != kWidth || height != kHeight || maxval <= 0 || maxval > 65535 ||
      bytes.size() < at + size_t{kWidth} * kHeight * 3 * sample) {
    std::fprintf(stderr, "e2e-check: %s is not an 800 x 600 binary PPM (%d x %d)\n", path, width, height);
    return false;
  }
  pixels.resize(size_t{kWidth} * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint32_t rgb[3];
    for (size_t c = 0; c < 3; ++c) {
      const size_t p = at + (i * 3 + c) * sample;
      const uint32_t value = sample == 2 ? (uint32_t{bytes[p]} << 8 | bytes[p + 1]) : bytes[p];
      rgb[c] = value * 255 / static_cast<uint32_t>(maxval);
    }
    pixels[i] = static_cast<uint16_t>((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | (rgb[2] >> 3));
  }
  return true;
}

using Values = std::bitset<256>;

struct Screen {
  std::vector<uint16_t> pixels;
  std::array<std::array<Values, kColumns>, kRows> values{};   // the entries each block can be

  uint16_t At(int line, int column) const { return pixels[size_t(line) * kWidth + size_t(column)]; }
  const Values& Block(int row, int column) const { return values[size_t(row)][size_t(column)]; }
  bool Is(int row, int column, int value) const { return Block(row, column).test(size_t(value)); }
};

std::string Where(int row, int column) {
  return "block (" + std::to_string(row) + ", " + std::to_string(column) + ")";
}

int CheckScreen(const char* path) {
  Screen screen;
  if (!ReadPpm(path, screen.pixels)) return 1;
  zelvo::ColourTable table;
  zelvo::BuildColourTable(table, zelvo::CreditsPicturePalette());
  auto upper = [&](int v) { return static_cast<uint16_t>(table.entries[v].upper); };
  auto lower = [&](int v) { return static_cast<uint16_t>(table.entries[v].lower); };
  // The checks below tell these apart by colour; a palette where they coincide would blunt them.
  for (int a : {0, 25, 64}) {
    for (int b : {0, 25, 64}) {
      if (a < b && upper(a) == upper(b) && lower(a) == lower(b)) {
        Fail("colours " + std::to_string(a) + " and " + std::to_string(b) + " look alike");
      }
    }
  }

  // Outside the picture area nothing is ever drawn.
  int lit = 0;
  for (int line = 0; line < kHeight; ++line) {
    if (line == 64) line = 536;
    for (int column = 0; column < kWidth; ++column) {
      lit += screen.At(line, column) != 0;
    }
  }
  if (lit != 0) Fail(std::to_string(lit) + " pixels lit in lines 0-63 / 536-599");

  // Every 2 x 2 block is one entry: the same colour twice on its upper line, the entry's darker
  // colour twice below.
  int undecoded = 0;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const int line = 64 + 2 * (row - kFirstRow);
    for (int column = 0; column < kColumns; ++column) {
      const uint16_t u = screen.At(line, 2 * column);
      const uint16_t l = screen.At(line + 1, 2 * column);
      Values& values = screen.values[size_t(row)][size_t(column)];
      if (u == screen.At(line, 2 * column + 1) && l == screen.At(line + 1, 2 * column + 1)) {
        for (int v = 0; v < 256; ++v) {
          values.set(size_t(v), upper(v) == u && lower(v) == l);
        }
      }
      if (values.none() && ++undecoded <= 5) Fail(Where(row, column) + " is no 2 x 2 block of a table entry");
    }
  }

  // Rows 32-85 lie above everything but the upper band, rows 218-267 below everything but the lower.
  int wrongBand = 0;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    if (row == 86) row = 218;
    for (int column = 0; column < kColumns; ++column) {
      const int band = row < 100 ? 0 : 25;
      if (!screen.Is(row, column, band) && ++wrongBand <= 5) {
        Fail(Where(row, column) + " should show band colour " + std::to_string(band));
      }
    }
  }

  // Sine bars where neither the sprite (columns 20-151 with its shadow) nor the text (192-355) lies:
  // colour 0 from row 100 down to row 99 + n, the tips (64) at rows 100 + n and 101 + n, then band 25.
  std::bitset<80> depths;
  for (int column = 0; column < kColumns; ++column) {
    if (column == 20) column = 152;
    if (column == 192) column = 356;
    int n = 0;
    while (n < 80 && screen.Is(100 + n, column, 0)) ++n;
    bool ok = n >= 1 && n <= 79 && screen.Is(100 + n, column, 64) && screen.Is(101 + n, column, 64);
    for (int row = 86; ok && row < 100; ++row) ok = screen.Is(row, column, 0);
    for (int row = 102 + n; ok && row <= 217; ++row) ok = screen.Is(row, column, 25);
    if (!ok) {
      Fail("column " + std::to_string(column) + " shows no sine bar");
    } else {
      depths.set(size_t(n));
    }
  }
  if (depths.count() < 3) Fail("the bars do not form a wave (" + std::to_string(depths.count()) + " depths)");

  // The sprite (rows 86-217, columns 20-151 with its shadow) and the text (rows 114-189, columns
  // 192-355 with its shadow): their own colours and some shadowed pixels (bit 7 set) in their areas.
  auto count = [&](int top, int bottom, int left, int right, auto&& wanted) {
    int found = 0;
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        found += wanted(screen.Block(row, column)) ? 1 : 0;
      }
    }
    return found;
  };
  auto anyOf = [](std::initializer_list<int> list) {
    return [list](const Values& values) {
      for (int v : list) {
        if (values.test(size_t(v))) return true;
      }
      return false;
    };
  };
  auto shadowed = [](const Values& values) { return (values >> 128).any() && (values << 128).none(); };
  const int sprite = count(86, 217, 20, 151, anyOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  const int spriteShadow = count(86, 217, 20, 151, shadowed);
  const int text = count(114, 189, 192, 355, anyOf({32, 33}));
  const int textShadow = count(114, 189, 192, 355, shadowed);
  if (sprite < 64) Fail("the sprite shows " + std::to_string(sprite) + " pixels of its colours");
  if (spriteShadow < 64) Fail("the sprite's shadow covers " + std::to_string(spriteShadow) + " pixels");
  // Between two credits pages the text area stays empty for 10 frames of 341: a shot taken then can
  // show no text at all, which says nothing either way; the caller takes another.
  if (failures == 0 && textShadow == 0) {
    std::fprintf(stderr, "e2e-check: the text area is empty (the pause between two pages)\n");
    return kBetweenPages;
  }
  if (text < 16) Fail("the text shows " + std::to_string(text) + " pixels of the font's colours");
  if (textShadow < 16) Fail("the text's shadow covers " + std::to_string(textShadow) + " pixels");

  if (failures == 0) {
    std::printf("screen: bands, %zu bar depths, sprite %d (shadow %d), text %d (shadow %d) pixels\n",
                depths.count(), sprite, spriteShadow, text, textShadow);
  }
  return failures == 0 ? 0 : 1;
}

size_t FirstSound(const std::vector<uint8_t>& pcm) {
  size_t at = 0;
  while (at < pcm.size() && pcm[at] == 0) ++at;
  return at / kFrameBytes * kFrameBytes;
}

int CheckSound(const char* capturePath, const char* referencePath, double minSeconds) {
  const std::vector<uint8_t> capture = ReadFile(capturePath);
  const std::vector<uint8_t> reference = ReadFile(referencePath);
  const size_t c0 = FirstSound(capture);
  const size_t r0 = FirstSound(reference);
  if (c0 >= capture.size()) {
    Fail("the capture (" + std::to_string(capture.size()) + " bytes) is silent");
    return 1;
  }
  size_t same = 0;
  while (c0 + same < capture.size() && r0 + same < reference.size() && capture[c0 + same] == reference[r0 + same]) {
    ++same;
  }
  const size_t tail = capture.size() - (c0 + same);
  const double seconds = double(same) / 176400.0;   // 44100 frames of 4 bytes
  size_t loud = 0;
  for (size_t i = c0 + same; i < capture.size(); ++i) loud += capture[i] != 0;
  std::printf("sound: %zu bytes of silence, then %zu equal bytes (%.3f s), then %zu bytes (%zu not zero)\n", c0,
              same, seconds, tail, loud);
  if (r0 + same == reference.size() && tail != 0) Fail("the reference is too short for this capture");
  if (loud != 0) {
    Fail("the capture departs from the reference at byte " + std::to_string(c0 + same) + " (" +
         std::to_string(seconds) + " s into the song) and is not silent after it");
  }
  constexpr double kBytesPerSecond = 176400.0;
  if (double(c0) > 1.5 * kBytesPerSecond) {
    Fail("the song starts " + std::to_string(double(c0) / kBytesPerSecond) + " s into the capture");
  }
  if (double(tail) > 0.5 * kBytesPerSecond) {
    Fail("the capture ends with " + std::to_string(double(tail) / kBytesPerSecond) + " s of silence");
  }
  if (seconds < minSeconds) {
    Fail("only " + std::to_string(seconds) + " s of the song were captured, " + std::to_string(minSeconds) +
         " s expected");
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "screen") == 0) return CheckScreen(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "sound") == 0) return CheckSound(argv[2], argv[3], std::atof(argv[4]));
  std::fputs("usage: zelvo-e2e-check screen SHOT.ppm | sound CAPTURE.raw REFERENCE.raw MIN_SECONDS\n", stderr);
  return 2;
}
