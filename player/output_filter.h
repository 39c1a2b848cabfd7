// The Amiga's analog output stage as fixed-point filters on the 44100 Hz mix: the RC high-pass that
// both machines have, the RC low-pass of the A500 or the A1200, and the "LED" Sallen-Key low-pass.
// Coefficients are integer constants and the arithmetic is integer only, so the same input gives the
// same output on every machine and compiler.
#pragma once

#include <cstdint>

namespace zelvo {

// The analog stage after Paula's converters, applied to the 44100 Hz mix.
enum class OutputFilter : uint8_t {
  kNone,    // the bare mix: the intro's bytes
  kA500,    // the A500's RC high-pass (about 5.2 Hz) and RC low-pass (about 4420 Hz)
  kA1200,   // the A1200's RC high-pass (about 5.2 Hz) and RC low-pass (about 34.5 kHz)
};

// Filter coefficients are signed fixed point with this many fraction bits.
constexpr int kFilterCoefficientBits = 28;

// The digital filters are the bilinear transform (s = 2 fs (1 - 1/z) / (1 + 1/z), fs = 44100, no
// prewarping) of each analog circuit, with k = 1 / (2 fs R C); coefficients rounded to 28 fraction bits.
struct FirstOrderCoefficients {
  int64_t b0;   // weight of x[n]
  int64_t b1;   // weight of x[n-1]
  int64_t a1;   // weight of y[n-1] (added)
};
struct SecondOrderCoefficients {
  int64_t b0, b1, b2;   // weights of x[n], x[n-1], x[n-2]
  int64_t a1, a2;       // weights of y[n-1], y[n-2] (subtracted)
};

// High-pass, 1390 ohm and 22 uF (5.20 Hz): b0 = 1 / (1 + k), b1 = -b0, a1 = (1 - k) / (1 + k).
constexpr FirstOrderCoefficients kHighPass = {268335968, -268335968, 268236479};
// A500 low-pass, 360 ohm and 0.1 uF (4421 Hz): b0 = b1 = k / (1 + k), a1 = (1 - k) / (1 + k).
constexpr FirstOrderCoefficients kA500LowPass = {64292838, 64292838, 139849781};
// A1200 low-pass, 1360 ohm and 3.3 nF (35462 Hz, above the Nyquist frequency: the bilinear transform
// maps it below 22050 Hz, where it takes off a little of the top octave).
constexpr FirstOrderCoefficients kA1200LowPass = {192310830, 192310830, -116186203};
// "LED" filter: unity-gain Sallen-Key low-pass with 10 kohm, 10 kohm, 6800 pF (feedback) and 3900 pF
// (to ground): w0 = 1 / sqrt(R1 R2 C1 C2) (3090.5 Hz), Q = sqrt(R1 R2 C1 C2) / (C2 (R1 + R2)) (0.660).
// H(s) = w0^2 / (s^2 + s w0 / Q + w0^2) through the bilinear transform, K = 2 fs,
// a0 = K^2 + K w0 / Q + w0^2: b0 = b2 = w0^2 / a0, b1 = 2 b0, a1 = (2 w0^2 - 2 K^2) / a0,
// a2 = (K^2 - K w0 / Q + w0^2) / a0.
constexpr SecondOrderCoefficients kLedLowPass = {9415437, 2 * 9415437, 9415437, -369660291, 138886582};

// The memory of one first-order stage on one channel.
struct FirstOrderState {
  int64_t x1 = 0;
  int64_t y1 = 0;
};
struct SecondOrderState {
  int64_t x1 = 0, x2 = 0;
  int64_t y1 = 0, y2 = 0;
};

// Drops the coefficient fraction bits, rounding towards zero: a filter fed with silence settles on
// exactly 0 instead of sticking at a small negative value, as rounding down would.
// Without a branch: a negative sum is raised by 2^28 - 1 first, which turns the floor into a ceiling.
inline int64_t DropCoefficientBits(int64_t sum) {
  constexpr int64_t kBelowOne = (int64_t{1} << kFilterCoefficientBits) - 1;
  return (sum + ((sum >> 63) & kBelowOne)) >> kFilterCoefficientBits;
}

// One sample through a first-order stage. Input and output share their scale; |x| below 2^33 keeps
// every product inside 64 bits. The weights of x[n] and x[n-1] are equal or opposite in every stage we
// have, so one product serves both.
inline int64_t FilterSample(const FirstOrderCoefficients& c, FirstOrderState& s, int64_t x) {
  const int64_t input = c.b1 == c.b0 ? x + s.x1 : x - s.x1;
  const int64_t y = DropCoefficientBits(c.b0 * input + c.a1 * s.y1);
  s.x1 = x;
  s.y1 = y;
  return y;
}

// One sample through a second-order low-pass stage (direct form I; b1 = 2 b0, b2 = b0).
inline int64_t FilterSample(const SecondOrderCoefficients& c, SecondOrderState& s, int64_t x) {
  const int64_t y = DropCoefficientBits(c.b0 * (x + 2 * s.x1 + s.x2) - c.a1 * s.y1 - c.a2 * s.y2);
  s.x2 = s.x1;
  s.x1 = x;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}

// The filter memory of one channel: every stage that an option can switch on.
struct ChannelFilterState {
  FirstOrderState highPass;
  FirstOrderState lowPass;
  SecondOrderState led;
};

// The chain as chosen: the machine's high-pass and low-pass, then the LED filter when it is on.
struct OutputFilterChain {
  OutputFilter machine = OutputFilter::kNone;
  bool led = false;
  ChannelFilterState channels[2];
};

// True when the chain changes the sound at all.
inline bool FilterChainActive(const OutputFilterChain& chain) {
  return chain.machine != OutputFilter::kNone || chain.led;
}

// Runs `count` samples of channel `channel` (0 left, 1 right) through the chain, in place.
void FilterChainBlock(OutputFilterChain& chain, int channel, int64_t* samples, int count);

// Runs `count` frames of both channels through the chain, in place: the same results as two calls of
// FilterChainBlock, faster (the stages of both channels overlap).
void FilterChainFrames(OutputFilterChain& chain, int64_t* left, int64_t* right, int count);

// Clears the memory of every stage (the state of a chain that has only heard silence).
void ResetFilterChain(OutputFilterChain& chain);

}  // namespace zelvo
