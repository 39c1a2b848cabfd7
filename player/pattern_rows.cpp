// The pattern rows of a song, written by the text form's row writer, and the window of rows around a
// heard position.
#include "player/pattern_rows.h"

#include <algorithm>

#include "replayer/module_loader.h"

namespace zelvo {
namespace {

// Big-endian: p[0] is the most significant byte, so the bytes 00 00 01 00 give 256.
uint32_t Read32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

}  // namespace

bool SongPatterns::Load(const uint8_t* image, size_t size) {
  // Cleared before the check, so a refused image leaves Steps() at 0 and Around shows only rows
  // outside the song.
  sequence_.clear();
  patterns_.clear();
  static constexpr uint8_t kEmpty[kPatternBytes] = {};
  // Texts falls back to these rows for any pattern slot past the module's last pattern.
  emptyPattern_ = PatternRowTexts(kEmpty);
  if (!CheckModule(image, size).ok) return false;
  // The division drops a trailing partial entry of the sequence.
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
    // Each voice lowers `rows` to the first end mark below it, and the inner loop stops there, so
    // the result is the earliest mark over all voices: marks at rows 16 and 8 give 8.
    const auto& texts = Texts(sequence_[step][kSequenceVoiceBytes * k]);
    for (uint32_t r = 0; r < rows; ++r) {
      if (texts[r].compare(0, 3, "===") == 0) rows = r;
    }
  }
  // A mark on row 0 would give 0 rows; the step still plays one.
  return std::max<uint32_t>(rows, 1);
}

StepHeading SongPatterns::Heading(uint32_t step) const {
  StepHeading h{};
  if (sequence_.empty()) return h;
  // Steps() is at least 1 here, so the clamp cannot wrap.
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

// Callers pass a step inside the sequence and a row below kPatternRows, as Around does after
// clamping.
ShownRow SongPatterns::Row(uint32_t step, uint32_t row) const {
  ShownRow shown{true, step, row, PatternRowNumber(row), {}};
  for (size_t k = 0; k < size_t{kSequenceVoices}; ++k) shown.voices[k] = Texts(sequence_[step][kSequenceVoiceBytes * k])[row];
  return shown;
}

PatternWindow SongPatterns::Around(uint32_t step, uint32_t row, uint32_t before, uint32_t after) const {
  PatternWindow w{Heading(step), {}, before};
  w.rows.reserve(size_t{before} + 1 + after);
  if (sequence_.empty()) {
    // `current` is still `before`, the middle slot, even though no row is in the song.
    w.rows.resize(size_t{before} + 1 + after, ShownRow{false, 0, 0, {}, {}});
    return w;
  }
  step = w.heading.step;
  row = std::min<uint32_t>(row, kPatternRows - 1);
  const ShownRow outside{false, 0, 0, {}, {}};
  // Back from the heard row, across earlier steps.
  std::vector<ShownRow> earlier;
  uint32_t s = step, r = row;
  // Collected nearest first and reversed below. With before = 3 at step 0, row 1, this gives row 0
  // and then two outside rows, shown as outside, outside, row 0.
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
  // Once the walk leaves the last step, every later row stays outside.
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
