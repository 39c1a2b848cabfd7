// The sample and wavetables of the embedded song, synthesised in integer arithmetic only, so that the
// module comes out byte for byte the same on every machine.
//
// Sample 0 is the drum: a pitch-falling thump under a noise burst and a snare tone, written for
// playback at period 428 (8287 bytes per second). Wavetables 0..31 are a pulse-width sweep (the high
// part grows by one byte per table); 32..47 are the classic single-cycle shapes.
#include "assets/song/song_waveforms.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr int32_t kOne = 32768;   // 1.0 in the Q15 numbers used below

// Sine of a 16-bit phase (65536 = one turn) in Q15, from a 5th-order odd polynomial on the quarter
// wave (within 0.5 % of the true sine, which is plenty for 8-bit samples).
int32_t Sine(uint32_t phase) {
  phase &= 0xFFFF;
  const uint32_t quarter = phase >> 14;
  int64_t x = phase & 0x3FFF;                 // position in the quarter, 0..16383
  if (quarter & 1) x = 16384 - x;             // mirror the second and fourth quarters
  x *= 2;                                     // Q15: 0..32768 is 0..pi/2
  const int64_t x2 = (x * x) >> 15;
  // sin(pi/2 x) ~ x (1.5707963 - x^2 (0.6459641 - 0.0796926 x^2))
  const int64_t inner = 21167 - ((x2 * 2611) >> 15);
  const int64_t outer = 51472 - ((x2 * inner) >> 15);
  int64_t s = (x * outer) >> 15;
  if (s > kOne - 1) s = kOne - 1;
  return static_cast<int32_t>(quarter >= 2 ? -s : s);
}

// A repeatable noise source: 32-bit xorshift.
struct Noise {
  uint32_t state;
  int32_t Next() {   // -128..127
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<int32_t>(state >> 24) - 128;
  }
};

int8_t Clip8(int32_t v) { return static_cast<int8_t>(std::clamp(v, -128, 127)); }

// Exponential decay per sample: level = level * factor / 65536.
int32_t Decay(int32_t level, int32_t factor) {
  return static_cast<int32_t>((static_cast<int64_t>(level) * factor) >> 16);
}

std::vector<int8_t> Drum(size_t bytes) {
  // Rates are for 8287 bytes per second; a frequency f is a phase step of f * 65536 / 8287.
  constexpr int32_t kPhasePerHz = 65536 * 256 / 8287;         // phase step per Hz, x256
  std::vector<int8_t> out(bytes);
  Noise noise{0x2F6E2B1u};
  uint32_t thumpPhase = 0;
  uint32_t tonePhase = 0;
  int32_t sweepHz = 760 * 256;        // the thump's extra pitch above 110 Hz, x256, falling
  int32_t thump = kOne;               // thump level, Q15
  int32_t tone = kOne * 3 / 10;       // snare tone level (185 Hz)
  int32_t hiss = kOne * 9 / 16;       // noise level
  int32_t smooth = 0;                 // the noise through a gentle one-pole low-pass
  for (size_t i = 0; i < bytes; ++i) {
    const int32_t hz256 = 110 * 256 + sweepHz;
    thumpPhase += static_cast<uint32_t>((static_cast<int64_t>(hz256) * kPhasePerHz) >> 16);
    tonePhase += static_cast<uint32_t>((185 * kPhasePerHz) >> 8);
    smooth += (noise.Next() * 256 - smooth) / 2;
    int32_t s = (Sine(thumpPhase) * (thump >> 7)) >> 15;      // -256..256 range at full level
    s += (Sine(tonePhase) * (tone >> 7)) >> 15;
    s += ((smooth >> 8) * (hiss >> 7)) >> 7;
    // The first 24 bytes: a click that gives the hit its edge.
    if (i < 24) s += (i & 4) ? -60 : 60;
    out[i] = Clip8(s / 2);
    sweepHz = Decay(sweepHz, 64884);    // time constant ~100 bytes (12 ms)
    thump = Decay(thump, 65300);        // ~280 bytes (34 ms)
    tone = Decay(tone, 65372);          // ~400 bytes
    hiss = Decay(hiss, 65471);          // ~1000 bytes (120 ms)
  }
  // Fade the last 64 bytes to silence so the one-shot ends without a step.
  for (size_t i = 0; i < 64 && i < bytes; ++i) {
    const size_t at = bytes - 1 - i;
    out[at] = static_cast<int8_t>(out[at] * static_cast<int32_t>(i) / 64);
  }
  return out;
}

