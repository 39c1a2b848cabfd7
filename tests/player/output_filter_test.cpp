// The output filters against the analog circuits they model: the integer coefficients follow from the
// component values, and the response to sine tones matches the analog formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "player/output_filter.h"

namespace zelvo {
namespace {

constexpr double kFs = 44100.0;
constexpr double kScale = 268435456.0;   // 2^28

int64_t Fixed(double x) { return std::llround(x * kScale); }

double RcK(double r, double c) { return 1.0 / (2.0 * kFs * r * c); }

TEST(OutputFilter, CoefficientsFollowFromTheComponents) {
  const double hp = RcK(1390, 22e-6);
  EXPECT_LE(std::llabs(kHighPass.b0 - Fixed(1 / (1 + hp))), 1);
  EXPECT_EQ(kHighPass.b1, -kHighPass.b0);
  EXPECT_LE(std::llabs(kHighPass.a1 - Fixed((1 - hp) / (1 + hp))), 1);
  const struct { const FirstOrderCoefficients& c; double r, cap; } lowPasses[] = {
      {kA500LowPass, 360, 0.1e-6}, {kA1200LowPass, 1360, 3.3e-9}};
  for (const auto& lp : lowPasses) {
    const double k = RcK(lp.r, lp.cap);
    EXPECT_LE(std::llabs(lp.c.b0 - Fixed(k / (1 + k))), 1) << lp.r;
    EXPECT_EQ(lp.c.b1, lp.c.b0);
    EXPECT_LE(std::llabs(lp.c.a1 - Fixed((1 - k) / (1 + k))), 1) << lp.r;
  }
  const double rc = std::sqrt(10e3 * 10e3 * 6800e-12 * 3900e-12);
  const double w0 = 1 / rc;
  const double q = rc / (3900e-12 * 20e3);
  const double kk = 2 * kFs;
  const double a0 = kk * kk + kk * w0 / q + w0 * w0;
  EXPECT_LE(std::llabs(kLedLowPass.b0 - Fixed(w0 * w0 / a0)), 1);
  EXPECT_EQ(kLedLowPass.b1, 2 * kLedLowPass.b0);
  EXPECT_EQ(kLedLowPass.b2, kLedLowPass.b0);
  EXPECT_LE(std::llabs(kLedLowPass.a1 - Fixed((2 * w0 * w0 - 2 * kk * kk) / a0)), 1);
  EXPECT_LE(std::llabs(kLedLowPass.a2 - Fixed((kk * kk - kk * w0 / q + w0 * w0) / a0)), 1);
}

// Gain in dB of the chain for a sine of `hz`: 1 s to settle, then the amplitude over 2 s (whole periods
// for every frequency that is a multiple of 0.5 Hz) by correlation with sine and cosine.
double MeasuredGainDb(OutputFilter machine, bool led, double hz) {
  OutputFilterChain chain;
  chain.machine = machine;
  chain.led = led;
  constexpr int kSettle = 44100;
  constexpr int kMeasure = 88200;
  constexpr double kAmplitude = 1 << 30;   // a loud mix sum
  std::vector<int64_t> samples(kSettle + kMeasure);
  const double w = 2 * std::numbers::pi * hz / kFs;
  for (size_t n = 0; n < samples.size(); ++n) {
    samples[n] = std::llround(kAmplitude * std::sin(w * static_cast<double>(n)));
  }
  for (size_t at = 0; at < samples.size(); at += 882) {
    FilterChainBlock(chain, 0, samples.data() + at, 882);
  }
  double re = 0;
  double im = 0;
  for (int n = kSettle; n < kSettle + kMeasure; ++n) {
    re += static_cast<double>(samples[static_cast<size_t>(n)]) * std::sin(w * n);
    im += static_cast<double>(samples[static_cast<size_t>(n)]) * std::cos(w * n);
  }
  const double amplitude = 2 * std::hypot(re, im) / kMeasure;
  return 20 * std::log10(amplitude / kAmplitude);
}

double Db(double x) { return 20 * std::log10(x); }
double RcLowPassDb(double f, double fc) { return Db(1 / std::sqrt(1 + (f / fc) * (f / fc))); }
double RcHighPassDb(double f, double fc) { return Db((f / fc) / std::sqrt(1 + (f / fc) * (f / fc))); }
double LedDb(double f) {
  const double f0 = 3090.53;
  const double q = 0.66023;
  const double r = f / f0;
  return Db(1 / std::sqrt((1 - r * r) * (1 - r * r) + (r / q) * (r / q)));
}

// The bilinear transform bends the frequency axis towards the Nyquist frequency: up to 1 kHz every
// response is within 0.1 dB of the analog circuit's, up to 4 kHz (10 kHz for the A1200) within 0.5 dB.
TEST(OutputFilter, ResponseFollowsTheAnalogCircuits) {
  constexpr double kHighPassHz = 5.2045;
  constexpr double kA500Hz = 4420.97;
  constexpr double kA1200Hz = 35462.3;
  const struct { OutputFilter machine; bool led; double hz; double analogDb; } cases[] = {
      {OutputFilter::kA500, false, 2, RcHighPassDb(2, kHighPassHz) + RcLowPassDb(2, kA500Hz)},
      {OutputFilter::kA500, false, 5, RcHighPassDb(5, kHighPassHz) + RcLowPassDb(5, kA500Hz)},
      {OutputFilter::kA500, false, 100, RcHighPassDb(100, kHighPassHz) + RcLowPassDb(100, kA500Hz)},
      {OutputFilter::kA500, false, 1000, RcHighPassDb(1000, kHighPassHz) + RcLowPassDb(1000, kA500Hz)},
      {OutputFilter::kA500, false, 4420, RcHighPassDb(4420, kHighPassHz) + RcLowPassDb(4420, kA500Hz)},
      {OutputFilter::kA1200, false, 20, RcHighPassDb(20, kHighPassHz) + RcLowPassDb(20, kA1200Hz)},
      {OutputFilter::kA1200, false, 5000, RcHighPassDb(5000, kHighPassHz) + RcLowPassDb(5000, kA1200Hz)},
      {OutputFilter::kA1200, false, 10000, RcHighPassDb(10000, kHighPassHz) + RcLowPassDb(10000, kA1200Hz)},
      {OutputFilter::kNone, true, 500, LedDb(500)},
      {OutputFilter::kNone, true, 3090.5, LedDb(3090.5)},
      {OutputFilter::kNone, true, 4000, LedDb(4000)},
      {OutputFilter::kA500, true, 2000,
       RcHighPassDb(2000, kHighPassHz) + RcLowPassDb(2000, kA500Hz) + LedDb(2000)},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(MeasuredGainDb(c.machine, c.led, c.hz), c.analogDb, c.hz <= 1000 ? 0.1 : 0.5)
        << "filter " << static_cast<int>(c.machine) << " led " << c.led << " at " << c.hz << " Hz";
  }
}

TEST(OutputFilter, SilenceAfterSoundSettlesOnZero) {
  for (const OutputFilter machine : {OutputFilter::kA500, OutputFilter::kA1200}) {
    OutputFilterChain chain;
    chain.machine = machine;
    chain.led = true;
    std::vector<int64_t> block(882);
    for (size_t n = 0; n < block.size(); ++n) block[n] = (n / 50) % 2 ? -(int64_t{1} << 30) : (int64_t{1} << 30);
    FilterChainBlock(chain, 1, block.data(), 882);
    for (int t = 0; t < 500; ++t) {   // 10 s of silence
      std::fill(block.begin(), block.end(), 0);
      FilterChainBlock(chain, 1, block.data(), 882);
    }
    EXPECT_EQ(block.back(), 0);
    EXPECT_EQ(chain.channels[1].highPass.y1, 0);
  }
}

}  // namespace
}  // namespace zelvo
