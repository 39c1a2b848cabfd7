// The text of a CUE sheet.
#include "tools/fcplay/cue_sheet.h"

#include <cstdio>

namespace zelvo::fcplay {

namespace {

// 44100 sample frames per second divided by 75 CD frames per second gives 588 sample frames in
// each CD frame.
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
  // Adding half a CD frame (294) before dividing rounds to the nearest CD frame: sample frame 293
  // gives 0, and 294 gives (294 + 294) / 588 = 1.
  const uint64_t cd = (sampleFrame + kSampleFramesPerCdFrame / 2) / kSampleFramesPerCdFrame;
  char text[32];
  // The minutes are not capped, so past 99 minutes they print three digits. For example, cd = 4575
  // gives 4575 / 4500 = 1 minute, 4575 / 75 % 60 = 1 second and 4575 % 75 = 0 frames, which is
  // "01:01:00".
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                static_cast<unsigned long long>(cd / (60 * kCdFramesPerSecond)),
                static_cast<unsigned long long>(cd / kCdFramesPerSecond % 60),
                static_cast<unsigned long long>(cd % kCdFramesPerSecond));
  return text;
}

std::string CueSheetText(const CueSheet& sheet) {
  std::string text;
  // Each text field goes through Quoted, so a double quote in the comment, performer or titles
  // cannot end its field early.
  if (!sheet.comment.empty()) text += "REM COMMENT " + Quoted(sheet.comment) + "\n";
  if (!sheet.performer.empty()) text += "PERFORMER " + Quoted(sheet.performer) + "\n";
  text += "TITLE " + Quoted(sheet.title) + "\n";
  text += "FILE " + Quoted(sheet.fileName) + " " + sheet.fileType + "\n";
  // The loop stops at kMaxCueTracks, so track numbers stay within the two digits that TRACK 01 to
  // TRACK 99 allow.
  for (size_t i = 0; i < sheet.tracks.size() && i < kMaxCueTracks; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n", i + 1);
    text += line;
    text += "    TITLE " + Quoted(sheet.tracks[i].title) + "\n";
    if (!sheet.performer.empty()) text += "    PERFORMER " + Quoted(sheet.performer) + "\n";
    // Only the first track gets an INDEX 00, and only when silence comes before it; it marks that
    // silence as the pregap starting at 00:00:00.
    if (i == 0 && sheet.silenceFirst) text += "    INDEX 00 00:00:00\n";
    text += "    INDEX 01 " + CueTime(sheet.tracks[i].startFrame) + "\n";
  }
  return text;
}

std::string StepTrackTitle(uint64_t step, const uint8_t (&patterns)[4]) {
  char text[64];
  // %02u pads pattern numbers below 10 to two digits; larger ones print in full, and the 64-byte
  // buffer holds the widest step and pattern values.
  std::snprintf(text, sizeof text, "Step %llu: patterns %02u %02u %02u %02u", static_cast<unsigned long long>(step),
                unsigned{patterns[0]}, unsigned{patterns[1]}, unsigned{patterns[2]}, unsigned{patterns[3]});
  return text;
}

}  // namespace zelvo::fcplay
