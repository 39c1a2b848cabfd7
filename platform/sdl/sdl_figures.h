// Counters that the SDL2 backend keeps about a run, for measuring it: flips shown, and for every block
// written to the sound buffer the time from the stream thread's wake-up to the end of the write. Plain
// atomics, cheap enough to keep always; only a measuring front end reads them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zelvo {

struct SdlFigures {
  static constexpr int kBuckets = 8;
  // Upper bounds of the refill-time buckets in microseconds; the last bucket takes the rest.
  static constexpr int64_t kBucketLimitsUs[kBuckets - 1] = {500, 1000, 2000, 5000, 10000, 20000, 50000};

  std::atomic<uint64_t> flips{0};
  std::atomic<int64_t> lastWakeNs{0};      // steady clock, set by the wake event when a pulse ends a wait
  std::atomic<uint64_t> refills{0};
  std::atomic<int64_t> refillTotalNs{0};
  std::atomic<int64_t> refillMaxNs{0};
  std::atomic<uint64_t> refillBuckets[kBuckets] = {};

  static int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // The stream thread was woken by a pulse.
  void Woken() { lastWakeNs.store(NowNs(), std::memory_order_relaxed); }

  // A block was written: counts the time since the last wake-up.
  void Refilled() {
    const int64_t woken = lastWakeNs.load(std::memory_order_relaxed);
    if (woken == 0) {
      return;   // the prefill, written before the stream thread ever waited
    }
    const int64_t took = NowNs() - woken;
    refills.fetch_add(1, std::memory_order_relaxed);
    refillTotalNs.fetch_add(took, std::memory_order_relaxed);
    int64_t max = refillMaxNs.load(std::memory_order_relaxed);
    while (took > max && !refillMaxNs.compare_exchange_weak(max, took, std::memory_order_relaxed)) {
    }
    int bucket = 0;
    while (bucket < kBuckets - 1 && took >= kBucketLimitsUs[bucket] * 1000) {
      ++bucket;
    }
    refillBuckets[bucket].fetch_add(1, std::memory_order_relaxed);
  }
};

}  // namespace zelvo
