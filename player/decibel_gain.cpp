// Decibels to a fixed-point factor through a table of powers of ten, multiplied bit by bit.
#include "player/decibel_gain.h"

#include <cmath>

namespace zelvo {

namespace {

// 10^(2^k / 200) for k = 0..9: the factors of 0.1, 0.2, 0.4, ... 51.2 dB.
constexpr double kPowersOfTenthDb[] = {
    1.0115794542598985244, 1.0232929922807541310, 1.0471285480508995335, 1.0964781961431850131,
    1.2022644346174129058, 1.4454397707459275119, 2.0892961308540394831, 4.3651583224016596746,
    19.054607179632471827, 363.07805477010134247,
};

}  // namespace

int32_t GainTenthsDb(double db) {
  if (!(db > kMinGainTenthsDb / 10.0)) return kMinGainTenthsDb;   // also NaN
  if (db >= kMaxGainTenthsDb / 10.0) return kMaxGainTenthsDb;
  return static_cast<int32_t>(std::lround(db * 10.0));
}

int64_t GainFactor(int32_t tenthsDb) {
  const uint32_t magnitude = static_cast<uint32_t>(tenthsDb < 0 ? -tenthsDb : tenthsDb);
  double factor = 1.0;
  for (uint32_t k = 0; k < 10; ++k) {
    if ((magnitude >> k) & 1u) factor *= kPowersOfTenthDb[k];
  }
  if (tenthsDb < 0) factor = 1.0 / factor;
  return std::llround(factor * static_cast<double>(kUnityGainFactor));
}

}  // namespace zelvo
