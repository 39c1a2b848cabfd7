// The refresh pacer: the spacing of back-to-back flips watched, and the clock's beat once they run fast.
#include "platform/sdl/refresh_pacer.h"

#include <thread>

namespace zelvo {

namespace {

constexpr int kAssumedRefreshHz = 60;   // when SDL does not know the display's rate

}  // namespace

void RefreshPacer::Start(int refreshHz, bool paceNow) {
  const int hz = refreshHz > 0 ? refreshHz : kAssumedRefreshHz;
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
  started_ = false;
  pacing_ = paceNow;
  next_ = {};
  counted_ = 0;
  spacing_ = {};
}

bool RefreshPacer::AfterPresent() {
  const Clock::time_point now = Clock::now();
  if (pacing_) {
    if (now < next_) {
      std::this_thread::sleep_until(next_);
      next_ += period_;
    } else if (now - next_ < period_) {
      next_ += period_;   // a little late: keep the beat
    } else {
      next_ = now + period_;   // a long stall (no focus, a slow frame): start a new beat
    }
    return false;
  }
  const Clock::duration spacing = now - last_;
  last_ = now;
  if (!started_ || spacing > 4 * period_) {
    started_ = true;   // not back to back (the first flip, or the loop did not present meanwhile)
    return false;
  }
  spacing_ += spacing;
  if (++counted_ < kWindow) {
    return false;
  }
  // Vsync honoured gives the refresh period to well within 1 % (59.94 Hz shown as 60 is 0.1 % off);
  // SDL's stand-in for a missing vsync counts whole milliseconds (16 ms for 60 Hz, 4 % fast).
  const bool tooFast = spacing_ * 50 < period_ * kWindow * 49;   // mean spacing < 98 % of the period
  counted_ = 0;
  spacing_ = {};
  if (tooFast) {
    pacing_ = true;
    next_ = now + period_;
  }
  return tooFast;
}

}  // namespace zelvo
