// The pattern row writer of the text form: row numbers, note names and the rows of a pattern as
// patterns.txt writes them.
#include "fc14text/pattern_row_writer.h"

#include <cstdio>

namespace zelvo {
namespace {

std::string Hex2(uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

}  // namespace

std::string PatternRowNumber(uint32_t row) {
  char text[12];
  std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(row));
  return text;
}

std::string PatternNoteName(uint8_t note) {
  static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  if (note == 0) return "---";
  if (note == kPatternEndMark) return "===";
  char text[8];
  if (note >= 1 && note <= 47) {
    std::snprintf(text, sizeof text, "%s%d", kNames[note % 12], 2 + note / 12);
  } else if (note >= 60 && note <= 71) {
    std::snprintf(text, sizeof text, "%s1", kNames[note - 60]);
  } else if (note == 72) {
    return "C-2";
  } else {
    std::snprintf(text, sizeof text, "$%02X", note);
  }
  return text;
}

std::array<std::string, kPatternRows> PatternRowTexts(const uint8_t* t) {
  std::array<std::string, kPatternRows> rows;
  bool valueRow = false;   // this row's info byte was written by the previous row's P+n / P-n
  for (size_t r = 0; r < kPatternRows; ++r) {
    const uint8_t note = t[kPatternRowBytes * r];
    const uint8_t info = t[kPatternRowBytes * r + 1];
    std::string row = PatternNoteName(note);
    row.push_back(' ');
    if (valueRow) {
      row += "..";
      valueRow = false;
    } else {
      const uint8_t instrument = info & kInstrumentBits;
      const std::string instrumentToken = instrument == 0 && (note == 0 || note == kPatternEndMark) ? ".." : Hex2(instrument);
      const bool nextFree = r + 1 < kPatternRows && t[kPatternRowBytes * (r + 1)] == 0;
      const uint8_t next = r + 1 < kPatternRows ? t[kPatternRowBytes * (r + 1) + 1] : 0;
      // A value P+n / P-n can write: a speed of 1..31, bit 5 set for a slide down.
      const uint8_t speed = next & (kPortamentoDown - 1);
      const bool slideValue = speed != 0 && (next & ~(kPortamentoDown | (kPortamentoDown - 1))) == 0;
      const uint8_t effectBits = info & (kPortamentoFlag | kPortamentoStop);
      if (effectBits == kPortamentoFlag && nextFree && slideValue && note != kPatternEndMark) {
        row += instrumentToken;
        row += (next & kPortamentoDown) == 0 ? " P+" : " P-";
        row += std::to_string(speed);
        valueRow = true;
      } else if (effectBits == kPortamentoStop && note == 0) {
        row += instrumentToken;
        row += " P0";
      } else if (effectBits != 0) {
        row.push_back('$');
        row += Hex2(info);
      } else {
        row += instrumentToken;
      }
    }
    rows[r] = std::move(row);
  }
  return rows;
}

}  // namespace zelvo
