// A second loudness measurement for the tests, written from ITU-R BS.1770-4 on its own (not through
// libebur128): K-weighting as two biquads whose coefficients are recomputed for 44100 Hz from the
// standard's 48 kHz filters, 400 ms blocks with 75 % overlap, the absolute gate at -70 LUFS and the
// relative gate 10 LU below the absolutely gated loudness.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace zelvo::testing {

// The integrated loudness in LUFS of interleaved 16-bit stereo at `rate`; -HUGE_VAL when every block is
// gated away.
inline double IntegratedLoudness(const std::vector<int16_t>& samples, double rate = 44100) {
  const double pi = std::acos(-1.0);
  // Stage 1: the head's high shelf (+4 dB above about 1.7 kHz); stage 2: the RLB high-pass (about 38 Hz).
  struct Biquad {
    double b0, b1, b2, a1, a2;
  };
  Biquad shelf{};
  {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  }
  Biquad highPass{};
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  }
  const size_t frames = samples.size() / 2;
  std::vector<double> power(frames, 0.0);   // the sum over both channels of the weighted sample squared
  for (size_t channel = 0; channel < 2; ++channel) {
    double s1[2] = {0, 0}, s2[2] = {0, 0};   // direct form II state of each stage
    for (size_t i = 0; i < frames; ++i) {
      double x = samples[2 * i + channel] / 32768.0;
      for (int stage = 0; stage < 2; ++stage) {
        const Biquad& f = stage == 0 ? shelf : highPass;
        const double w = x - f.a1 * s1[stage] - f.a2 * s2[stage];
        x = f.b0 * w + f.b1 * s1[stage] + f.b2 * s2[stage];
        s2[stage] = s1[stage];
        s1[stage] = w;
      }
      power[i] += x * x;
    }
  }
  const size_t block = static_cast<size_t>(std::lround(0.4 * rate));
  const size_t hop = block / 4;
  std::vector<double> blocks;
  std::vector<double> prefix(frames + 1, 0.0);
  for (size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + power[i];
  for (size_t start = 0; start + block <= frames; start += hop) {
    blocks.push_back((prefix[start + block] - prefix[start]) / static_cast<double>(block));
  }
  auto loudness = [](double meanPower) { return -0.691 + 10.0 * std::log10(meanPower); };
  auto gatedMean = [&](double gate) {
    double sum = 0;
    size_t count = 0;
    for (const double z : blocks) {
      if (z > 0 && loudness(z) > gate) {
        sum += z;
        ++count;
      }
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0) return -HUGE_VAL;
  const double relative = gatedMean(std::max(-70.0, loudness(absolute) - 10.0));
  return loudness(relative);
}

}  // namespace zelvo::testing
