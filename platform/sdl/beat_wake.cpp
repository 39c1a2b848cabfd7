// The beating wake: the waiter sleeps until the next beat or its own deadline, whichever comes first.
#include "platform/sdl/beat_wake.h"

namespace zelvo {

bool BeatWake::StartBeat(std::chrono::milliseconds period) {
  std::lock_guard lock(mutex_);
  if (period_ != Clock::duration::zero() || period <= std::chrono::milliseconds::zero()) {
    return false;
  }
  period_ = period;
  nextBeat_ = Clock::now() + period_;
  changed_.notify_all();   // a waiter already inside takes up the beat
  return true;
}

void BeatWake::StopBeat() {
  std::lock_guard lock(mutex_);
  period_ = Clock::duration::zero();
  changed_.notify_all();
}

bool BeatWake::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const Clock::time_point deadline = Clock::now() + timeout;
  if (period_ != Clock::duration::zero()) {
    SkipPassedBeats(Clock::now());
  }
  bool woken = false;
  for (;;) {
    const Clock::time_point now = Clock::now();
    const bool beating = period_ != Clock::duration::zero();
    if (beating && now >= nextBeat_) {
      SkipPassedBeats(now);
      woken = true;
      break;
    }
    if (now >= deadline) {
      break;
    }
    // Woken early by a change of the beat or spuriously: the loop looks again.
    changed_.wait_until(lock, beating && nextBeat_ < deadline ? nextBeat_ : deadline);
  }
  if (woken && figures_ != nullptr) {
    figures_->Woken();
  }
  return woken;
}

void BeatWake::SkipPassedBeats(Clock::time_point now) {
  if (nextBeat_ > now) {
    return;
  }
  nextBeat_ += period_;
  if (nextBeat_ <= now) {
    nextBeat_ = now + period_;   // after a long stall, the beat from here, no burst
  }
}

}  // namespace zelvo
