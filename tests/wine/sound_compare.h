// Compares the sound recorded from the intro with fcplay's rendering of the same song: both aligned on
// their first non-silent frame, a normalised cross-correlation over a span of frames, and, when that
// fails, the same after taking out what a sound server and a recorder short of time do to a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvo::wine {

// Sums for a normalised cross-correlation, with a count of equal samples.
struct Correlation {
  double cross = 0;
  double recEnergy = 0;
  double refEnergy = 0;
  size_t samples = 0;
  size_t equal = 0;
  int maxDifference = 0;

  void Add(int16_t rec, int16_t ref);
  // cross / sqrt(recEnergy * refEnergy); 0 when either side is silent.
  double Score() const;
  bool ByteExact() const { return samples > 0 && equal == samples; }
};

// What the comparison after the disturbances took out, and what it found.
struct Disturbances {
  Correlation correlation;   // empty when the recording ended before the span did
  int underruns = 0;         // zero runs of the sound server taken out
  size_t silentFrames = 0;
  int drops = 0;             // jumps ahead of the recorder
  size_t droppedFrames = 0;
};

struct SoundComparison {
  bool enoughSound = false;  // both have the span of frames (and a little more) from their first sound
  size_t recStart = 0;       // where the song starts in the recording: its first non-silent frame, or
                             // where the song's own first frames are found when something came before it
  Correlation plain;         // the recording against the reference at the best lag
  long lag = 0;              // frames, within +-32 of the alignment
  bool disturbancesChecked = false;   // the plain comparison failed, so the second one ran
  Disturbances apart;

  // The recording is the reference: the plain score, or else the one without disturbances, reaches threshold.
  bool Matches(double threshold) const;
};

// recording and reference: interleaved stereo 16-bit samples. frames: the span compared.
SoundComparison CompareSound(const std::vector<int16_t>& recording, const std::vector<int16_t>& reference,
                             size_t frames, double threshold);

}  // namespace zelvo::wine
