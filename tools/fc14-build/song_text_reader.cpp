// Parser of the song's text source. Every line is split into words; a word starting with '#' starts a
// comment and a lone '|' is only a column separator. Errors name the file and line and stop the build.
#include "tools/fc14-build/song_text_reader.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace zelvo {
namespace {

constexpr uint8_t kPatternEnd = 0x49;     // note byte that ends a pattern early
constexpr uint8_t kPortamentoFlag = 0x80; // info bit 7: the next row's info byte is a portamento value
constexpr uint8_t kPortamentoStop = 0x40; // info bit 6 on a row without a note: the portamento ends

struct Line {
  int number;
  std::vector<std::string> words;
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // A comment starts with a '#' at the start of a word, so that notes such as "G#4" stay notes.
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
        raw.erase(i);
        break;
      }
    }
    std::istringstream words(raw);
    Line line{number, {}};
    std::string word;
    while (words >> word) {
      if (word != "|") line.words.push_back(word);
    }
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

[[noreturn]] void Fail(std::string_view file, int line, const std::string& message) {
  throw SongSourceError(std::string(file) + ":" + std::to_string(line) + ": " + message);
}

// A whole decimal number with an optional sign, within [low, high].
long ParseNumber(std::string_view file, int line, const std::string& word, long low, long high) {
  size_t used = 0;
  long value = 0;
  try {
    value = std::stol(word, &used, 10);
  } catch (const std::exception&) {
    Fail(file, line, "expected a number, found '" + word + "'");
  }
  if (used != word.size()) Fail(file, line, "expected a number, found '" + word + "'");
  if (value < low || value > high) {
    Fail(file, line, "'" + word + "' is outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

uint8_t ParseHexByte(std::string_view file, int line, const std::string& word) {
  if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0) {
    Fail(file, line, "expected a byte as two hex digits, found '" + word + "'");
  }
  return static_cast<uint8_t>(HexDigit(word[0]) * 16 + HexDigit(word[1]));
}

// layout.txt: "sample N LENGTH REPEAT-START REPEAT-LENGTH", "wavetable N WORDS", "wavetables A..B WORDS".
void ParseLayout(const std::string& text, SongSource& song) {
  constexpr std::string_view file = "layout.txt";
  for (const Line& line : SplitLines(text)) {
    const auto& w = line.words;
    if (w[0] == "sample" && w.size() == 5) {
      const auto index = static_cast<size_t>(ParseNumber(file, line.number, w[1], 0, kFc14SampleCount - 1));
      song.samples[index].length = static_cast<uint16_t>(ParseNumber(file, line.number, w[2], 0, 32767));
      song.samples[index].repeatStart = static_cast<uint16_t>(ParseNumber(file, line.number, w[3], 0, 65535));
      song.samples[index].repeatLength = static_cast<uint16_t>(ParseNumber(file, line.number, w[4], 0, 65535));
    } else if ((w[0] == "wavetable" || w[0] == "wavetables") && w.size() == 3) {
      long first = 0;
      long last = 0;
      const size_t dots = w[1].find("..");
      if (dots == std::string::npos) {
        first = last = ParseNumber(file, line.number, w[1], 0, kFc14WavetableCount - 1);
      } else {
        first = ParseNumber(file, line.number, w[1].substr(0, dots), 0, kFc14WavetableCount - 1);
        last = ParseNumber(file, line.number, w[1].substr(dots + 2), first, kFc14WavetableCount - 1);
      }
      const auto words = static_cast<uint8_t>(ParseNumber(file, line.number, w[2], 0, 255));
      for (long i = first; i <= last; ++i) song.wavetableLengths[static_cast<size_t>(i)] = words;
    } else {
      Fail(file, line.number, "expected 'sample N LENGTH REPEAT-START REPEAT-LENGTH' or 'wavetable(s) N WORDS'");
    }
  }
}

// macros.txt: "frequency-macro N NAME" or "volume-macro N NAME", then its bytes in hex on the lines
// that follow. Macros of each kind are numbered 0, 1, 2, ... in order; missing bytes are 0.
void ParseMacros(const std::string& text, SongSource& song) {
  constexpr std::string_view file = "macros.txt";
  std::vector<Fc14Table>* current = nullptr;
  size_t used = 0;
  for (const Line& line : SplitLines(text)) {
    const auto& w = line.words;
    if (w[0] == "frequency-macro" || w[0] == "volume-macro") {
      auto& tables = w[0] == "frequency-macro" ? song.frequencyMacros : song.volumeMacros;
      if (w.size() < 2) Fail(file, line.number, "a macro needs a number");
      const long number = ParseNumber(file, line.number, w[1], 0, 254);
      if (static_cast<size_t>(number) != tables.size()) {
        Fail(file, line.number, w[0] + " " + w[1] + " out of order: expected number " + std::to_string(tables.size()));
      }
      tables.push_back(Fc14Table{});
      current = &tables;
      used = 0;
      continue;
    }
    if (current == nullptr) Fail(file, line.number, "bytes before the first macro heading");
    for (const std::string& word : w) {
      if (used == kFc14TableBytes) Fail(file, line.number, "a macro holds at most 64 bytes");
      current->back()[used++] = ParseHexByte(file, line.number, word);
    }
  }
}

// A note as name, accidental and octave ("A-4", "C#3"); the octave names the pitch that a 32-byte
// wavetable sounds at. Octaves 2..5 are note numbers 0..47; octave 1 uses the period table's octave
// below (note numbers 60..71); C-2 is written as 72, since note number 0 means no note.
uint8_t ParseNote(std::string_view file, int line, const std::string& word) {
  static constexpr std::string_view kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                  "F#", "G-", "G#", "A-", "A#", "B-"};
  if (word.size() == 3 && word[2] >= '1' && word[2] <= '5') {
    for (int semitone = 0; semitone < 12; ++semitone) {
      if (word.compare(0, 2, kNames[semitone]) != 0) continue;
      const int octave = word[2] - '0';
      if (octave == 1) return static_cast<uint8_t>(60 + semitone);
      const int note = (octave - 2) * 12 + semitone;
      return static_cast<uint8_t>(note == 0 ? 72 : note);
    }
  }
  Fail(file, line, "expected a note from C-1 to B-5, '---' or '===', found '" + word + "'");
}

// patterns.txt: "pattern N NAME", then rows "RR NOTE INSTRUMENT [EFFECT]": RR the row number 0..31,
// NOTE a note, '---' (none) or '===' (the pattern ends here), INSTRUMENT two hex digits or '..',
// EFFECT 'P+n' / 'P-n' (portamento: the period falls / rises by n, 1..31, every other tick; the row
// after it carries the value and must be empty) or 'P0' (on a row without a note: the portamento ends).
void ParsePatterns(const std::string& text, SongSource& song) {
  constexpr std::string_view file = "patterns.txt";
  int row = kFc14RowCount;          // the next row expected in the current pattern
  bool ended = true;                // the current pattern is complete
  int valueRowLine = 0;             // the line of a row that must stay empty for a portamento value
  int headingLine = 0;
  auto finish = [&](int lineNumber) {
    if (!song.patterns.empty() && !ended) {
      Fail(file, headingLine, "pattern '" + song.patternNames.back() + "' has " + std::to_string(row) +
                                  " rows; it needs 32 or an end mark '===' (noticed on line " +
                                  std::to_string(lineNumber) + ")");
    }
  };
  for (const Line& line : SplitLines(text)) {
    const auto& w = line.words;
    if (w[0] == "pattern") {
      finish(line.number);
      if (w.size() != 3) Fail(file, line.number, "expected 'pattern N NAME'");
      const long number = ParseNumber(file, line.number, w[1], 0, 254);
      if (static_cast<size_t>(number) != song.patterns.size()) {
        Fail(file, line.number, "pattern " + w[1] + " out of order: expected number " + std::to_string(song.patterns.size()));
      }
      for (const std::string& name : song.patternNames) {
        if (name == w[2]) Fail(file, line.number, "a pattern named '" + name + "' already exists");
      }
      song.patterns.push_back(Fc14Table{});
      song.patternNames.push_back(w[2]);
      row = 0;
      ended = false;
      headingLine = line.number;
      continue;
    }
    if (song.patterns.empty()) Fail(file, line.number, "a row before the first 'pattern' heading");
    if (ended) Fail(file, line.number, "a row after the end of pattern '" + song.patternNames.back() + "'");
    if (w.size() < 3 || w.size() > 4) Fail(file, line.number, "expected 'ROW NOTE INSTRUMENT [EFFECT]'");
    const long number = ParseNumber(file, line.number, w[0], 0, kFc14RowCount - 1);
    if (number != row) Fail(file, line.number, "expected row " + std::to_string(row) + ", found row " + w[0]);

    uint8_t note = 0;
    if (w[1] == "===") {
      note = kPatternEnd;
    } else if (w[1] != "---") {
      note = ParseNote(file, line.number, w[1]);
    }
    uint8_t info = 0;
    if (w[2] != "..") {
      info = ParseHexByte(file, line.number, w[2]);
      if (info > 0x3F) Fail(file, line.number, "an instrument is 00..3F");
    }
    if (valueRowLine != 0 && (note != 0 || info != 0 || w.size() == 4)) {
      Fail(file, line.number, "this row carries the portamento value of line " + std::to_string(valueRowLine) +
                                  " and must be '--- ..' without an effect");
    }
    Fc14Table& pattern = song.patterns.back();
    const size_t at = 2 * static_cast<size_t>(row);
    if (valueRowLine == 0) pattern[at + 1] = info;   // else the value is already in place
    valueRowLine = 0;
    pattern[at] = note;
    if (w.size() == 4) {
      const std::string& effect = w[3];
      if (effect == "P0") {
        if (note != 0) Fail(file, line.number, "'P0' ends a portamento on a row without a note only");
        pattern[at + 1] |= kPortamentoStop;
      } else if (effect.size() >= 3 && effect[0] == 'P' && (effect[1] == '+' || effect[1] == '-')) {
        const auto speed = static_cast<uint8_t>(ParseNumber(file, line.number, effect.substr(2), 1, 31));
        if (row == kFc14RowCount - 1) Fail(file, line.number, "a portamento on the last row would read the next pattern");
        pattern[at + 1] |= kPortamentoFlag;
        // Pitch up: the period falls by 1..31; pitch down: bit 5 set, the period rises by the low 5 bits.
        pattern[at + 3] = effect[1] == '+' ? speed : static_cast<uint8_t>(0x20 | speed);
        valueRowLine = line.number;
      } else {
        Fail(file, line.number, "expected an effect 'P+n', 'P-n' or 'P0', found '" + effect + "'");
      }
    }
    ++row;
    if (note == kPatternEnd || row == kFc14RowCount) ended = true;
    if (note == kPatternEnd && valueRowLine != 0) Fail(file, line.number, "a portamento on the end mark");
  }
  if (valueRowLine != 0) Fail(file, valueRowLine, "a portamento without the row that carries its value");
  finish(0);
}

// sequence.txt: "STEP  P T S  P T S  P T S  P T S  SPEED": per voice 0..3 a pattern (name or number),
// a transpose and a sound transpose (-128..127), then the speed (0 keeps the current one).
void ParseSequence(const std::string& text, SongSource& song) {
  constexpr std::string_view file = "sequence.txt";
  for (const Line& line : SplitLines(text)) {
    const auto& w = line.words;
    if (w.size() != 14) Fail(file, line.number, "expected 'STEP' then pattern, transpose, sound transpose for 4 voices, then the speed");
    const long step = ParseNumber(file, line.number, w[0], 0, 255);
    if (static_cast<size_t>(step) != song.sequence.size()) {
      Fail(file, line.number, "expected step " + std::to_string(song.sequence.size()) + ", found " + w[0]);
    }
    Fc14SequenceEntry entry{};
    for (size_t voice = 0; voice < 4; ++voice) {
      const std::string& name = w[1 + 3 * voice];
      long pattern = -1;
      for (size_t i = 0; i < song.patternNames.size(); ++i) {
        if (song.patternNames[i] == name) pattern = static_cast<long>(i);
      }
      if (pattern < 0) {
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) {
          Fail(file, line.number, "no pattern named '" + name + "'");
        }
        pattern = ParseNumber(file, line.number, name, 0, 255);
      }
      entry[3 * voice] = static_cast<uint8_t>(pattern);
      entry[3 * voice + 1] = static_cast<uint8_t>(ParseNumber(file, line.number, w[2 + 3 * voice], -128, 127));
      entry[3 * voice + 2] = static_cast<uint8_t>(ParseNumber(file, line.number, w[3 + 3 * voice], -128, 127));
    }
    entry[12] = static_cast<uint8_t>(ParseNumber(file, line.number, w[13], 0, 255));
    song.sequence.push_back(entry);
  }
  if (song.sequence.empty()) Fail(file, 1, "the sequence needs at least one step");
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
