// The stream's wake on standard threads: a beat at a fixed period that ends the waiter's own timed wait,
// so that a periodic wake-up costs one thread switch (the waiter's) instead of two (a timer thread's and
// the waiter's). A beat that falls while nobody waits is lost, not kept.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/sdl/sdl_figures.h"

namespace zelvo {

class BeatWake {
 public:
  // Where the wake notes the moment of each beat that ended a wait (null: nowhere).
  void SetFigures(SdlFigures* figures) { figures_ = figures; }
  // Starts beating every period, the first beat one period from now; false when a beat is running or
  // period is not positive. A waiter already inside takes up the beat.
  bool StartBeat(std::chrono::milliseconds period);
  // Ends the beat: no beat comes after this returns.
  void StopBeat();
  // Waits for the next beat, at most timeout: true when a beat came.
  bool Wait(std::chrono::milliseconds timeout);

 private:
  using Clock = std::chrono::steady_clock;

  // Moves the next beat past now; beats that passed with nobody waiting are lost.
  void SkipPassedBeats(Clock::time_point now);

  SdlFigures* figures_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;   // the beat started or stopped
  Clock::duration period_{0};         // zero: no beat
  Clock::time_point nextBeat_{};
};

}  // namespace zelvo
