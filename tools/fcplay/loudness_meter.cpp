// The loudness meter over libebur128, and the ReplayGain texts of its figures.
#include "tools/fcplay/loudness_meter.h"

#if ZELVO_FCPLAY_CODECS
#include <ebur128.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace zelvo::fcplay {

namespace {

// The reference level that ReplayGainText measures against: a module at -14.79 LUFS gives -18 -
// (-14.79) = "-3.21 dB".
constexpr double kReplayGainReferenceLufs = -18.0;

}  // namespace

// Result leaves -HUGE_VAL in integratedLufs when libebur128 has no gated loudness or fails, so any
// non-finite figure counts as silence.
bool Loudness::silent() const { return !std::isfinite(integratedLufs); }

// The meter is there only with libebur128; a build without it refuses the options that measure.
#if ZELVO_FCPLAY_CODECS
LoudnessMeter::LoudnessMeter(bool truePeak) : truePeak_(truePeak) {
  // Integrated loudness and sample peak are always measured; the true peak only when the
  // constructor was asked for it.
  const int mode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);
  // Two channels at 44100 Hz is the only format Add can feed; a failed init is reported as
  // std::bad_alloc.
  state_ = ebur128_init(2, 44100, mode);
  if (state_ == nullptr) throw std::bad_alloc();
}

LoudnessMeter::~LoudnessMeter() {
  auto* state = static_cast<ebur128_state*>(state_);
  // ebur128_destroy takes the address of a typed pointer and clears it, so a local copy of state_
  // is needed.
  ebur128_destroy(&state);
}

void LoudnessMeter::Add(const int16_t* frames, size_t count) {
  // count is in frames: frames holds 2 * count interleaved values, left then right.
  ebur128_add_frames_short(static_cast<ebur128_state*>(state_), frames, count);
}

Loudness LoudnessMeter::Result() const {
  auto* state = static_cast<ebur128_state*>(state_);
  // Both peaks start at 0 and keep the larger channel; a channel whose query fails adds nothing.
  Loudness result{-HUGE_VAL, 0, 0};
  if (ebur128_loudness_global(state, &result.integratedLufs) != EBUR128_SUCCESS) result.integratedLufs = -HUGE_VAL;
  for (unsigned channel = 0; channel < 2; ++channel) {
    double peak = 0;
    if (ebur128_sample_peak(state, channel, &peak) == EBUR128_SUCCESS) result.samplePeak = std::max(result.samplePeak, peak);
    if (truePeak_ && ebur128_true_peak(state, channel, &peak) == EBUR128_SUCCESS) {
      result.truePeak = std::max(result.truePeak, peak);
    }
  }
  return result;
}
#endif

std::string ReplayGainText(const Loudness& loudness) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f dB", kReplayGainReferenceLufs - loudness.integratedLufs);
  return text;
}

std::string ReplayPeakText(const Loudness& loudness) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", loudness.samplePeak);
  return text;
}

}  // namespace zelvo::fcplay
