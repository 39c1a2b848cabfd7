// The pattern rows of a song, written as the text form writes them, and the window of rows around a
// heard position.
#include "player/pattern_rows.h"

#include <algorithm>
#include <cstdio>

#include "replayer/module_loader.h"

namespace zelvo {
namespace {

uint32_t Read32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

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

bool SongPatterns::Load(const uint8_t* image, size_t size) {
  sequence_.clear();
  patterns_.clear();
  static constexpr uint8_t kEmpty[kPatternBytes] = {};
  emptyPattern_ = PatternRowTexts(kEmpty);
  if (!CheckModule(image, size).ok) return false;
  const uint32_t steps = Read32(image + kSequenceLengthField) / kSequenceEntryBytes;
  sequence_.resize(steps);
  for (uint32_t s = 0; s < steps; ++s) std::copy_n(image + kSequenceStart + size_t{kSequenceEntryBytes} * s, kSequenceEntryBytes, sequence_[s].begin());
  const uint32_t offset = Read32(image + kPatternOffsetField);
  const uint32_t count = Read32(image + kPatternLengthField) / kPatternBytes;
  patterns_.reserve(count);
  for (uint32_t p = 0; p < count; ++p) patterns_.push_back(PatternRowTexts(image + offset + size_t{kPatternBytes} * p));
  return true;
}

const std::array<std::string, kPatternRows>& SongPatterns::Texts(uint8_t pattern) const {
  return pattern < patterns_.size() ? patterns_[pattern] : emptyPattern_;
}

uint32_t SongPatterns::StepRows(uint32_t step) const {
  if (step >= sequence_.size()) return 0;
  uint32_t rows = kPatternRows;
  for (size_t k = 0; k < size_t{kSequenceVoices}; ++k) {
    const auto& texts = Texts(sequence_[step][kSequenceVoiceBytes * k]);
    for (uint32_t r = 0; r < rows; ++r) {
      if (texts[r].compare(0, 3, "===") == 0) rows = r;
    }
  }
  return std::max<uint32_t>(rows, 1);
}

StepHeading SongPatterns::Heading(uint32_t step) const {
  StepHeading h{};
  if (sequence_.empty()) return h;
  step = std::min<uint32_t>(step, Steps() - 1);
  const auto& e = sequence_[step];
  h.step = step;
  h.speed = e[kSequenceSpeedByte];
  for (size_t k = 0; k < size_t{kSequenceVoices}; ++k) {
    h.voices[k] = {e[kSequenceVoiceBytes * k], static_cast<int8_t>(e[kSequenceVoiceBytes * k + 1]),
                   static_cast<int8_t>(e[kSequenceVoiceBytes * k + 2])};
  }
  return h;
}

ShownRow SongPatterns::Row(uint32_t step, uint32_t row) const {
  ShownRow shown{true, step, row, PatternRowNumber(row), {}};
  for (size_t k = 0; k < size_t{kSequenceVoices}; ++k) shown.voices[k] = Texts(sequence_[step][kSequenceVoiceBytes * k])[row];
  return shown;
}

PatternWindow SongPatterns::Around(uint32_t step, uint32_t row, uint32_t before, uint32_t after) const {
  PatternWindow w{Heading(step), {}, before};
  w.rows.reserve(size_t{before} + 1 + after);
  if (sequence_.empty()) {
    w.rows.resize(size_t{before} + 1 + after, ShownRow{false, 0, 0, {}, {}});
    return w;
  }
  step = w.heading.step;
  row = std::min<uint32_t>(row, kPatternRows - 1);
  const ShownRow outside{false, 0, 0, {}, {}};
  // Back from the heard row, across earlier steps.
  std::vector<ShownRow> earlier;
  uint32_t s = step, r = row;
  for (uint32_t i = 0; i < before; ++i) {
    if (r > 0) {
      --r;
    } else if (s > 0) {
      --s;
      r = StepRows(s) - 1;
    } else {
      earlier.push_back(outside);
      continue;
    }
    earlier.push_back(Row(s, r));
  }
  w.rows.insert(w.rows.end(), earlier.rbegin(), earlier.rend());
  w.rows.push_back(Row(step, row));
  s = step;
  r = row;
  bool past = false;
  for (uint32_t i = 0; i < after; ++i) {
    if (!past && r + 1 < StepRows(s)) {
      ++r;
    } else if (!past && s + 1 < Steps()) {
      ++s;
      r = 0;
    } else {
      past = true;
      w.rows.push_back(outside);
      continue;
    }
    w.rows.push_back(Row(s, r));
  }
  return w;
}

}  // namespace zelvo
