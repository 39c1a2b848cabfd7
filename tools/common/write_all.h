// Writing a whole buffer to a file descriptor: write(2) may take less than asked (a pipe, a signal).
#pragma once

#include <cerrno>
#include <cstddef>

#include "tools/common/system_calls.h"

namespace zelvo::tools {

inline constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// True when every byte went out; false on an error (errno tells which) or a write that took nothing.
inline bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // Windows' write takes an unsigned int: a chunk of 1 GiB at most is the same call everywhere.
    const auto n = ::write(fd, bytes, static_cast<unsigned>(size < kMaxChunk ? size : kMaxChunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace zelvo::tools
