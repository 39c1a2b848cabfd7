// Waveform shapes by counting: distinct levels, and the runs of rising and falling bytes around the
// cycle (a wavetable loops, so the last byte leads to the first). Strict on purpose: a shape that
// does not clearly fit gets no name rather than a wrong one.
#include "fc14text/waveform_shape.h"

#include <cstdlib>
#include <set>

namespace zelvo {
namespace {

// The steps around the cycle, from each byte to the next.
std::vector<int> Steps(const std::vector<int8_t>& bytes) {
  std::vector<int> steps(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) steps[i] = bytes[(i + 1) % bytes.size()] - bytes[i];
  return steps;
}

// True when every step of one sign is about as large as the others: a straight ramp.
bool Straight(const std::vector<int>& steps, int sign) {
  int smallest = 256;
  int largest = 0;
  for (int s : steps) {
    if (s * sign <= 0) continue;
    smallest = std::min(smallest, std::abs(s));
    largest = std::max(largest, std::abs(s));
  }
  return largest - smallest <= std::max(2, largest / 4);
}

}  // namespace

std::string WaveformShape(const std::vector<int8_t>& bytes) {
  const size_t n = bytes.size();
  if (n < 4) return "";
  const std::vector<int> steps = Steps(bytes);
  size_t jumps = 0;   // steps that change the value
  size_t up = 0;
  size_t down = 0;
  for (int s : steps) {
    jumps += s != 0 ? 1u : 0u;
    up += s > 0 ? 1u : 0u;
    down += s < 0 ? 1u : 0u;
  }
  const std::set<int8_t> levels(bytes.begin(), bytes.end());
  if (levels.size() == 2 && jumps == 2) {
    size_t high = 0;
    for (int8_t b : bytes) high += b == *levels.rbegin() ? 1u : 0u;
    return 2 * high == n ? "square" : "pulse";
  }
  // Turns: where the direction changes, going round the cycle (flat steps keep the direction).
  size_t turns = 0;
  int last = 0;
  for (size_t k = 0; k < 2 * n; ++k) {
    const int s = steps[k % n];
    if (s == 0) continue;
    const int d = s > 0 ? 1 : -1;
    if (last != 0 && d != last && k >= n) ++turns;
    last = d;
  }
  if (turns != 2) return "";
  if ((up == 1 && Straight(steps, -1)) || (down == 1 && Straight(steps, 1))) return "saw";
  if (up > 1 && down > 1 && Straight(steps, 1) && Straight(steps, -1)) return "triangle";
  return "";
}

}  // namespace zelvo
