// A CUE sheet for one rendered file: a track per sequence step, each starting (INDEX 01) at the nearest
// CD frame (75 per second, 588 sample frames at 44100 Hz), so that players list the steps as tracks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvo::fcplay {

struct CueTrack {
  uint64_t startFrame;                 // the step's first sample frame in the file
  std::string title;
};

struct CueSheet {
  std::string fileName;                // the sound file, as the sheet names it (no folders)
  std::string fileType;                // WAVE, or BINARY for bare little-endian frames
  std::string title;
  std::string performer;               // empty: no PERFORMER lines
  std::string comment;                 // a REM COMMENT line
  bool silenceFirst = false;           // the file begins with silence before the first track: its INDEX 00 at 0
  std::vector<CueTrack> tracks;        // in order
};

// The most tracks a sheet may hold (TRACK 01 to TRACK 99).
constexpr size_t kMaxCueTracks = 99;

// The sheet's text (CRLF-free lines); tracks past the 99th are left out.
std::string CueSheetText(const CueSheet& sheet);

// "mm:ss:ff" of the CD frame nearest to a sample frame at 44100 Hz (halves round up).
std::string CueTime(uint64_t sampleFrame);

// A step's track title: "Step 3: patterns 05 06 07 08" (the step counted through the passes, the
// patterns of voices 0 to 3 as the pattern view numbers them).
std::string StepTrackTitle(uint64_t step, const uint8_t (&patterns)[4]);

}  // namespace zelvo::fcplay
