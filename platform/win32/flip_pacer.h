// Keeps flips to the display's refresh where the driver's Flip does not wait for it (Wine ignores
// DDFLIP_WAIT): after each flip it says how long to wait so that frames come one refresh apart.
// Platform-free: it works on a tick counter of any frequency (QueryPerformanceCounter on Windows).
#pragma once

#include <cstdint>

namespace zelvo {

// Refresh rates outside this range are taken for a driver's placeholder (0 or 1 mean "default").
inline constexpr uint32_t kFlipPacerMinHz = 24;
inline constexpr uint32_t kFlipPacerMaxHz = 480;
inline constexpr uint32_t kFlipPacerDefaultHz = 60;   // when the display does not say

class FlipPacer {
 public:
  // ticksPerSecond: the counter's frequency; refreshHz: what the display reports (0 when unknown).
  void Init(int64_t ticksPerSecond, uint32_t refreshHz) {
    const uint32_t hz = refreshHz >= kFlipPacerMinHz && refreshHz <= kFlipPacerMaxHz ? refreshHz : kFlipPacerDefaultHz;
    period_ = ticksPerSecond / hz;
    margin_ = ticksPerSecond / 1000;   // a flip that returns within 1 ms of the beat has waited for it
    started_ = false;
  }

  // Called when a flip has returned at tick now; returns the ticks to wait before the next frame.
  // A flip that returned well before the next refresh was due did not wait: wait out the rest and keep
  // the beat (so the average rate is the refresh rate even when each wait is rounded down). A flip that
  // returned on or after the beat waited for the display itself, or the frame was late: no wait, and the
  // beat is taken from now, so a driver that does wait is never held back by a second wait.
  int64_t AfterFlip(int64_t now) {
    if (!started_) {
      started_ = true;
      beat_ = now;
      return 0;
    }
    const int64_t due = beat_ + period_;
    if (now + margin_ < due) {
      beat_ = due;
      return due - now;
    }
    beat_ = now;
    return 0;
  }

  int64_t Period() const { return period_; }

 private:
  int64_t period_ = 0;   // ticks per refresh
  int64_t margin_ = 0;   // ticks in 1 ms
  int64_t beat_ = 0;     // when the last frame was shown, on the refresh grid
  bool started_ = false;
};

}  // namespace zelvo
