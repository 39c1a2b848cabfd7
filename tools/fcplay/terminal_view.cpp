// Formatting the status block of live playback: the compact block and the pattern view.
#include "tools/fcplay/terminal_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zelvo {

namespace {

constexpr uint64_t kFramesPerSecond = 44100;
// Two lines, so that each fits an 80-column terminal.
constexpr const char* kKeyHelp[] = {"space pause  left/right step  ,/. shift+left/right 5 s  up/down volume",
                                    "n/p module  1-4 mute  s stereo  f filter  l LED  v view  q quit"};
// The pattern view's fixed lines: three of the block, the step's heading, two of key help.
constexpr size_t kPatternViewFixedLines = 6;
constexpr size_t kCellWidth = 11;    // the widest row text: "C-3 01 P+31"
// The pattern part of a line: the marker, the row number, a space and a cell per voice.
constexpr size_t kPatternWidth = 3 + 4 * (1 + kCellWidth);
constexpr int kSmallestMeter = 4;

// Select Graphic Rendition sequences.
constexpr const char* kReverse = "\x1b[7m";
constexpr const char* kReverseOff = "\x1b[27m";
constexpr const char* kBold = "\x1b[1m";
constexpr const char* kDim = "\x1b[2m";
constexpr const char* kNormal = "\x1b[22m";       // neither bold nor dim
constexpr const char* kDefaultColour = "\x1b[39m";
constexpr const char* kNoteColour = "\x1b[36m";       // cyan
constexpr const char* kInstrumentColour = "\x1b[32m";   // green
constexpr const char* kInfoByteColour = "\x1b[33m";    // yellow: a whole info byte
constexpr const char* kEffectColour = "\x1b[35m";      // magenta
constexpr const char* kEmptyColour = "\x1b[90m";       // grey: no note, no instrument

std::string Format(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The visible columns of text: escape sequences take none, a UTF-8 character one.
size_t VisibleWidth(const std::string& text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x1b) {
      ++i;
      if (i < text.size() && text[i] == '[') {
        while (i + 1 < text.size() && !(text[i + 1] >= 0x40 && text[i + 1] <= 0x7e)) ++i;
        ++i;
      }
      continue;
    }
    if ((c & 0xC0) != 0x80) ++width;
  }
  return width;
}

// Appends text padded with spaces to `width` visible columns.
void AppendPadded(std::string& line, const std::string& text, size_t width) {
  line += text;
  const size_t shown = VisibleWidth(text);
  if (shown < width) line.append(width - shown, ' ');
}

// A row's text (note, instrument or info byte, effect) in the colours of its parts.
std::string ColouredCell(const std::string& cell, const ViewStyle& style) {
  if (!style.colour || cell.empty()) return cell;
  std::string out;
  size_t at = 0;
  for (int part = 0; at < cell.size(); ++part) {
    size_t end = cell.find(' ', at);
    if (end == std::string::npos) end = cell.size();
    const std::string token = cell.substr(at, end - at);
    const char* colour = kEffectColour;
    if (token == "---" || token == ".." || token == "===") {
      colour = kEmptyColour;
    } else if (part == 0) {
      colour = kNoteColour;
    } else if (part == 1) {
      colour = token[0] == '$' ? kInfoByteColour : kInstrumentColour;
    }
    if (!out.empty()) out += ' ';
    out += colour;
    out += token;
    out += kDefaultColour;
    at = end + 1;
  }
  return out;
}

// One voice's meter, note and instrument, as the compact block writes them; the note is named as the
// pattern rows and the text form name it.
std::string VoiceText(int v, const ViewVoice& voice, int meterWidth, const ViewStyle& style) {
  const std::string instrument = voice.note == 0 ? std::string("  ") : Format("%02X", voice.instrument);
  const std::string note = PatternNoteName(voice.note);
  return Format("  %d |", v + 1) + LevelMeter(voice.muted ? 0 : voice.level, meterWidth, style.utf8) + "| " + note +
         " " + instrument + (voice.muted ? "  muted" : "");
}

}  // namespace

ViewStyle ChooseViewStyle(bool noColorSet, const char* term, const char* codeset) {
  ViewStyle style;
  style.attributes = term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
  style.colour = style.attributes && !noColorSet;
  style.utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  return style;
}

std::string FormatTime(uint64_t frames) {
  const uint64_t tenths = frames * 10 / kFramesPerSecond;
  return Format("%llu:%02llu.%llu", static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60), static_cast<unsigned long long>(tenths % 10));
}

std::string LevelMeter(uint16_t level, int width, bool utf8) {
  const int steps = utf8 ? 8 : 1;   // a block character splits a column in eighths
  int filled = 0;
  if (level > 0) {
    const double db = 20.0 * std::log10(static_cast<double>(level) / 32767.0);
    filled = std::clamp(static_cast<int>(std::lround((db + 36.0) / 36.0 * width * steps)), 0, width * steps);
  }
  if (!utf8) return std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(width - filled), ' ');
  // U+2588 is the full block; U+2589..U+258F are seven eighths down to one eighth.
  static constexpr const char* kEighths[8] = {"", "\u258f", "\u258e", "\u258d", "\u258c", "\u258b", "\u258a", "\u2589"};
  std::string meter;
  for (int i = 0; i < filled / 8; ++i) meter += "\u2588";
  int used = filled / 8;
  if (filled % 8 != 0) {
    meter += kEighths[filled % 8];
    ++used;
  }
  meter.append(static_cast<size_t>(width - used), ' ');
  return meter;
}

