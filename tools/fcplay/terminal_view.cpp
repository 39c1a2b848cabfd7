// Formatting the status block of live playback.
#include "tools/fcplay/terminal_view.h"

#include <cmath>
#include <cstdio>

namespace zelvo {

namespace {

constexpr uint64_t kFramesPerSecond = 44100;
// Two lines, so that each fits an 80-column terminal.
constexpr const char* kKeyHelp[] = {"space pause  left/right step  ,/. shift+left/right 5 s  up/down volume",
                                    "n/p module  1-4 mute  s stereo  f filter  l LED  q quit"};

std::string Format(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

std::string NoteName(uint8_t note) {
  static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  if (note == 0) return "---";
  return Format("%s%u", kNames[note % 12], static_cast<unsigned>(note / 12));
}

std::string FormatTime(uint64_t frames) {
  const uint64_t tenths = frames * 10 / kFramesPerSecond;
  return Format("%llu:%02llu.%llu", static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60), static_cast<unsigned long long>(tenths % 10));
}

std::string LevelMeter(uint16_t level) {
  int bars = 0;
  if (level > 0) {
    const double db = 20.0 * std::log10(static_cast<double>(level) / 32767.0);
    bars = static_cast<int>(std::lround((db + 36.0) / 36.0 * kMeterWidth));
    if (bars < 0) bars = 0;
    if (bars > kMeterWidth) bars = kMeterWidth;
  }
  return std::string(static_cast<size_t>(bars), '#') + std::string(static_cast<size_t>(kMeterWidth - bars), ' ');
}

std::vector<std::string> FormatView(const ViewFacts& facts) {
  std::vector<std::string> lines;
  lines.push_back(Format("fcplay  %s  [%u/%u]", facts.name.c_str(), facts.index + 1, facts.count));
  const std::string passes = facts.loops == 0 ? Format("pass %u, endless", facts.pass + 1)
                                              : Format("pass %u/%u", facts.pass + 1, facts.loops);
  lines.push_back(Format("step %3u/%u  row %2u  %s / %s  %s  volume %u%%%s", facts.step, facts.steps, facts.row,
                         FormatTime(facts.elapsedFrames).c_str(), FormatTime(facts.passFrames).c_str(),
                         passes.c_str(), facts.volumePercent, facts.paused ? "  paused" : ""));
  lines.push_back(Format("stereo %u%%  filter %s  LED %s", facts.stereoPercent, facts.filter.c_str(),
                         facts.led ? "on" : "off"));
  for (int v = 0; v < 4; ++v) {
    const ViewVoice& voice = facts.voices[v];
    const std::string instrument = voice.note == 0 ? std::string("  ") : Format("%02X", voice.instrument);
    lines.push_back(Format("  %d |%s| %s %s%s", v + 1, LevelMeter(voice.muted ? 0 : voice.level).c_str(),
                           NoteName(voice.note).c_str(), instrument.c_str(), voice.muted ? "  muted" : ""));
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
    out.append(line, 0, width);
    out += "\x1b[K\n";
  }
  // A block shorter than the last one leaves nothing of it behind.
  if (previousLines > lines.size()) out += "\x1b[J";
  return out;
}

}  // namespace zelvo
