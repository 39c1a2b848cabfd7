// A gain in decibels as a fixed-point factor, worked out the same way on every machine.
#pragma once

#include <cstdint>

namespace zelvo {

// The factor carries this many fraction bits: 1.0 (0 dB) is 2^24.
constexpr int kGainFactorBits = 24;
constexpr int64_t kUnityGainFactor = int64_t{1} << kGainFactorBits;

// The range of gains that the output stage takes, in tenths of a decibel.
constexpr int32_t kMinGainTenthsDb = -960;
constexpr int32_t kMaxGainTenthsDb = 240;

// Gains count in steps of 0.1 dB: the nearest step to `db` (halves away from zero), clamped to the range.
int32_t GainTenthsDb(double db);

// 10^(tenths / 200) with 24 fraction bits, rounded to nearest: a product of correctly rounded constants
// (IEEE multiplications and one division only), so no library function's accuracy enters the bytes.
int64_t GainFactor(int32_t tenthsDb);

}  // namespace zelvo