// A pulse: the first `high` bytes at +100, the rest at -100.
std::vector<int8_t> Pulse(size_t bytes, size_t high) {
  std::vector<int8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) out[i] = i < high ? int8_t{100} : int8_t{-100};
  return out;
}

// Shapes over one cycle: byte i of n has phase i * 65536 / n.
uint32_t PhaseOf(size_t i, size_t n) { return static_cast<uint32_t>(i * 65536 / n); }

std::vector<int8_t> Saw(size_t n) {   // falling ramp, +120 .. -120
  std::vector<int8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = Clip8(120 - static_cast<int32_t>(i * 240 / (n - 1)));
  return out;
}

std::vector<int8_t> Triangle(size_t n) {
  std::vector<int8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const int32_t p = static_cast<int32_t>(PhaseOf(i, n));   // 0..65535
    const int32_t up = p < 32768 ? p : 65536 - p;           // 0..32768..0
    out[i] = Clip8(up * 240 / 32768 - 120);
  }
  return out;
}

// A sum of harmonics: weights in percent of full scale for harmonics 1, 2, 3.
std::vector<int8_t> Harmonics(size_t n, int32_t h1, int32_t h2, int32_t h3) {
  std::vector<int8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = PhaseOf(i, n);
    const int32_t s = Sine(p) * h1 + Sine(2 * p) * h2 + Sine(3 * p) * h3;
    out[i] = Clip8(s / kOne * 120 / 100);
  }
  return out;
}

std::vector<int8_t> NoiseTable(size_t n, uint32_t seed) {
  std::vector<int8_t> out(n);
  Noise noise{seed};
  for (size_t i = 0; i < n; ++i) out[i] = Clip8(noise.Next() * 7 / 8);
  return out;
}

// Two square waves, 1 and 3 cycles per table, multiplied: a hollow, metallic buzz.
std::vector<int8_t> Metallic(size_t n) {
  std::vector<int8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const bool a = PhaseOf(i, n) < 32768;
    const bool b = (PhaseOf(i, n) * 3 & 0xFFFF) < 32768;
    out[i] = (a == b) ? int8_t{96} : int8_t{-96};
  }
  return out;
}

// A saw whose cycle rings with a decaying sine at 4 times its pitch: the "resonant" lead.
std::vector<int8_t> ResonantSaw(size_t n) {
  std::vector<int8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = PhaseOf(i, n);
    const int32_t saw = 60 - static_cast<int32_t>(i * 120 / (n - 1));
    const int32_t ring = (Sine(4 * p) * static_cast<int32_t>(n - i) / static_cast<int32_t>(n)) * 70 / kOne;
    out[i] = Clip8(saw + ring);
  }
  return out;
}

}  // namespace

std::vector<int8_t> SynthesiseSample(int index, size_t bytes) {
  if (index == 0) return Drum(bytes);
  return {};
}

std::vector<int8_t> SynthesiseWavetable(int index, size_t bytes) {
  if (index >= 0 && index < 32) {
    // The pulse-width sweep: table k is high for k + 1 of its 32 bytes (table 15 is the square);
    // table 31 stops at 31 so that no table is flat.
    return Pulse(bytes, static_cast<size_t>(std::min(index + 1, 31)));
  }
  switch (index) {
    case 32: return Saw(bytes);
    case 33: return Triangle(bytes);
    case 34: return Harmonics(bytes, 100, 0, 0);     // sine
    case 35: return Pulse(bytes, bytes / 2);          // square
    case 36: return Harmonics(bytes, 70, 35, 0);      // organ: fundamental and octave
    case 37: return Pulse(bytes, bytes / 4);          // 25 % pulse
    case 38: return Harmonics(bytes, 75, 0, 30);      // hollow: fundamental and fifth above the octave
    case 39: return NoiseTable(bytes, 0x1D872B41u);
    case 40: return Saw(bytes);                       // the bass saw, 32 bytes
    case 41: return NoiseTable(bytes, 0x5BD1E995u);   // hi-hat noise
    case 42: return Triangle(bytes);
    case 43: return Harmonics(bytes, 100, 0, 0);
    case 44: return NoiseTable(bytes, 0x9E3779B9u);
    case 45: return Metallic(bytes);
    case 46: return NoiseTable(bytes, 0x7F4A7C15u);   // snare tail noise, 32 bytes
    case 47: return ResonantSaw(bytes);
    default: return {};
  }
}

}  // namespace zelvo
