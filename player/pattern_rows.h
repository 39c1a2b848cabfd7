// The song's pattern rows as a player shows them: for a heard position (sequence step, row), the four
// voices' rows around it, each written by the text form's row writer (fc14text/pattern_row_writer.h,
// which the decompiler writes patterns.txt with), and the step with its transposes. So a row reads the
// same in the source folder, in fcplay's pattern view and in the web player page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fc14text/pattern_row_writer.h"
#include "replayer/fc14_format.h"

namespace zelvo {

// What a sequence step gives each voice.
struct StepVoice {
  uint8_t pattern;          // the pattern slot (a slot the module does not fill plays as empty rows)
  int8_t transpose;         // semitones added to every note
  int8_t soundTranspose;    // added to every instrument
};

struct StepHeading {
  uint32_t step;
  uint8_t speed;            // ticks per row; 0 keeps the speed in force
  StepVoice voices[4];
};

// One row of the window: its place in the song and the four voices' texts.
struct ShownRow {
  bool inSong;              // false: before the first step or after the last (the texts are empty)
  uint32_t step;
  uint32_t row;
  std::string number;       // PatternRowNumber(row)
  std::string voices[4];    // PatternRowTexts of the step's pattern for each voice
};

struct PatternWindow {
  StepHeading heading;      // the heard step
  std::vector<ShownRow> rows;
  size_t current;           // the heard row's index in rows
};

class SongPatterns {
 public:
  // Reads the sequence and the patterns of a module image; false, and no steps, when the loader would
  // refuse it.
  bool Load(const uint8_t* image, size_t size);
  uint32_t Steps() const { return static_cast<uint32_t>(sequence_.size()); }

  // Rows the step plays: up to the first row where any voice's pattern has the end mark (the song
  // moves on there), at least 1; 32 without a mark. 0 for a step past the sequence. (Where the voices'
  // patterns end on different rows, those that do not end play on after the step has moved on; the
  // window then shows the step's patterns at voice 0's row, as the song player reports it.)
  uint32_t StepRows(uint32_t step) const;
  // The heading of a step (a step past the sequence clamps to its last entry).
  StepHeading Heading(uint32_t step) const;

  // `before` rows, the heard row and `after` rows; rows before a step's first are the previous step's
  // last, rows after its last the next step's first (no wrap: outside the sequence they are not in the
  // song). A step past the sequence clamps to the last, a row past 31 to 31.
  PatternWindow Around(uint32_t step, uint32_t row, uint32_t before, uint32_t after) const;

 private:
  ShownRow Row(uint32_t step, uint32_t row) const;
  const std::array<std::string, kPatternRows>& Texts(uint8_t pattern) const;

  std::vector<std::array<uint8_t, kSequenceEntryBytes>> sequence_;
  std::vector<std::array<std::string, kPatternRows>> patterns_;   // the module's patterns' row texts
  std::array<std::string, kPatternRows> emptyPattern_;
};

}  // namespace zelvo
