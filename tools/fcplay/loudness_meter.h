// Loudness of rendered frames after EBU R128 / ITU-R BS.1770 through libebur128: the integrated
// loudness, the sample peak and (when asked for) the true peak of 44100 Hz stereo frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelvo::fcplay {

struct Loudness {
  double integratedLufs;   // -HUGE_VAL for silence
  double samplePeak;       // the largest |sample| / 32768
  double truePeak;         // the same after 4x oversampling (only with truePeak asked for; else 0)
  bool silent() const;
};

class LoudnessMeter {
 public:
  explicit LoudnessMeter(bool truePeak = false);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // Adds stereo frames (left, right).
  void Add(const int16_t* frames, size_t count);
  // The figures of everything added so far.
  Loudness Result() const;

 private:
  void* state_;   // ebur128_state*
  bool truePeak_;
};

// The REPLAYGAIN_TRACK_GAIN text of a loudness ("-3.21 dB", to the reference of -18 LUFS) and the
// REPLAYGAIN_TRACK_PEAK text of its sample peak ("0.912345").
std::string ReplayGainText(const Loudness& loudness);
std::string ReplayPeakText(const Loudness& loudness);

}  // namespace zelvo::fcplay
