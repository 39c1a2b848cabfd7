// The decompiler: reads the header and tables of a module as the loader does, names what it can tell
// (which voices play a pattern, which waveform a macro starts, what is never used), writes the four
// texts and the waveform files, and puts everything else of the image into layout.txt. It then builds
// its own output in memory and compares, so that a module it cannot render faithfully is never
// handed out as if it were.
#include "fc14text/song_decompiler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "replayer/module_loader.h"
#include "fc14text/fc14_image_writer.h"
#include "fc14text/macro_commands.h"
#include "fc14text/pattern_row_writer.h"
#include "fc14text/song_module_builder.h"
#include "fc14text/song_source.h"
#include "fc14text/waveform_file.h"
#include "fc14text/waveform_shape.h"

namespace zelvo {
namespace {

// Plain values per text line in FrequencyMacroLines and VolumeLines; the 17th value of a run goes
// to a fresh line after flush.
constexpr size_t kValuesPerLine = 16;
// Hex bytes per 'after-end' line in PatternRows and at most per 'bytes' line in LooseBytesText.
constexpr size_t kLooseBytesPerLine = 16;
// LooseBytesText also ends a 'bytes' line where such a run begins, so the run gets its own fill
// line.
constexpr size_t kShortestFill = 32;   // a run of one byte value this long is written as 'fill'

// Module numbers are big-endian: bytes 00 01 02 03 read as 0x00010203.
uint32_t Read32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
// p[0] << 8 is done in int and cast back, so 12 34 gives 0x1234.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Two uppercase hex digits; the 4-byte buffer holds them and the terminating NUL.
std::string Hex2(uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

// "0x" and uppercase hex without padding; 24 bytes cover the 18 characters of the largest 64-bit
// value.
std::string HexOffset(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

// Appends a space and `word` (two appends: GCC 12 warns falsely on "literal" + string here).
void AppendWord(std::string& text, const std::string& word) {
  text.push_back(' ');
  text.append(word);
}

// Pads on the right only; text already at or beyond width is returned whole, so a long entry
// shifts the columns after it.
std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Right-aligns numbers in the sequence table; longer text is returned unchanged.
std::string PadLeft(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// "0, 2-5, 9" for a sorted list.
std::string Ranges(const std::vector<int>& values) {
  // Trace of {0, 2, 3, 4, 5, 9}: i=0 stops at j=0 giving "0"; i=1 runs to j=4 giving "2-5"; i=5
  // gives "9". An empty list gives "".
  std::string out;
  for (size_t i = 0; i < values.size();) {
    size_t j = i;
    while (j + 1 < values.size() && values[j + 1] == values[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(values[i]);
    if (j > i) out += "-" + std::to_string(values[j]);
    i = j + 1;
  }
  return out;
}

// A line with a comment aligned at column 40.
std::string WithComment(const std::string& text, const std::string& comment) {
  // No comment means no '#' at all; text of 38 characters or more is not cut, its comment simply
  // follows it.
  if (comment.empty()) return text + "\n";
  return Pad(text, 38) + "  # " + comment + "\n";
}

// The operand is masked to the entry bits first; entries below kSampleCount are samples, the rest
// wavetables counted from 0. Set bits that the mask drops are noted in the name, so the text shows
// the byte is not a plain entry number.
std::string WaveformName(uint8_t operand) {
  const int entry = operand & kMacroTargetBits;
  std::string name = entry < kSampleCount ? "sample " + std::to_string(entry) : "wavetable " + std::to_string(entry - kSampleCount);
  if ((operand & kMacroTargetBits) != operand) name += " (operand bits 6-7 are not used)";
  return name;
}

// One step of a macro as the replayer reads it in order: a command with its operands, or one byte.
struct MacroStep {
  // Byte index of the step in the 64-byte table.
  size_t at;
  const MacroCommand* command;   // nullptr: a value (or a byte whose operands would pass the end)
};

// Splits a table from `first` into steps exactly as read in order: every byte from `first` to the
// end belongs to one step, in ascending order. A command byte becomes a command step only if all
// its operands lie inside the table; otherwise it is a one-byte value step. Volume macros start
// the walk behind their header bytes.
std::vector<MacroStep> WalkMacro(const Fc14Table& m, size_t first, std::span<const MacroCommand> commands) {
  std::vector<MacroStep> steps;
  size_t p = first;
  while (p < kFc14TableBytes) {
    const MacroCommand* c = FindMacroCommand(commands, m[p]);
    // The last operand must be inside the table: a two-operand command at byte 61 ends at 63 and
    // counts, at byte 62 it would need byte 64 and is a value.
    if (c != nullptr && p + static_cast<size_t>(c->operands) < kFc14TableBytes) {
      steps.push_back({p, c});
      p += 1 + static_cast<size_t>(c->operands);
      // The byte behind the operands is a value step even when it equals a command byte; if the
      // operands end at byte 63 there is no such step.
      if (c->valueFollows && p < kFc14TableBytes) {
        steps.push_back({p, nullptr});   // read as a value whatever it is
        ++p;
      }
    } else {
      steps.push_back({p, nullptr});
      ++p;
    }
  }
  return steps;
}

// The last byte of a table that is not 0, +1 (0 for an all-zero table).
size_t UsedBytes(const Fc14Table& t) {
  // A table whose last non-zero byte is byte 10 gives 11; the text writers stop there, since bytes
  // not written are rebuilt as 0.
  size_t n = kFc14TableBytes;
  while (n > 0 && t[n - 1] == 0) --n;
  return n;
}

// Reads one module image into tables, works out what the song uses, and writes the four texts and
// the waveform files; the image is not owned and must outlive Run.
class Decompiler {
 public:
  Decompiler(const uint8_t* image, size_t size) : m_(image), size_(size) {}

  // The order is required: PlaceSampleData needs the sample and wavetable lengths from ReadTables,
  // SequenceText needs the pattern names FindUses sets, and LayoutText needs the uses and also
  // fills out.files.
  DecompiledSong Run() {
    ReadTables();
    PlaceSampleData();
    FindUses();
    DecompiledSong out;
    out.texts.sequence = SequenceText();
    out.texts.patterns = PatternsText();
    out.texts.macros = MacrosText();
    out.texts.layout = LayoutText(out.files);
    return out;
  }

 private:
  // The sequence starts at the fixed kSequenceStart; only its length comes from the header.
  void ReadTables() {
    sequenceLength_ = Read32(m_ + kSequenceLengthField);
    patternOffset_ = Read32(m_ + kPatternOffsetField);
    patternLength_ = Read32(m_ + kPatternLengthField);
    frequencyOffset_ = Read32(m_ + kFrequencyOffsetField);
    frequencyLength_ = Read32(m_ + kFrequencyLengthField);
    volumeOffset_ = Read32(m_ + kVolumeOffsetField);
    volumeLength_ = Read32(m_ + kVolumeLengthField);
    sampleOffset_ = Read32(m_ + kSampleDataOffsetField);
    wavetableOffset_ = Read32(m_ + kWavetableOffsetField);
    // Integer division drops a partial last entry; LayoutText writes the remainder as the table's
    // 'extra' so the header length is rebuilt.
    for (uint32_t i = 0; i < sequenceLength_ / kSequenceEntryBytes; ++i) {
      Fc14SequenceEntry e{};
      std::copy_n(m_ + kSequenceStart + kSequenceEntryBytes * i, kSequenceEntryBytes, e.begin());
      sequence_.push_back(e);
    }
    const auto tables = [this](uint32_t offset, uint32_t length, std::vector<Fc14Table>& out) {
      // Same for each table: only whole 64-byte entries are read, the remainder becomes 'extra'.
      for (uint32_t i = 0; i < length / kFc14TableBytes; ++i) {
        Fc14Table t{};
        std::copy_n(m_ + offset + kFc14TableBytes * i, kFc14TableBytes, t.begin());
        out.push_back(t);
      }
    };
    tables(patternOffset_, patternLength_, patterns_);
    tables(frequencyOffset_, frequencyLength_, frequency_);
    tables(volumeOffset_, volumeLength_, volume_);
    for (size_t i = 0; i < kSampleCount; ++i) {
      const uint8_t* definition = m_ + kSampleDefinitionsField + kSampleDefinitionBytes * i;
      samples_[i] = {Read16(definition), Read16(definition + kSampleRepeatStartAt), Read16(definition + kSampleRepeatLengthAt)};
    }
    std::copy_n(m_ + kWavetableLengthsField, kWavetableCount, wavetableLengths_.begin());
  }

  // Which patterns each voice plays, which instruments the notes start, which frequency macros and
  // waveforms those reach: as far as reading the tables in order can tell.
  void FindUses() {
    // One slot per pattern: the steps that play it and the voices that play it.
    patternSteps_.assign(patterns_.size(), {});
    patternVoices_.assign(patterns_.size(), {});
    std::set<size_t> instruments;
    for (size_t s = 0; s < sequence_.size(); ++s) {
      for (size_t k = 0; k < size_t{kSequenceVoices}; ++k) {
        // Each voice's part of a step is pattern, transpose, sound transpose, as SequenceText
        // prints them.
        const size_t p = sequence_[s][kSequenceVoiceBytes * k];
        // A pattern number beyond the table is skipped: it names a slot the module does not fill.
        if (p >= patterns_.size()) continue;
        // Steps arrive in ascending order, so checking the last entry is enough to list a step
        // once when several voices play the pattern.
        if (patternSteps_[p].empty() || patternSteps_[p].back() != static_cast<int>(s)) patternSteps_[p].push_back(static_cast<int>(s));
        patternVoices_[p].insert(static_cast<int>(k));
        for (size_t r = 0; r < kPatternRows; ++r) {
          const uint8_t note = patterns_[p][kPatternRowBytes * r];
          // The end mark stops the pattern; its later rows are not played and start no instrument.
          if (note == kPatternEndMark) break;
          // A row with no note bits starts no instrument, whatever its info byte says.
          if ((note & kNoteBits) == 0) continue;
          // The sum wraps in uint8_t: instrument 01 with sound transpose FE (-2) gives FF, which
          // lies beyond any volume table and is dropped below; 3F with transpose 2 gives 41.
          const auto instrument =
              static_cast<uint8_t>((patterns_[p][kPatternRowBytes * r + 1] & kInstrumentBits) + sequence_[s][kSequenceVoiceBytes * k + 2]);
          if (instrument < volume_.size()) instruments.insert(instrument);
        }
      }
    }
    // Reachability: each started instrument seeds its frequency macro (byte 1 of the volume macro,
    // clamped to the last one, as MacrosText does); goto-macro adds more, and set-waveform and
    // change-waveform mark waveforms.
    usedVolume_.assign(volume_.size(), false);
    usedFrequency_.assign(frequency_.size(), false);
    std::vector<size_t> pending;
    for (size_t i : instruments) {
      usedVolume_[i] = true;
      // With no frequency macros there is nothing to seed or to clamp to.
      if (frequency_.empty()) continue;
      pending.push_back(std::min<size_t>(volume_[i][1], frequency_.size() - 1));
    }
    while (!pending.empty()) {
      const size_t f = pending.back();
      pending.pop_back();
      // The visited mark ends the walk on macros that jump to each other in a cycle.
      if (usedFrequency_[f]) continue;
      usedFrequency_[f] = true;
      for (const MacroStep& step : WalkMacro(frequency_[f], 0, kFrequencyCommands)) {
        // A command step always has its operands in the table, so step.at + 1 is readable;
        // commands without operands name nothing.
        if (step.command == nullptr || step.command->operands == 0) continue;
        const uint8_t operand = frequency_[f][step.at + 1];
        // A goto beyond the table reaches no macro and is not followed.
        if (step.command->byte == kFreqGoToMacro && operand < frequency_.size()) pending.push_back(operand);
        if (step.command->byte == kFreqSetWaveform || step.command->byte == kFreqChangeWaveform) {
          usedWaveforms_.insert(operand & kMacroTargetBits);
        }
      }
    }
    // Names use patternVoices_, so they can only be made once the sequence has been read.
    for (size_t p = 0; p < patterns_.size(); ++p) patternNames_.push_back(PatternName(p));
    // Every frequency macro that names a waveform, by waveform: one walk of each macro for all of them.
    waveformUsers_.assign(size_t{kMacroTargetBits} + 1, {});
    for (size_t f = 0; f < frequency_.size(); ++f) {
      for (const MacroStep& step : WalkMacro(frequency_[f], 0, kFrequencyCommands)) {
        if (step.command == nullptr || (step.command->byte != kFreqSetWaveform && step.command->byte != kFreqChangeWaveform)) continue;
        std::vector<int>& users = waveformUsers_[frequency_[f][step.at + 1] & kMacroTargetBits];
        // Macros are walked in ascending order, so checking the last entry lists each macro once
        // per waveform.
        if (users.empty() || users.back() != static_cast<int>(f)) users.push_back(static_cast<int>(f));
      }
    }
  }

  // Pattern 7 played by voices 0 and 3 gives "voices03-07"; by voice 2 alone "voice2-07". A
  // pattern no step plays is "unused-", even when it holds notes; one that is played but all zero
  // is "empty-".
  std::string PatternName(size_t p) const {
    const std::string number = (p < 10 ? "0" : "") + std::to_string(p);
    if (patternVoices_[p].empty()) return "unused-" + number;
    if (UsedBytes(patterns_[p]) == 0) return "empty-" + number;
    std::string voices;
    for (int k : patternVoices_[p]) voices += std::to_string(k);
    return (voices.size() == 1 ? "voice" : "voices") + voices + "-" + number;
  }

  // The waveform that a frequency macro starts, for names: "sample0", "wavetable15".
  std::string FrequencyMacroName(size_t f) const {
    std::string name = "no-waveform";
    for (const MacroStep& step : WalkMacro(frequency_[f], 0, kFrequencyCommands)) {
      if (step.command != nullptr && (step.command->byte == kFreqSetWaveform || step.command->byte == kFreqChangeWaveform)) {
        const int entry = frequency_[f][step.at + 1] & kMacroTargetBits;
        name = entry < kSampleCount ? "sample" + std::to_string(entry) : "wavetable" + std::to_string(entry - kSampleCount);
        break;
      }
    }
    return name;
  }

  std::string SequenceText() const {
    // At least the width of the "pattern" heading, else the longest pattern reference, so every
    // column lines up.
    size_t width = 7;
    for (const auto& e : sequence_) {
      for (size_t k = 0; k < size_t{kSequenceVoices}; ++k) width = std::max(width, PatternRef(e[kSequenceVoiceBytes * k]).size());
    }
    std::string out =
        "# The sequence: " + std::to_string(sequence_.size()) + " step(s) of up to 32 rows each.\n"
        "# Per voice: pattern, transpose (semitones, added to every note) and sound transpose (added to\n"
        "# every instrument); then the speed in ticks per row (0 keeps the speed in force). Voices 0 and 3\n"
        "# sound on the left, 1 and 2 on the right. A pattern is named as in patterns.txt; a number names\n"
        "# a slot that the module does not fill (it plays as 32 empty rows).\n#\n";
    out += "# step |";
    // Ten more characters than the pattern column cover the "   tr   st" of the second heading
    // line.
    for (int k = 0; k < kSequenceVoices; ++k) AppendWord(out, Pad("voice " + std::to_string(k), width + 10) + "|");
    out += " speed\n#      |";
    for (int k = 0; k < kSequenceVoices; ++k) AppendWord(out, Pad("pattern", width) + "   tr   st |");
    out += "\n";
    for (size_t s = 0; s < sequence_.size(); ++s) {
      const auto& e = sequence_[s];
      std::string line = PadLeft(std::to_string(s), 4) + "   |";
      for (size_t k = 0; k < size_t{kSequenceVoices}; ++k) {
        AppendWord(line, Pad(PatternRef(e[kSequenceVoiceBytes * k]), width));
        // Transposes are signed: a byte FE prints as -2.
        line += PadLeft(std::to_string(static_cast<int8_t>(e[kSequenceVoiceBytes * k + 1])), 5);
        line += PadLeft(std::to_string(static_cast<int8_t>(e[kSequenceVoiceBytes * k + 2])), 5);
        line += " |";
      }
      line += PadLeft(std::to_string(e[kSequenceSpeedByte]), 5) + "\n";
      out += line;
    }
    return out;
  }

  // Out-of-range numbers are written as numbers, which the text form reads as unfilled slots.
  std::string PatternRef(uint8_t p) const { return p < patternNames_.size() ? patternNames_[p] : std::to_string(p); }

  std::string PatternsText() const {
    std::string out =
        "# The patterns: 32 rows each, 2 bytes a row (note, info).\n#\n"
        "#   ROW  NOTE  INFO  [EFFECT]\n#\n"
        "# NOTE: C-3, F#4 ...; '---' no note; '===' ends the pattern early (the rows after it are not played;\n"
        "#   their bytes, where not 0, follow on 'after-end' lines). Octaves name the pitch a 32-byte\n"
        "#   wavetable sounds at (A-4 = 440 Hz); octave 1 uses the period table's octave below, C-2 is note 72.\n"
        "#   '$HH' is a note byte that has no name (bit 7 set, or a note beyond the named ones).\n"
        "#   The sequence's transpose is added to every note.\n"
        "# INFO: the instrument (volume macro) in hex, 00..3F, before the sequence's sound transpose; '..'\n"
        "#   none; '$HH' the whole info byte where its bits 6 and 7 say more than an effect below can.\n"
        "# EFFECT: P+n slides the pitch up (the period falls by n every other tick), P-n slides it down; the\n"
        "#   row after it carries the speed and stays empty. P0, on a row without a note, ends the slide.\n"
        "#   With '$HH' and bit 7 set, the next row's info byte is the slide's value as it stands.\n"
        "# Names: voiceK-NN (played by voice K; voicesKL-NN by several), empty-NN, unused-NN (in no step).\n";
    for (size_t p = 0; p < patterns_.size(); ++p) {
      std::string comment;
      if (patternSteps_[p].empty()) {
        comment = "unused: no step plays it";
      } else {
        comment = "steps " + Ranges(patternSteps_[p]);
      }
      out += '\n';
      out += WithComment("pattern " + std::to_string(p) + " " + patternNames_[p], comment);
      out += PatternRows(patterns_[p]);
    }
    return out;
  }

  // Rows are written up to and including the end mark; the bytes after it, trailing zeros trimmed,
  // follow as 'after-end' lines so the rebuilt pattern keeps them. A mark on row 30 leaves bytes
  // 62 and 63; if both are 0 no line is written.
  static std::string PatternRows(const Fc14Table& t) {
    std::string out;
    const std::array<std::string, kPatternRows> rows = PatternRowTexts(t.data());
    for (size_t r = 0; r < kPatternRows; ++r) {
      const uint8_t note = t[kPatternRowBytes * r];
      out += "  " + PatternRowNumber(static_cast<uint32_t>(r)) + "  " + rows[r] + "\n";
      if (note == kPatternEndMark) {
        size_t end = kFc14TableBytes;
        const size_t afterMark = kPatternRowBytes * (r + 1);
        while (end > afterMark && t[end - 1] == 0) --end;
        for (size_t at = afterMark; at < end; at += kLooseBytesPerLine) {
          std::string line = "      after-end";
          for (size_t i = at; i < std::min(end, at + kLooseBytesPerLine); ++i) AppendWord(line, Hex2(t[i]));
          out += line + "\n";
        }
        break;
      }
    }
    return out;
  }

  std::string MacrosText() const {
    std::string out =
        "# The macros, as bytes in hex and commands by name (64 bytes each; bytes not written are 00).\n#\n"
        "# Frequency macro: one value per tick. A value below 80 is added to the note (0C = an octave up);\n"
        "# a value from 80 on is a fixed note (value - 80). Commands (operands in hex):\n"
        "#   loop p               E0: go on at byte p          end               E1: stop, the last value stays\n"
        "#   set-waveform w v     E2: restart on waveform w    change-waveform w v E4: take w when the part ends\n"
        "#   vibrato s d v        E3: vibrato speed, depth     goto-macro m      E7: go on in frequency macro m\n"
        "#   sustain n            E8: wait n ticks             voice-off a b v   E9: switch the voice off\n"
        "#   pitch-bend s t v     EA: bend speed (signed), time\n"
        "# (v: the value of that tick.) Waveform w: 00..09 are samples 0..9, 0A + k is wavetable k.\n#\n"
        "# Volume macro, the instrument: speed (ticks per step), frequency macro, vibrato speed, depth and\n"
        "# delay, then volumes 00..3F and commands: loop p (E0, p counts from the macro's first byte),\n"
        "# end (E1), sustain n (E8: hold for n ticks), volume-slide s t (EA: speed (signed), time).\n"
        "# A byte where a command would be read that is none is kept in hex with a comment.\n"
        "# Names: the waveform that the macro (or the instrument's frequency macro) starts; '-unused' where\n"
        "# no note of the song reaches it.\n\n"
        "# ---- Frequency macros ----\n";
    for (size_t f = 0; f < frequency_.size(); ++f) {
      out += "\n" + WithComment("frequency-macro " + std::to_string(f) + " " + FrequencyMacroName(f) + (usedFrequency_[f] ? "" : "-unused"),
                                usedFrequency_[f] ? "" : "no instrument that a note starts reaches it");
      out += FrequencyMacroLines(frequency_[f]);
    }
    out += "\n# ---- Volume macros (instruments) ----\n";
    for (size_t v = 0; v < volume_.size(); ++v) {
      const Fc14Table& t = volume_[v];
      // The instrument's frequency macro is byte 1, clamped to the last macro as during playback
      // use in FindUses; with no frequency macros kSilentMacroSlot marks the instrument silent.
      const size_t f = frequency_.empty() ? kSilentMacroSlot : std::min<size_t>(t[1], frequency_.size() - 1);
      const std::string name = f == kSilentMacroSlot ? "silent" : FrequencyMacroName(f);
      out += "\n" + WithComment("volume-macro " + std::to_string(v) + " " + name + (usedVolume_[v] ? "" : "-unused"),
                                usedVolume_[v] ? "" : "no note of the song starts it");
      std::string head = "  ";
      // The header bytes in hex, one space between them and none after the last.
      for (size_t i = 0; i < kVolumeMacroHeaderBytes; ++i) head += Hex2(t[i]) + (i + 1 < kVolumeMacroHeaderBytes ? " " : "");
      out += WithComment(head, "speed " + std::to_string(t[0]) + ", frequency macro " + std::to_string(t[1]) + ", vibrato speed " +
                                   std::to_string(t[2]) + " depth " + std::to_string(t[3]) + " delay " + std::to_string(t[4]));
      out += VolumeLines(t);
    }
    return out;
  }

  // Relies on WalkMacro: a command step's operands always lie inside the table.
  static std::string Operands(const Fc14Table& t, const MacroStep& step) {
    std::string text(step.command->name);
    for (int k = 1; k <= step.command->operands; ++k) AppendWord(text, Hex2(t[step.at + static_cast<size_t>(k)]));
    return text;
  }

  // a and b read as 0 past the table's end, so a command near byte 63 can still be described.
  static std::string FrequencyComment(const Fc14Table& t, const MacroStep& step) {
    const uint8_t a = step.at + 1 < kFc14TableBytes ? t[step.at + 1] : 0;
    const uint8_t b = step.at + 2 < kFc14TableBytes ? t[step.at + 2] : 0;
    switch (step.command->byte) {
      case kFreqLoop: return "loop to byte " + Hex2(a & kMacroTargetBits);
      case kFreqEnd: return "end";
      case kFreqSetWaveform: return "restart on " + WaveformName(a);
      case kFreqNewVibrato: return "vibrato speed " + std::to_string(a) + ", depth " + std::to_string(b);
      case kFreqChangeWaveform: return WaveformName(a) + " when the part being played ends";
      case kFreqGoToMacro: return "on in frequency macro " + std::to_string(a);
      case kFreqSustain: return "wait " + std::to_string(a) + " tick(s)";
      case kFreqVoiceOff: return "voice off";
      // The bend speed is signed (FE is -2), the time unsigned.
      case kFreqPitchBend: return "pitch bend " + std::to_string(static_cast<int8_t>(a)) + " for " + std::to_string(b) + " step(s)";
      default: return "";
    }
  }

  // Only bytes below UsedBytes are written, since the rest rebuild as 0. Values gather 16 to a
  // line; each command gets a line of its own with its comment, and where a value follows it, that
  // value is appended and its step skipped.
  static std::string FrequencyMacroLines(const Fc14Table& t) {
    const size_t used = UsedBytes(t);
    const std::vector<MacroStep> steps = WalkMacro(t, 0, kFrequencyCommands);
    std::string out;
    std::string values;   // a run of plain values on one line
    size_t count = 0;
    const auto flush = [&] {
      if (count != 0) out += "  " + values + "\n";
      values.clear();
      count = 0;
    };
    for (size_t i = 0; i < steps.size() && steps[i].at < used; ++i) {
      const MacroStep& step = steps[i];
      if (step.command != nullptr) {
        flush();
        std::string line = "  " + Operands(t, step);
        if (step.command->valueFollows && i + 1 < steps.size()) {
          AppendWord(line, Hex2(t[steps[i + 1].at]));
          ++i;
        }
        out += WithComment(line, FrequencyComment(t, step));
      } else if (t[step.at] >= kFirstMacroCommand) {
        flush();
        const std::string why = FindMacroCommand(kFrequencyCommands, t[step.at]) != nullptr
                                    ? "its operands would pass the macro's end: a value"
                                    : "no command: a value (fixed note " + std::to_string(t[step.at] & kNoteBits) + ")";
        out += WithComment("  " + Hex2(t[step.at]), Hex2(t[step.at]) + ": " + why);
      } else {
        values += (count == 0 ? "" : " ") + Hex2(t[step.at]);
        if (++count == kValuesPerLine) flush();
      }
    }
    flush();
    return out;
  }

  // Walks from the first byte after the instrument header; otherwise laid out as
  // FrequencyMacroLines, but no volume command has a value behind it.
  static std::string VolumeLines(const Fc14Table& t) {
    const size_t used = UsedBytes(t);
    std::string out;
    std::string values;
    size_t count = 0;
    const auto flush = [&] {
      if (count != 0) out += "  " + values + "\n";
      values.clear();
      count = 0;
    };
    for (const MacroStep& step : WalkMacro(t, kVolumeMacroHeaderBytes, kVolumeCommands)) {
      if (step.at >= used) break;
      const uint8_t b = t[step.at];
      if (step.command != nullptr) {
        flush();
        // For end, which has no operands, a is the command byte itself and goes unused.
        const uint8_t a = t[step.at + (step.command->operands > 0 ? 1 : 0)];
        std::string comment;
        switch (step.command->byte) {
          case kVolLoop: comment = "loop to byte " + Hex2(a & kMacroTargetBits) + " of the macro"; break;
          case kVolEnd: comment = "end"; break;
          case kVolSustain: comment = "hold for " + std::to_string(a) + " tick(s)"; break;
          // Volume-slide is the only command left in kVolumeCommands; its two operands lie inside
          // the table by WalkMacro's rule.
          default:
            comment = "slide " + std::to_string(static_cast<int8_t>(a)) + " for " + std::to_string(t[step.at + 2]) + " step(s)";
            break;
        }
        out += WithComment("  " + Operands(t, step), comment);
      } else if (b > 0x3F) {
        flush();
        const std::string why = FindMacroCommand(kVolumeCommands, b) != nullptr ? "its operands would pass the macro's end; "
                                                                                 : "no command: ";
        out += WithComment("  " + Hex2(b), Hex2(b) + ": " + why + "a volume, plays as 63");
      } else {
        values += (count == 0 ? "" : " ") + Hex2(b);
        if (++count == kValuesPerLine) flush();
      }
    }
    flush();
    return out;
  }

  // Entries beyond the vector get the empty list; "unused:" marks a waveform named only by macros
  // that no note reaches.
  std::string Users(int entry) const {
    static const std::vector<int> kNone;
    const std::vector<int>& users = static_cast<size_t>(entry) < waveformUsers_.size() ? waveformUsers_[static_cast<size_t>(entry)] : kNone;
    if (users.empty()) return "no frequency macro names it";
    return std::string(usedWaveforms_.count(entry) ? "" : "unused: ") + "frequency macro" + (users.size() > 1 ? "s " : " ") + Ranges(users);
  }

  // Writes a line for each sample whose definition is not all zero and each wavetable of non-zero
  // length, adds a WAV file per waveform with bytes, then the placements and loose bytes that a
  // plain layout would not reproduce.
  std::string LayoutText(std::vector<SourceFile>& files) const {
    std::string out =
        "# The sample memory and the layout of the module image.\n#\n"
        "#   sample N  LENGTH  REPEAT-START  REPEAT-LENGTH  [FILE]  [tail HH HH]\n"
        "#   wavetable N  WORDS  [FILE]\n"
        "# Lengths and repeat lengths in words, repeat starts in bytes; a repeat length of 1 plays a sample once.\n"
        "# Sample N is entry N of the sample table and wavetable N is entry 10 + N: that is the number a\n"
        "# frequency macro's set-waveform / change-waveform names. FILE holds the bytes: 8-bit mono WAV\n"
        "# (unsigned, each byte + 128) or .raw signed bytes. 'tail' gives the 2 bytes behind a sample where\n"
        "# they are not 0. A wavetable length above 128 counts as 128 words.\n"
        "#\n"
        "# What the tables cannot say (only where the module differs from a plain layout):\n"
        "#   table NAME [offset X] [extra N]   where a table lies (else right after the one before it) and by\n"
        "#                                     how many bytes its header length exceeds its whole entries\n"
        "#   wavetable-offset X                the header's wavetable offset (else right behind the samples)\n"
        "#   bytes X HH ...  /  fill X COUNT HH  bytes of the image that no table holds\n\n";
    uint32_t sampleRoom = 0;
    for (size_t i = 0; i < kSampleCount; ++i) {
      const SampleDefinition& s = samples_[i];
      const uint32_t room = SampleRoom(s.length);
      // Every sample's room counts, skipped ones too, since the wavetables start behind all of
      // them.
      sampleRoom += room;
      if (s.length == 0 && s.repeatStart == 0 && s.repeatLength == 0) continue;
      std::string line = "sample " + std::to_string(i) + "  " + std::to_string(s.length) + "  " + std::to_string(s.repeatStart) + "  " +
                         std::to_string(s.repeatLength);
      std::string comment = room == 0 ? "shorter than 2 words: no bytes" : Users(static_cast<int>(i));
      if (room != 0) {
        const bool used = usedWaveforms_.count(static_cast<int>(i)) != 0;
        const std::string name = "samples/sample-" + std::to_string(i) + (used ? "" : "-unused") + ".wav";
        // The last kSampleTailBytes of a sample's room are its tail: not in the WAV file, written
        // on the line only when not both 0.
        const uint8_t* at = m_ + sampleOffset_ + sampleStart_[i];
        const uint8_t* tail = at + room - kSampleTailBytes;
        files.push_back({name, EncodeWaveformWav(std::vector<int8_t>(at, tail))});
        line += "  " + name;
        static_assert(kSampleTailBytes == 2, "a tail line names two bytes");
        if (tail[0] != 0 || tail[1] != 0) line += "  tail " + Hex2(tail[0]) + " " + Hex2(tail[1]);
      }
      out += WithComment(line, comment);
    }
    for (size_t i = 0; i < kWavetableCount; ++i) {
      const uint8_t words = wavetableLengths_[i];
      if (words == 0) continue;
      const uint32_t room = WavetableRoom(words);
      std::string line = "wavetable " + std::to_string(i) + "  " + std::to_string(words);
      // Wavetable i is waveform entry kSampleCount + i in the frequency macros.
      std::string comment = room == 0 ? "shorter than 2 words: no bytes" : Users(static_cast<int>(i) + kSampleCount);
      if (room != 0) {
        const bool used = usedWaveforms_.count(static_cast<int>(i) + kSampleCount) != 0;
        const uint8_t* at = m_ + sampleOffset_ + wavetableStart_[i];
        const std::vector<int8_t> bytes(at, at + room);
        const std::string shape = WaveformShape(bytes);
        std::string name = "samples/wavetable-";
        // Two-digit index, then the shape where WaveformShape gives one, then "-unused".
        name += (i < 10 ? "0" : "") + std::to_string(i);
        if (!shape.empty()) name += "-" + shape;
        if (!used) name += "-unused";
        name += ".wav";
        files.push_back({name, EncodeWaveformWav(bytes)});
        line += "  " + name;
      }
      out += WithComment(line, comment);
    }

    // Table placement: the builder puts each table right after the header length of the one before.
    std::string placement;
    // A table line is written only when the table does not lie right after the previous one's
    // header length, or when its length has bytes beyond whole entries. A pattern length of 200
    // holds three 64-byte tables and gives "extra 8".
    const auto place = [&placement](const char* name, uint64_t expected, uint32_t offset, uint32_t extra, bool canMove) {
      std::string line;
      if (canMove && offset != expected) line += " offset " + HexOffset(offset);
      if (extra != 0) line += " extra " + std::to_string(extra);
      if (!line.empty()) placement += std::string("table ") + name + line + "\n";
    };
    const uint64_t sequenceEnd = uint64_t{kSequenceStart} + sequenceLength_;
    // The sequence sits at a fixed place, so only its extra can differ.
    place("sequence", 0, 0, sequenceLength_ % kSequenceEntryBytes, false);
    place("patterns", sequenceEnd, patternOffset_, patternLength_ % kFc14TableBytes, true);
    place("frequency-macros", uint64_t{patternOffset_} + patternLength_, frequencyOffset_, frequencyLength_ % kFc14TableBytes, true);
    place("volume-macros", uint64_t{frequencyOffset_} + frequencyLength_, volumeOffset_, volumeLength_ % kFc14TableBytes, true);
    // The header has no length for the sample data, so it has no extra.
    place("sample-data", uint64_t{volumeOffset_} + volumeLength_, sampleOffset_, 0, true);
    // The plain wavetable offset lies right behind every sample's room, as the builder places it.
    if (wavetableOffset_ != uint64_t{sampleOffset_} + sampleRoom) placement += "wavetable-offset " + HexOffset(wavetableOffset_) + "\n";
    if (!placement.empty()) out += "\n# Where the tables lie\n" + placement;

    const std::string loose = LooseBytesText();
    if (!loose.empty()) out += "\n# Bytes that no table holds\n" + loose;
    return out;
  }

  // Every byte of the image outside the header and the tables that is not 0, and every byte after
  // the furthest table (the builder makes the image only as long as its parts).
  std::string LooseBytesText() const {
    // held marks the header and sequence, the whole entries of each table and the sample data; end
    // is the furthest held byte. Zeros before end are skipped because the builder fills with 0,
    // but every byte after end is written, zeros included, since the image is only as long as its
    // parts.
    std::vector<bool> held(size_, false);
    uint64_t end = 0;
    const auto hold = [&held, &end](uint64_t offset, uint64_t bytes) {
      if (bytes == 0) return;
      std::fill(held.begin() + static_cast<std::ptrdiff_t>(offset), held.begin() + static_cast<std::ptrdiff_t>(offset + bytes), true);
      end = std::max(end, offset + bytes);
    };
    // The header and the sequence form one span from byte 0.
    hold(0, kSequenceStart + sequence_.size() * kSequenceEntryBytes);
    hold(patternOffset_, patterns_.size() * kFc14TableBytes);
    hold(frequencyOffset_, frequency_.size() * kFc14TableBytes);
    hold(volumeOffset_, volume_.size() * kFc14TableBytes);
    // The sample data as PlaceSampleData laid it out.
    hold(sampleOffset_, sampleDataBytes_);
    std::string out;
    size_t i = 0;
    while (i < size_) {
      if (held[i] || (m_[i] == 0 && i < end)) {
        ++i;
        continue;
      }
      size_t same = i;
      while (same < size_ && !held[same] && m_[same] == m_[i]) ++same;
      if (same - i >= kShortestFill) {
        out += "fill " + HexOffset(i) + " " + std::to_string(same - i) + " " + Hex2(m_[i]) + "\n";
        i = same;
        continue;
      }
      // A line of loose bytes, up to the next held byte, the line's width, or a long run of one value.
      std::string line = "bytes " + HexOffset(i);
      size_t n = 0;
      while (i < size_ && !held[i] && n < kLooseBytesPerLine) {
        size_t run = i;
        while (run < size_ && !held[run] && m_[run] == m_[i]) ++run;
        // The line ends before a fill-length run, or before 8 or more zeros below end, which the
        // outer loop then skips. The first byte never breaks here, since the outer loop already
        // handled those cases, so each pass makes progress.
        if (run - i >= kShortestFill || (m_[i] == 0 && i < end && run - i >= 8)) break;
        AppendWord(line, Hex2(m_[i]));
        ++i;
        ++n;
      }
      out += line + "\n";
    }
    return out;
  }

  // Where each sample and wavetable starts in the sample data, as the loader places them.
  void PlaceSampleData() {
    uint32_t r = 0;
    for (size_t i = 0; i < kSampleCount; ++i) {
      sampleStart_[i] = r;
      r += SampleRoom(samples_[i].length);
    }
    for (size_t i = 0; i < kWavetableCount; ++i) {
      wavetableStart_[i] = r;
      r += WavetableRoom(wavetableLengths_[i]);
    }
    sampleDataBytes_ = r;
  }

  const uint8_t* m_;
  size_t size_;
  uint32_t sequenceLength_ = 0, patternOffset_ = 0, patternLength_ = 0, frequencyOffset_ = 0, frequencyLength_ = 0;
  uint32_t volumeOffset_ = 0, volumeLength_ = 0, sampleOffset_ = 0, wavetableOffset_ = 0;
  std::vector<Fc14SequenceEntry> sequence_;
  std::vector<Fc14Table> patterns_, frequency_, volume_;
  std::array<SampleDefinition, kSampleCount> samples_{};
  std::array<uint8_t, kWavetableCount> wavetableLengths_{};
  std::array<uint32_t, kSampleCount> sampleStart_{};
  std::array<uint32_t, kWavetableCount> wavetableStart_{};
  uint32_t sampleDataBytes_ = 0;
  std::vector<std::vector<int>> patternSteps_;
  std::vector<std::set<int>> patternVoices_;
  std::vector<std::string> patternNames_;
  std::vector<bool> usedVolume_, usedFrequency_;
  std::set<int> usedWaveforms_;
  std::vector<std::vector<int>> waveformUsers_;   // by waveform entry: the frequency macros naming it, in order
};

}  // namespace

// Checks the image, reads it into texts and files, then builds them again in memory and compares
// byte by byte. An invalid module throws SongSourceError; a source that does not give the same
// bytes throws logic_error.
DecompiledSong DecompileModule(const uint8_t* image, size_t size) {
  const ModuleCheck check = CheckModule(image, size);
  if (!check.ok) throw SongSourceError(check.problem);
  Decompiler decompiler(image, size);
  DecompiledSong song = decompiler.Run();

  // The source must give the module back; anything else is a fault of the decompiler.
  std::map<std::string, const std::vector<uint8_t>*> files;
  // The map holds pointers into song.files, which must not change while the reader is used.
  for (const SourceFile& f : song.files) files[f.name] = &f.bytes;
  const SourceFileReader reader = [&files](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    const auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    // The reader hands out a copy of the stored bytes.
    return *it->second;
  };
  std::vector<uint8_t> rebuilt;
  try {
    rebuilt = BuildModule(song.texts, reader);
  } catch (const SongSourceError& error) {
    // The module passed CheckModule, so a source that does not build is this code's fault, not the
    // input's.
    throw std::logic_error(std::string("the decompiled source does not build: ") + error.what());
  }
  if (rebuilt.size() != size || !std::equal(rebuilt.begin(), rebuilt.end(), image)) {
    // The first unequal byte; when one image is a prefix of the other, at stops at the shorter
    // length.
    size_t at = 0;
    while (at < std::min(rebuilt.size(), size) && rebuilt[at] == image[at]) ++at;
    throw std::logic_error("the decompiled source builds other bytes (first difference at " + HexOffset(at) + ")");
  }
  return song;
}

}  // namespace zelvo
