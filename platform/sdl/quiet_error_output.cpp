// The error output diverted to /dev/null and put back, by descriptor, once for all the stretches that
// overlap.
#include "platform/sdl/quiet_error_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace zelvo {

namespace {

struct Diversion {
  std::mutex mutex;
  int stretches = 0;   // QuietErrorOutput objects alive with quiet true
  int saved = -1;      // the error output's own descriptor while it is diverted
};

Diversion& TheDiversion() {
  static Diversion diversion;
  return diversion;
}

// With the mutex held.
void PutBack(Diversion& diversion) {
  if (diversion.saved < 0) {
    return;
  }
  std::fflush(stderr);   // what the libraries wrote through stdio goes to /dev/null, not to the user later
  static_cast<void>(::dup2(diversion.saved, STDERR_FILENO));
  ::close(diversion.saved);
  diversion.saved = -1;
}

}  // namespace

QuietErrorOutput::QuietErrorOutput(bool quiet) {
  if (!quiet) {
    return;
  }
  Diversion& diversion = TheDiversion();
  const std::lock_guard<std::mutex> lock(diversion.mutex);
  holds_ = true;
  if (diversion.stretches++ > 0) {
    return;   // already quiet, or put back early by a caller that has something to say
  }
  std::fflush(stderr);   // what was written before stays visible
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) {
    return;
  }
  diversion.saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (diversion.saved >= 0 && ::dup2(null, STDERR_FILENO) < 0) {
    ::close(diversion.saved);
    diversion.saved = -1;
  }
  ::close(null);
}

QuietErrorOutput::~QuietErrorOutput() {
  if (!holds_) {
    return;
  }
  Diversion& diversion = TheDiversion();
  const std::lock_guard<std::mutex> lock(diversion.mutex);
  if (--diversion.stretches == 0) {
    PutBack(diversion);
  }
}

void SayOnErrorOutput(const char* text) {
  Diversion& diversion = TheDiversion();
  const std::lock_guard<std::mutex> lock(diversion.mutex);
  std::fflush(stderr);
  const int output = diversion.saved >= 0 ? diversion.saved : STDERR_FILENO;
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t wrote = ::write(output, text, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;   // nowhere to say it
    text += wrote;
    left -= static_cast<size_t>(wrote);
  }
}

void ErrorOutputBack() {
  Diversion& diversion = TheDiversion();
  const std::lock_guard<std::mutex> lock(diversion.mutex);
  PutBack(diversion);
}

}  // namespace zelvo