std::vector<std::string> FormatView(const ViewFacts& facts, const ViewStyle& style) {
  std::vector<std::string> lines;
  lines.push_back(Format("fcplay  %s  [%u/%u]", facts.name.c_str(), facts.index + 1, facts.count));
  const std::string passes = facts.loops == 0 ? Format("pass %u, endless", facts.pass + 1)
                                              : Format("pass %u/%u", facts.pass + 1, facts.loops);
  lines.push_back(Format("step %3u/%u  row %2u  %s / %s  %s  volume %u%%%s", facts.step, facts.steps, facts.row,
                         FormatTime(facts.elapsedFrames).c_str(), FormatTime(facts.passFrames).c_str(),
                         passes.c_str(), facts.volumePercent, facts.paused ? "  paused" : ""));
  lines.push_back(Format("stereo %u%%  filter %s  LED %s", facts.stereoPercent, facts.filter.c_str(),
                         facts.led ? "on" : "off"));
  for (int v = 0; v < 4; ++v) lines.push_back(VoiceText(v, facts.voices[v], kMeterWidth, style));
  for (const char* help : kKeyHelp) lines.push_back(help);
  return lines;
}

size_t PatternViewRows(size_t rows) { return rows > kPatternViewFixedLines + 1 ? rows - 1 - kPatternViewFixedLines : 0; }

std::vector<std::string> FormatPatternView(const ViewFacts& facts, const PatternWindow& window, size_t columns,
                                           const ViewStyle& style) {
  std::vector<std::string> lines = FormatView(facts, style);
  lines.resize(3);   // the name, the place, the sound
  const auto on = [&style](const char* sequence) { return style.attributes ? sequence : ""; };

  // The step's parts above the voices' columns: pattern, transpose, sound transpose.
  std::string heading = std::string(on(kBold)) + "   ";
  for (const StepVoice& voice : window.heading.voices) {
    heading += ' ';
    AppendPadded(heading, Format("%02u %+d %+d", static_cast<unsigned>(voice.pattern), int{voice.transpose}, int{voice.soundTranspose}), kCellWidth);
  }
  heading += on(kNormal);
  heading += "  pattern, transposes";
  lines.push_back(heading);

  // The meters beside the rows: as wide as the terminal leaves room for, up to the block's.
  const size_t room = columns - 1 - kPatternWidth;
  const size_t besides = 5 + 15;   // "  1 |" and "| C-3 05  muted"
  const int meterWidth = room > besides ? std::clamp(static_cast<int>(room - besides), kSmallestMeter, kMeterWidth)
                                        : kSmallestMeter;
  for (size_t i = 0; i < window.rows.size(); ++i) {
    const ShownRow& row = window.rows[i];
    const bool current = i == window.current;
    std::string line;
    if (current) line += on(kReverse);
    line += current ? '>' : ' ';
    if (!row.inSong) {
      line.append(kPatternWidth - 1, ' ');
    } else {
      const bool otherStep = row.step != window.heading.step;
      if (otherStep) line += on(kDim);
      line += row.number;
      if (otherStep) line += on(kNormal);
      for (const std::string& cell : row.voices) {
        line += ' ';
        AppendPadded(line, ColouredCell(cell, style), kCellWidth);
      }
    }
    if (current) line += on(kReverseOff);
    if (i < 4) line += VoiceText(static_cast<int>(i), facts.voices[i], meterWidth, style);
    lines.push_back(line);
  }
  for (const char* help : kKeyHelp) lines.push_back(help);
  return lines;
}

std::string FormatStartLine(const ViewFacts& facts) {
  return Format("playing %u/%u: %s (%s)", facts.index + 1, facts.count, facts.name.c_str(),
                FormatTime(facts.passFrames).c_str());
}

std::string RedrawBlock(const std::vector<std::string>& lines, size_t previousLines, size_t columns) {
  const size_t width = columns > 1 ? columns - 1 : 1;
  std::string out;
  // The cursor rests at the start of the line below the block: go back up to its first line.
  if (previousLines > 0) out += Format("\x1b[%zuA", previousLines);
  for (const std::string& line : lines) {
    out += '\r';
    // Up to `width` visible columns; escape sequences pass whole.
    size_t shown = 0;
    size_t i = 0;
    bool escapes = false;
    while (i < line.size()) {
      const auto c = static_cast<unsigned char>(line[i]);
      size_t length = 1;
      if (c == 0x1b) {
        escapes = true;
        if (i + 1 < line.size() && line[i + 1] == '[') {
          length = 2;
          while (i + length < line.size() && !(line[i + length] >= 0x40 && line[i + length] <= 0x7e)) ++length;
          if (i + length < line.size()) ++length;
        }
      } else {
        if (shown == width) break;
        ++shown;
        while (i + length < line.size() && (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) ++length;
      }
      i += length;
    }
    out.append(line, 0, i);
    if (i < line.size() && escapes) out += "\x1b[m";
    out += "\x1b[K\n";
  }
  // A block shorter than the last one leaves nothing of it behind.
  if (previousLines > lines.size()) out += "\x1b[J";
  return out;
}

}  // namespace zelvo
