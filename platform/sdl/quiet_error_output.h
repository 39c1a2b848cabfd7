// Keeps what libraries write to the error output away from the user for a stretch of code: the sound
// and display libraries under SDL report every device they probe and do not find, line after line.
#pragma once

namespace zelvo {

// While it lives, file descriptor 2 points to /dev/null (when quiet is true); the destructor puts the
// error output back as it was. Output of other threads during that time is lost too, so keep the stretch
// short: the opening of a device.
class QuietErrorOutput {
 public:
  explicit QuietErrorOutput(bool quiet = true);
  ~QuietErrorOutput();
  QuietErrorOutput(const QuietErrorOutput&) = delete;
  QuietErrorOutput& operator=(const QuietErrorOutput&) = delete;

 private:
  int saved_ = -1;   // the error output's own descriptor while it is diverted
};

}  // namespace zelvo
