// A CUE sheet for one rendered file: one track holding the whole render, an INDEX per sequence step at
// the nearest CD frame (75 per second, 588 sample frames at 44100 Hz).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvo::fcplay {

struct CueSheet {
  std::string fileName;                // the sound file, as the sheet names it (no folders)
  std::string fileType;                // WAVE, or BINARY for bare little-endian frames
  std::string title;
  std::string performer;               // empty: no PERFORMER line
  std::string comment;                 // a REM COMMENT line
  bool silenceFirst = false;           // the file begins with silence before the first step: INDEX 00 at 0
  std::vector<uint64_t> stepFrames;    // the first sample frame of each sequence step, in order
};

// The most INDEX lines a track may hold (INDEX 01 to INDEX 99).
constexpr size_t kMaxCueIndexes = 99;

// The sheet's text (CRLF-free lines); steps past the 99th INDEX are left out.
std::string CueSheetText(const CueSheet& sheet);

// "mm:ss:ff" of the CD frame nearest to a sample frame at 44100 Hz (halves round up).
std::string CueTime(uint64_t sampleFrame);

}  // namespace zelvo::fcplay
