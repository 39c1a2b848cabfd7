// Writing a whole buffer to a file descriptor: write(2) may take less than asked (a pipe, a signal).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace zelvo::tools {

// True when every byte went out; false on an error (errno tells which) or a write that took nothing.
inline bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace zelvo::tools
