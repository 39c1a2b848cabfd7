// Parser of the song's text source. Every line is split into words; a word starting with '#' starts a
// comment and a lone '|' is only a column separator. Errors name the file, line and column and what
// was expected there, and stop the build.
#include "fc14text/song_text_reader.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "fc14text/macro_commands.h"

namespace zelvo {
namespace {

constexpr size_t kSequenceColumns = 2 + size_t{kSequenceVoices} * kSequenceVoiceBytes;   // step, the voices, speed
constexpr uint8_t kPortamentoSpeedBits = kPortamentoDown - 1;                   // a portamento value's speed

struct Word {
  std::string text;
  int column;   // 1-based
};

struct Line {
  int number;
  std::vector<Word> words;
};

// The characters that separate words (those of isspace in the "C" locale, whatever the program's).
constexpr const char* kBlanks = " \t\n\v\f\r";
constexpr const char* kBlanksInLine = " \t\v\f\r";

// The first character at or after `i` that is not a blank of a line (the end of the text: its size).
// The C library's searches run through the blanks and words in bulk; they stop at a zero byte, which
// is not a blank, and at the terminating one, which is the end.
size_t SkipBlanks(const std::string& text, size_t i) { return i + std::strspn(text.c_str() + i, kBlanksInLine); }

// The end of the word that starts at `i`: the next blank, or the end of the text. A zero byte inside
// the text is a character of the word.
size_t WordEnd(const std::string& text, size_t i) {
  while (true) {
    i += std::strcspn(text.c_str() + i, kBlanks);
    if (i >= text.size() || text[i] != '\0') return i;
    ++i;
  }
}

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  Line line{1, {}};
  size_t lineStart = 0;
  for (size_t i = SkipBlanks(text, 0); i < text.size(); i = SkipBlanks(text, i)) {
    if (text[i] == '\n' || text[i] == '#') {
      // The end of a line, or a comment (a '#' at the start of a word, so that notes such as "G#4"
      // stay notes) up to it.
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      const int next = line.number + 1;
      if (!line.words.empty()) lines.push_back(std::move(line));
      line = Line{next, {}};
      lineStart = ++i;
      continue;
    }
    const size_t end = WordEnd(text, i);
    if (end - i != 1 || text[i] != '|') {
      line.words.push_back(Word{text.substr(i, end - i), static_cast<int>(i - lineStart) + 1});
    }
    i = end;
  }
  if (!line.words.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string Where(std::string_view file, int line, int column) {
  return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

[[noreturn]] void Fail(std::string_view file, int line, int column, const std::string& message) {
  throw SongSourceError(Where(file, line, column) + ": " + message);
}

// The reader of one file: its name, and the line at hand.
struct Cursor {
  std::string_view file;
  const Line* line = nullptr;

  [[noreturn]] void Fail(const Word& at, const std::string& message) const {
    zelvo::Fail(file, line->number, at.column, message);
  }
  [[noreturn]] void FailAtEnd(const std::string& message) const {
    const Word& last = line->words.back();
    zelvo::Fail(file, line->number, last.column + static_cast<int>(last.text.size()), message);
  }
  std::string Here(const Word& at) const { return Where(file, line->number, at.column); }
};

// A whole decimal number with an optional sign, within [low, high].
long ParseNumber(const Cursor& at, const Word& word, long low, long high) {
  const std::string& text = word.text;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digits = i < text.size() && text.size() - i <= 12;
  for (size_t k = i; k < text.size(); ++k) digits = digits && std::isdigit(static_cast<unsigned char>(text[k]));
  if (!digits) at.Fail(word, "expected a number from " + std::to_string(low) + " to " + std::to_string(high) + ", found '" + text + "'");
  const long value = std::stol(text);
  if (value < low || value > high) {
    at.Fail(word, "expected a number from " + std::to_string(low) + " to " + std::to_string(high) + ", found '" + text + "'");
  }
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// An offset or count: decimal, or hex after "0x"; 0..4294967295.
uint32_t ParseOffset(const Cursor& at, const Word& word) {
  const std::string& text = word.text;
  uint64_t value = 0;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t first = hex ? 2 : 0;
  bool ok = text.size() > first && text.size() - first <= (hex ? 8u : 10u);
  for (size_t i = first; ok && i < text.size(); ++i) {
    const int digit = hex ? HexDigit(text[i]) : (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : -1);
    ok = digit >= 0;
    value = value * (hex ? 16u : 10u) + static_cast<uint64_t>(digit < 0 ? 0 : digit);
  }
  if (!ok || value > UINT32_MAX) at.Fail(word, "expected an offset (decimal, or hex after 0x) below 2^32, found '" + text + "'");
  return static_cast<uint32_t>(value);
}

bool IsHexByte(const std::string& text) {
  return text.size() == 2 && HexDigit(text[0]) >= 0 && HexDigit(text[1]) >= 0;
}

uint8_t ParseHexByte(const Cursor& at, const Word& word, const char* what = "a byte as two hex digits") {
  if (!IsHexByte(word.text)) at.Fail(word, std::string("expected ") + what + ", found '" + word.text + "'");
  return static_cast<uint8_t>(HexDigit(word.text[0]) * 16 + HexDigit(word.text[1]));
}

// "$HH": a byte written as it stands.
bool IsRawByte(const std::string& text) { return text.size() == 3 && text[0] == '$' && IsHexByte(text.substr(1)); }
uint8_t RawByte(const std::string& text) { return static_cast<uint8_t>(HexDigit(text[1]) * 16 + HexDigit(text[2])); }

// layout.txt: the samples and wavetables, then whatever the tables cannot say.
//   sample N LENGTH REPEAT-START REPEAT-LENGTH [FILE] [tail HH HH]
//   wavetable N WORDS [FILE]            wavetables A..B WORDS
//   table sequence extra N              table patterns|frequency-macros|volume-macros [offset X] [extra N]
//   table sample-data offset X          wavetable-offset X
//   bytes X HH HH ...                   fill X COUNT HH
void ParseLayout(const std::string& text, SongSource& song) {
  Cursor at{"layout.txt"};
  std::map<std::string, int> declared;   // "sample 3" -> line
  const auto declare = [&at, &declared](const Word& word, const std::string& what) {
    const auto [it, added] = declared.emplace(what, at.line->number);
    if (!added) at.Fail(word, what + " is declared twice (first on line " + std::to_string(it->second) + ")");
  };
  const auto lines = SplitLines(text);
  for (const Line& line : lines) {
    at.line = &line;
    const auto& w = line.words;
    const std::string& key = w[0].text;
    if (key == "sample") {
      if (w.size() < 5) at.FailAtEnd("expected 'sample N LENGTH REPEAT-START REPEAT-LENGTH [FILE] [tail HH HH]'");
      const auto index = static_cast<size_t>(ParseNumber(at, w[1], 0, kSampleCount - 1));
      declare(w[1], "sample " + w[1].text);
      SampleDefinition& sample = song.samples[index];
      sample.length = static_cast<uint16_t>(ParseNumber(at, w[2], 0, 65535));
      sample.repeatStart = static_cast<uint16_t>(ParseNumber(at, w[3], 0, 65535));
      sample.repeatLength = static_cast<uint16_t>(ParseNumber(at, w[4], 0, 65535));
      song.sampleOrigins[index] = WaveformOrigin{"", at.Here(w[0])};
      size_t next = 5;
      if (next < w.size() && w[next].text != "tail") {
        song.sampleOrigins[index] = WaveformOrigin{w[next].text, at.Here(w[next])};
        ++next;
      }
      if (next < w.size()) {
        if (w[next].text != "tail") at.Fail(w[next], "expected 'tail HH HH', found '" + w[next].text + "'");
        if (w.size() != next + 3) at.Fail(w[next], "expected 'tail' and the 2 bytes behind the sample, as hex");
        if (SampleRoom(sample.length) == 0) at.Fail(w[next], "a sample shorter than 2 words has no bytes behind it");
        song.layout.sampleTails[index] = {ParseHexByte(at, w[next + 1]), ParseHexByte(at, w[next + 2])};
      }
    } else if (key == "wavetable" || key == "wavetables") {
      if (w.size() < 3 || w.size() > 4) at.Fail(w[0], "expected 'wavetable N WORDS [FILE]' or 'wavetables FIRST..LAST WORDS'");
      long first = 0;
      long last = 0;
      const size_t dots = w[1].text.find("..");
      if (dots == std::string::npos) {
        first = last = ParseNumber(at, w[1], 0, kWavetableCount - 1);
      } else {
        first = ParseNumber(at, Word{w[1].text.substr(0, dots), w[1].column}, 0, kWavetableCount - 1);
        last = ParseNumber(at, Word{w[1].text.substr(dots + 2), w[1].column + static_cast<int>(dots) + 2}, first,
                           kWavetableCount - 1);
      }
      if (w.size() == 4 && first != last) at.Fail(w[3], "a file holds one wavetable: name them one by one");
      const auto words = static_cast<uint8_t>(ParseNumber(at, w[2], 0, 255));
      for (long i = first; i <= last; ++i) {
        declare(w[1], "wavetable " + std::to_string(i));
        song.wavetableLengths[static_cast<size_t>(i)] = words;
        song.wavetableOrigins[static_cast<size_t>(i)] =
            w.size() == 4 ? WaveformOrigin{w[3].text, at.Here(w[3])} : WaveformOrigin{"", at.Here(w[0])};
      }
    } else if (key == "table") {
      if (w.size() < 2) at.FailAtEnd("expected a table: sequence, patterns, frequency-macros, volume-macros or sample-data");
      const std::string& name = w[1].text;
      TablePlacement* placement = name == "sequence"           ? &song.layout.sequence
                                  : name == "patterns"         ? &song.layout.patterns
                                  : name == "frequency-macros" ? &song.layout.frequencyMacros
                                  : name == "volume-macros"    ? &song.layout.volumeMacros
                                  : name == "sample-data"      ? &song.layout.sampleData
                                                               : nullptr;
      if (placement == nullptr) {
        at.Fail(w[1], "expected a table: sequence, patterns, frequency-macros, volume-macros or sample-data, found '" + name + "'");
      }
      declare(w[1], "table " + name);
      placement->origin = at.Here(w[0]);
      if (w.size() % 2 != 0) at.FailAtEnd("expected a value after '" + w.back().text + "'");
      for (size_t i = 2; i < w.size(); i += 2) {
        if (w[i].text == "offset" && name != "sequence") {
          placement->offset = ParseOffset(at, w[i + 1]);
        } else if (w[i].text == "extra" && name != "sample-data") {
          // The header length beyond the whole entries: less than one entry.
          placement->extra = static_cast<uint32_t>(ParseNumber(at, w[i + 1], 0, name == "sequence" ? kSequenceEntryBytes - 1 : kFc14TableBytes - 1));
        } else {
          at.Fail(w[i], std::string("expected ") + (name == "sequence" ? "'extra'" : name == "sample-data" ? "'offset'" : "'offset' or 'extra'") +
                            ", found '" + w[i].text + "'");
        }
      }
    } else if (key == "wavetable-offset") {
      if (w.size() != 2) at.Fail(w[0], "expected 'wavetable-offset X'");
      declare(w[0], "wavetable-offset");
      song.layout.wavetableOffset = ParseOffset(at, w[1]);
    } else if (key == "bytes") {
      if (w.size() < 3) at.FailAtEnd("expected 'bytes OFFSET' and at least one byte as two hex digits");
      LooseBytes loose{ParseOffset(at, w[1]), {}, at.Here(w[0])};
      for (size_t i = 2; i < w.size(); ++i) loose.bytes.push_back(ParseHexByte(at, w[i]));
      song.layout.looseBytes.push_back(std::move(loose));
    } else if (key == "fill") {
      if (w.size() != 4) at.Fail(w[0], "expected 'fill OFFSET COUNT HH'");
      const uint32_t offset = ParseOffset(at, w[1]);
      const uint32_t count = ParseOffset(at, w[2]);
      if (count == 0 || count > kLargestModuleBytes) {
        at.Fail(w[2], "expected a count from 1 to " + std::to_string(kLargestModuleBytes) + ", found '" + w[2].text + "'");
      }
      const uint8_t value = ParseHexByte(at, w[3]);
      song.layout.looseBytes.push_back(LooseBytes{offset, std::vector<uint8_t>(count, value), at.Here(w[0])});
    } else {
      at.Fail(w[0], "expected 'sample', 'wavetable', 'wavetables', 'table', 'wavetable-offset', 'bytes' or 'fill', found '" + key + "'");
    }
  }
}

// macros.txt: "frequency-macro N [NAME]" or "volume-macro N [NAME]", then its bytes on the lines that
// follow: bytes as two hex digits, or commands by name with their operand bytes. Macros of each kind
// are numbered 0, 1, 2, ... in order; missing bytes are 0.
void ParseMacros(const std::string& text, SongSource& song) {
  Cursor at{"macros.txt"};
  std::vector<Fc14Table>* current = nullptr;
  std::span<const MacroCommand> commands;
  const char* kind = "";
  size_t used = 0;
  const auto lines = SplitLines(text);
  for (const Line& line : lines) {
    at.line = &line;
    const auto& w = line.words;
    if (w[0].text == "frequency-macro" || w[0].text == "volume-macro") {
      const bool frequency = w[0].text == "frequency-macro";
      auto& tables = frequency ? song.frequencyMacros : song.volumeMacros;
      if (w.size() < 2) at.FailAtEnd("expected the macro's number");
      const long number = ParseNumber(at, w[1], 0, kMostTableEntries - 1);
      if (static_cast<size_t>(number) != tables.size()) {
        at.Fail(w[1], w[0].text + " " + w[1].text + " out of order: expected number " + std::to_string(tables.size()));
      }
      if (w.size() > 3) at.Fail(w[3], "expected one word as the macro's name, found '" + w[3].text + "'");
      tables.push_back(Fc14Table{});
      current = &tables;
      commands = frequency ? std::span<const MacroCommand>(kFrequencyCommands) : std::span<const MacroCommand>(kVolumeCommands);
      kind = frequency ? "frequency-macro" : "volume-macro";
      used = 0;
      continue;
    }
    if (current == nullptr) at.Fail(w[0], "expected 'frequency-macro N' or 'volume-macro N' before the first bytes");
    const auto put = [&](const Word& word, uint8_t byte) {
      if (used == kFc14TableBytes) at.Fail(word, "a macro holds at most " + std::to_string(kMacroBytes) + " bytes");
      current->back()[used++] = byte;
    };
    for (size_t i = 0; i < w.size(); ++i) {
      if (IsHexByte(w[i].text)) {
        put(w[i], ParseHexByte(at, w[i]));
        continue;
      }
      const MacroCommand* command = FindMacroCommand(commands, w[i].text);
      if (command == nullptr) {
        const bool other = FindMacroCommand(kFrequencyCommands, w[i].text) != nullptr ||
                           FindMacroCommand(kVolumeCommands, w[i].text) != nullptr;
        at.Fail(w[i], other ? "'" + w[i].text + "' is no " + kind + " command"
                            : "expected a byte as two hex digits or a " + std::string(kind) + " command, found '" + w[i].text + "'");
      }
      put(w[i], command->byte);
      for (int k = 0; k < command->operands; ++k) {
        if (i + 1 >= w.size()) at.FailAtEnd("'" + w[i].text + "' takes " + std::to_string(command->operands) + " operand byte(s) as hex");
        ++i;
        put(w[i], ParseHexByte(at, w[i], "an operand byte as two hex digits"));
      }
    }
  }
}

// A note as name, accidental and octave ("A-4", "C#3"); the octave names the pitch that a 32-byte
// wavetable sounds at. Octaves 2..5 are note numbers 0..47; octave 1 uses the period table's octave
// below (note numbers 60..71); C-2 is written as 72, since note number 0 means no note. "$HH" is a
// note byte as it stands.
uint8_t ParseNote(const Cursor& at, const Word& word) {
  static constexpr std::string_view kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                  "F#", "G-", "G#", "A-", "A#", "B-"};
  const std::string& text = word.text;
  if (IsRawByte(text)) return RawByte(text);
  if (text.size() == 3 && text[2] >= '1' && text[2] <= '5') {
    for (int semitone = 0; semitone < 12; ++semitone) {
      if (text.compare(0, 2, kNames[semitone]) != 0) continue;
      const int octave = text[2] - '0';
      if (octave == 1) return static_cast<uint8_t>(60 + semitone);
      const int note = (octave - 2) * 12 + semitone;
      return static_cast<uint8_t>(note == 0 ? 72 : note);
    }
  }
  at.Fail(word, "expected a note from C-1 to B-5, '---', '===' or a note byte '$HH', found '" + text + "'");
}

// patterns.txt: "pattern N NAME", then rows "RR NOTE INFO [EFFECT]": RR the row number 0..31, NOTE a
// note, '---' (none), '===' (the pattern ends here) or '$HH'; INFO the instrument as two hex digits
// 00..3F, '..' (none) or the whole info byte '$HH'; EFFECT 'P+n' / 'P-n' (portamento: the period falls
// / rises by n, 1..31, every other tick; the row after it carries the value and must be empty) or
// 'P0' (on a row without a note: the portamento ends). After an end mark, 'after-end HH ...' gives
// the bytes of the rows that are not played.
void ParsePatterns(const std::string& text, SongSource& song) {
  Cursor at{"patterns.txt"};
  int row = kPatternRows;          // the next row expected in the current pattern
  bool ended = true;                // the current pattern is complete
  size_t afterEnd = 0;              // the next byte that an 'after-end' line fills
  int valueRowLine = 0;             // the line of a row that must stay empty for a portamento value
  int headingLine = 0;
  int headingColumn = 0;
  auto finish = [&](int lineNumber) {
    if (!song.patterns.empty() && !ended) {
      Fail(at.file, headingLine, headingColumn,
           "pattern '" + song.patternNames.back() + "' has " + std::to_string(row) +
               " rows; it needs " + std::to_string(kPatternRows) + " or an end mark '===' (noticed " +
               (lineNumber == 0 ? std::string("at the end of the file") : "on line " + std::to_string(lineNumber)) + ")");
    }
  };
  const auto lines = SplitLines(text);
  for (const Line& line : lines) {
    at.line = &line;
    const auto& w = line.words;
    if (w[0].text == "pattern") {
      if (valueRowLine != 0) Fail(at.file, valueRowLine, 1, "a portamento without the row that carries its value");
      finish(line.number);
      if (w.size() != 3) at.Fail(w[0], "expected 'pattern N NAME'");
      const long number = ParseNumber(at, w[1], 0, kMostTableEntries - 1);
      if (static_cast<size_t>(number) != song.patterns.size()) {
        at.Fail(w[1], "pattern " + w[1].text + " out of order: expected number " + std::to_string(song.patterns.size()));
      }
      for (const std::string& name : song.patternNames) {
        if (name == w[2].text) at.Fail(w[2], "a pattern named '" + name + "' already exists");
      }
      song.patterns.push_back(Fc14Table{});
      song.patternNames.push_back(w[2].text);
      row = 0;
      ended = false;
      headingLine = line.number;
      headingColumn = w[0].column;
      continue;
    }
    if (song.patterns.empty()) at.Fail(w[0], "expected 'pattern N NAME' before the first row");
    Fc14Table& pattern = song.patterns.back();
    if (w[0].text == "after-end") {
      if (!ended || row == kPatternRows) at.Fail(w[0], "'after-end' follows the end mark '===' of a pattern only");
      for (size_t i = 1; i < w.size(); ++i) {
        if (afterEnd == kFc14TableBytes) at.Fail(w[i], "the bytes after the end mark reach past the pattern's " + std::to_string(kPatternBytes) + " bytes");
        pattern[afterEnd++] = ParseHexByte(at, w[i]);
      }
      continue;
    }
    if (ended) at.Fail(w[0], "a row after the end of pattern '" + song.patternNames.back() + "'; expected 'pattern N NAME'");
    if (w.size() < 3) at.FailAtEnd("expected 'ROW NOTE INFO [EFFECT]'");
    if (w.size() > 4) at.Fail(w[4], "expected 'ROW NOTE INFO [EFFECT]', found '" + w[4].text + "' after the effect");
    const long number = ParseNumber(at, w[0], 0, kPatternRows - 1);
    if (number != row) at.Fail(w[0], "expected row " + std::to_string(row) + ", found row " + w[0].text);

    uint8_t note = 0;
    if (w[1].text == "===") {
      note = kPatternEndMark;
    } else if (w[1].text != "---") {
      note = ParseNote(at, w[1]);
    }
    uint8_t info = 0;
    if (IsRawByte(w[2].text)) {
      info = RawByte(w[2].text);
    } else if (w[2].text != "..") {
      info = ParseHexByte(at, w[2], "an instrument 00..3F, '..' or an info byte '$HH'");
      if (info > kInstrumentBits) at.Fail(w[2], "an instrument is 00..3F; write the whole info byte as '$" + w[2].text + "'");
    }
    if (valueRowLine != 0 && (note != 0 || info != 0 || w.size() == 4)) {
      at.Fail(note != 0 ? w[1] : w.size() == 4 && info == 0 ? w[3] : w[2],
              "this row carries the portamento value of line " + std::to_string(valueRowLine) +
                  "; expected '--- ..' without an effect");
    }
    const size_t atByte = kPatternRowBytes * static_cast<size_t>(row);
    if (valueRowLine == 0) pattern[atByte + 1] = info;   // else the value is already in place
    valueRowLine = 0;
    pattern[atByte] = note;
    if (w.size() == 4) {
      const Word& effect = w[3];
      if (IsRawByte(w[2].text)) at.Fail(effect, "a whole info byte '$HH' takes no effect");
      if (effect.text == "P0") {
        if (note != 0) at.Fail(effect, "'P0' ends a portamento on a row without a note only");
        pattern[atByte + 1] |= kPortamentoStop;
      } else if (effect.text.size() >= 3 && effect.text[0] == 'P' && (effect.text[1] == '+' || effect.text[1] == '-')) {
        const auto speed = static_cast<uint8_t>(ParseNumber(at, Word{effect.text.substr(2), effect.column + 2}, 1, kPortamentoSpeedBits));
        if (row == kPatternRows - 1) at.Fail(effect, "a portamento on the last row would read the next pattern; write the info byte as '$HH'");
        if (note == kPatternEndMark) at.Fail(effect, "a portamento on the end mark");
        pattern[atByte + 1] |= kPortamentoFlag;
        // Pitch up: the period falls by 1..31; pitch down: bit 5 set, the period rises by the low 5 bits.
        pattern[atByte + kPatternRowBytes + 1] = effect.text[1] == '+' ? speed : static_cast<uint8_t>(kPortamentoDown | speed);
        valueRowLine = line.number;
      } else {
        at.Fail(effect, "expected an effect 'P+n', 'P-n' or 'P0', found '" + effect.text + "'");
      }
    }
    ++row;
    if (note == kPatternEndMark || row == kPatternRows) ended = true;
    afterEnd = kPatternRowBytes * static_cast<size_t>(row);
  }
  if (valueRowLine != 0) Fail(at.file, valueRowLine, 1, "a portamento without the row that carries its value");
  finish(0);
}

// sequence.txt: "STEP  P T S  P T S  P T S  P T S  SPEED": per voice 0..3 a pattern (name or number),
// a transpose and a sound transpose (-128..127), then the speed (0 keeps the current one).
void ParseSequence(const std::string& text, SongSource& song) {
  Cursor at{"sequence.txt"};
  const auto lines = SplitLines(text);
  for (const Line& line : lines) {
    at.line = &line;
    const auto& w = line.words;
    if (w.size() != kSequenceColumns) {
      const std::string expected = "expected 'STEP' then pattern, transpose, sound transpose for " + std::to_string(kSequenceVoices) +
                                   " voices, then the speed";
      if (w.size() > kSequenceColumns) at.Fail(w[kSequenceColumns], expected + ", found '" + w[kSequenceColumns].text + "' after the speed");
      at.FailAtEnd(expected + " (" + std::to_string(w.size()) + " of " + std::to_string(kSequenceColumns) + " columns)");
    }
    const long step = ParseNumber(at, w[0], 0, kMostSequenceEntries - 1);
    if (static_cast<size_t>(step) != song.sequence.size()) {
      at.Fail(w[0], "expected step " + std::to_string(song.sequence.size()) + ", found " + w[0].text);
    }
    Fc14SequenceEntry entry{};
    for (size_t voice = 0; voice < size_t{kSequenceVoices}; ++voice) {
      const Word& name = w[1 + kSequenceVoiceBytes * voice];
      long pattern = -1;
      for (size_t i = 0; i < song.patternNames.size(); ++i) {
        if (song.patternNames[i] == name.text) pattern = static_cast<long>(i);
      }
      if (pattern < 0) {
        if (!std::isdigit(static_cast<unsigned char>(name.text[0]))) at.Fail(name, "no pattern named '" + name.text + "'");
        pattern = ParseNumber(at, name, 0, 255);
      }
      entry[kSequenceVoiceBytes * voice] = static_cast<uint8_t>(pattern);
      entry[kSequenceVoiceBytes * voice + 1] = static_cast<uint8_t>(ParseNumber(at, w[2 + kSequenceVoiceBytes * voice], -128, 127));
      entry[kSequenceVoiceBytes * voice + 2] = static_cast<uint8_t>(ParseNumber(at, w[3 + kSequenceVoiceBytes * voice], -128, 127));
    }
    entry[kSequenceSpeedByte] = static_cast<uint8_t>(ParseNumber(at, w[kSequenceColumns - 1], 0, 255));
    song.sequence.push_back(entry);
  }
  if (song.sequence.empty()) Fail(at.file, 1, 1, "the sequence needs at least one step");
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SongSourceError(path.string() + ": cannot be read");
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

void ParseSongTexts(const SongTexts& texts, SongSource& song) {
  ParseLayout(texts.layout, song);
  ParseMacros(texts.macros, song);
  ParsePatterns(texts.patterns, song);
  ParseSequence(texts.sequence, song);
}

SongTexts ReadSongTexts(const std::filesystem::path& folder) {
  return SongTexts{ReadFile(folder / "layout.txt"), ReadFile(folder / "macros.txt"),
                   ReadFile(folder / "patterns.txt"), ReadFile(folder / "sequence.txt")};
}

}  // namespace zelvo
