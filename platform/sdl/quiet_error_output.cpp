// The error output diverted to /dev/null and put back, by descriptor.
#include "platform/sdl/quiet_error_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zelvo {

QuietErrorOutput::QuietErrorOutput(bool quiet) {
  if (!quiet) {
    return;
  }
  std::fflush(stderr);   // what was written before stays visible
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) {
    return;
  }
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0 && ::dup2(null, STDERR_FILENO) < 0) {
    ::close(saved_);
    saved_ = -1;
  }
  ::close(null);
}

QuietErrorOutput::~QuietErrorOutput() {
  if (saved_ < 0) {
    return;
  }
  std::fflush(stderr);   // what the libraries wrote through stdio goes to /dev/null, not to the user later
  static_cast<void>(::dup2(saved_, STDERR_FILENO));
  ::close(saved_);
}

}  // namespace zelvo
