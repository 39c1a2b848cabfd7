// The one-line reason fcplay gives for a file it could not write: a full disk in plain words, whichever
// library was writing, and anything else as the system says it.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace zelvo::fcplay {

inline std::string WriteProblem(int error) {
  return error == ENOSPC ? "no space left on the device" : std::strerror(error);
}

}  // namespace zelvo::fcplay
