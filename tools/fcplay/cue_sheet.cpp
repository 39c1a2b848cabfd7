// The text of a CUE sheet.
#include "tools/fcplay/cue_sheet.h"

#include <cstdio>

namespace zelvo::fcplay {

namespace {

constexpr uint64_t kSampleFramesPerCdFrame = 588;
constexpr uint64_t kCdFramesPerSecond = 75;

// A quoted field: a double quote inside would end it, so it becomes a single one.
std::string Quoted(std::string text) {
  for (char& c : text) {
    if (c == '"') c = '\'';
  }
  return "\"" + text + "\"";
}

}  // namespace

std::string CueTime(uint64_t sampleFrame) {
  const uint64_t cd = (sampleFrame + kSampleFramesPerCdFrame / 2) / kSampleFramesPerCdFrame;
  char text[32];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                static_cast<unsigned long long>(cd / (60 * kCdFramesPerSecond)),
                static_cast<unsigned long long>(cd / kCdFramesPerSecond % 60),
                static_cast<unsigned long long>(cd % kCdFramesPerSecond));
  return text;
}

std::string CueSheetText(const CueSheet& sheet) {
  std::string text;
  if (!sheet.comment.empty()) text += "REM COMMENT " + Quoted(sheet.comment) + "\n";
  if (!sheet.performer.empty()) text += "PERFORMER " + Quoted(sheet.performer) + "\n";
  text += "TITLE " + Quoted(sheet.title) + "\n";
  text += "FILE " + Quoted(sheet.fileName) + " " + sheet.fileType + "\n";
  text += "  TRACK 01 AUDIO\n";
  text += "    TITLE " + Quoted(sheet.title) + "\n";
  if (!sheet.performer.empty()) text += "    PERFORMER " + Quoted(sheet.performer) + "\n";
  if (sheet.silenceFirst) text += "    INDEX 00 00:00:00\n";
  for (size_t i = 0; i < sheet.stepFrames.size() && i < kMaxCueIndexes; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "    INDEX %02zu %s\n", i + 1, CueTime(sheet.stepFrames[i]).c_str());
    text += line;
  }
  return text;
}

}  // namespace zelvo::fcplay
