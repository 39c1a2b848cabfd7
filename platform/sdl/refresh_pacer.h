// Holds the SDL screen's flips to the display's refresh rate where the renderer's vsync does not (some
// drivers, Xvfb, SDL's own stand-in that counts whole milliseconds, the window's own pixels that nothing
// waits for).
#pragma once

#include <chrono>

namespace zelvo {

// Watches the spacing of flips, and once 30 back-to-back flips came faster than the refresh it paces
// them by the clock alone (the caller then turns vsync off).
class RefreshPacer {
 public:
  // refreshHz of 0 (unknown) counts as 60. paceNow: pace by the clock from the first flip (nothing
  // else waits for the display).
  void Start(int refreshHz, bool paceNow);
  // After each present: records its spacing and, while pacing, sleeps until the next refresh is due.
  // Returns true the moment pacing was turned on (the caller turns vsync off).
  bool AfterPresent();
  // True while the clock paces the flips.
  bool Pacing() const { return pacing_; }
  // The refresh period in milliseconds.
  double PeriodMs() const { return std::chrono::duration<double, std::milli>(period_).count(); }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kWindow = 30;   // flips per look at the spacing

  Clock::duration period_{};
  Clock::time_point last_{};
  Clock::time_point next_{};
  Clock::duration spacing_{};   // summed over the flips of this window
  int counted_ = 0;
  bool started_ = false;
  bool pacing_ = false;
};

}  // namespace zelvo
