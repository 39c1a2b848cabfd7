// Keeps what libraries write to the error output away from the user for a stretch of code: the sound
// and display libraries under SDL report every device they probe and do not find, line after line.
#pragma once

namespace zelvo {

// While one lives (quiet true), file descriptor 2 points to /dev/null; when the last one ends, the error
// output is put back as it was. Stretches on several threads may overlap in any order. Output of other
// threads during that time is lost too, so keep the stretch short: the opening of a device.
class QuietErrorOutput {
 public:
  explicit QuietErrorOutput(bool quiet = true);
  ~QuietErrorOutput();
  QuietErrorOutput(const QuietErrorOutput&) = delete;
  QuietErrorOutput& operator=(const QuietErrorOutput&) = delete;

 private:
  bool holds_ = false;   // counted among the stretches that keep the error output quiet
};

// Writes text where the error output goes for the user, also while a stretch keeps it quiet: what this
// program says must be seen even when a device call it gave up on still hangs in its stretch.
void SayOnErrorOutput(const char* text);

// Puts the error output back now, for a caller that gave up waiting on a stretch that has not ended and
// will say more than SayOnErrorOutput carries: the late end of that stretch changes nothing. The next
// stretch begun after all current ones have ended is quiet again.
void ErrorOutputBack();

}  // namespace zelvo
