// Flags that one thread writes and another reads, kept as plain 32-bit fields so that their records
// stay trivially copyable (a reset clears them as bytes), and read and written through std::atomic_ref.
#pragma once

#include <atomic>
#include <cstdint>

namespace zelvo {

// Reads a flag that another thread may write; what was written before its store is seen after this.
inline uint32_t LoadFlag(uint32_t& flag) {
  return std::atomic_ref<uint32_t>(flag).load(std::memory_order_acquire);
}

// Writes a flag that another thread may read.
inline void StoreFlag(uint32_t& flag, uint32_t value) {
  std::atomic_ref<uint32_t>(flag).store(value, std::memory_order_release);
}

}  // namespace zelvo
