// The status block of live playback: what a module is doing as text, a few lines that redraw in place
// in a terminal (the compact block, or the pattern view with the song's rows around the one heard),
// and the one line per module that goes to a pipe instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/pattern_rows.h"

namespace zelvo {

// One voice as the view shows it.
struct ViewVoice {
  uint8_t note = 0;          // period index of the last note started; 0: none yet
  uint8_t instrument = 0;    // its volume macro
  uint16_t level = 0;        // peak output of the voice over the tick heard now, 0..32767
  bool muted = false;
};

// Everything the block shows.
struct ViewFacts {
  std::string name;          // the module's file name (or "embedded song")
  uint32_t index = 0;        // 0-based place in the playlist
  uint32_t count = 1;        // modules in the playlist
  uint32_t step = 0;         // sequence step heard now
  uint32_t steps = 0;        // sequence entries of the module
  uint32_t row = 0;          // 0..31
  uint64_t elapsedFrames = 0;   // frames of the song heard since its start (a seek moves it)
  uint64_t passFrames = 0;      // frames of one pass
  uint32_t pass = 0;         // passes completed
  uint32_t loops = 1;        // passes to play; 0: endless
  uint32_t volumePercent = 100;
  bool paused = false;
  uint32_t stereoPercent = 100;   // the sound options the keys s, f and l change
  std::string filter = "none";    // as --filter names it
  bool led = false;
  ViewVoice voices[4];
};

// Columns of a level meter.
constexpr int kMeterWidth = 16;

// What the terminal may be sent besides plain text.
struct ViewStyle {
  bool colour = false;       // foreground colours
  bool attributes = false;   // reverse video, bold and dim
  bool utf8 = false;         // block characters for the meters; ASCII '#' otherwise
};

// The style for a terminal: no colour when NO_COLOR is set (whatever its value, even empty); neither
// colour nor attributes when TERM is unset, empty or "dumb"; block meters when the locale's codeset
// (nl_langinfo(CODESET) after setlocale) is UTF-8.
ViewStyle ChooseViewStyle(bool noColorSet, const char* term, const char* codeset);

// The smallest terminal that shows the pattern view; a smaller one gets the compact block.
constexpr size_t kPatternViewColumns = 80;
constexpr size_t kPatternViewRows = 24;

// "m:ss.t" for a number of 44100 Hz frames (tenths cut, not rounded).
std::string FormatTime(uint64_t frames);
// A bar of `width` columns on a decibel scale: 36 dB below full scale is empty, 32767 is full. ASCII:
// '#' per column; utf8: full blocks and one partial block of eighths (U+2588..U+258F).
std::string LevelMeter(uint16_t level, int width = kMeterWidth, bool utf8 = false);
// The compact block's lines (no line ends), the key help last.
std::vector<std::string> FormatView(const ViewFacts& facts, const ViewStyle& style = {});
// Pattern rows the pattern view shows in a terminal `rows` lines high.
size_t PatternViewRows(size_t rows);
// The pattern view for a terminal `columns` wide (at least kPatternViewColumns): the compact block's
// first three lines; the step's pattern, transpose and sound transpose for each voice; the rows of
// `window` (its current row marked with '>' and, with attributes, in reverse video), each voice's
// meter, note and instrument beside the first four; the key help. With PatternViewRows(rows) rows in
// the window, that is rows - 1 lines.
std::vector<std::string> FormatPatternView(const ViewFacts& facts, const PatternWindow& window, size_t columns,
                                           const ViewStyle& style);
// The line that a pipe gets when a module starts.
std::string FormatStartLine(const ViewFacts& facts);
// The bytes that put lines on the terminal in place of the block drawn before it (previousLines
// lines tall; 0 the first time): up to the block's first line, each line cut to columns - 1 (so that
// none wraps and the count of lines holds; escape sequences take no column, a UTF-8 character one; a
// cut line with escape sequences ends with their reset) and cleared to its end.
std::string RedrawBlock(const std::vector<std::string>& lines, size_t previousLines, size_t columns);

}  // namespace zelvo
