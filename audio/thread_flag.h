// Flags that one thread writes and another reads, kept as plain 32-bit fields so that their records
// stay trivially copyable (a reset clears them as bytes), and read and written through std::atomic_ref.
#pragma once

#include <atomic>
#include <cstdint>

namespace zelvo {

// Reads a flag that another thread may write; what was written before its store is seen after this.
inline uint32_t LoadFlag(uint32_t& flag) {
#if defined(__cpp_lib_atomic_ref)
  return std::atomic_ref<uint32_t>(flag).load(std::memory_order_acquire);
#else
  // A standard library without atomic_ref (the web build's): the compiler's own atomic access.
  return __atomic_load_n(&flag, __ATOMIC_ACQUIRE);
#endif
}

// Writes a flag that another thread may read.
inline void StoreFlag(uint32_t& flag, uint32_t value) {
#if defined(__cpp_lib_atomic_ref)
  std::atomic_ref<uint32_t>(flag).store(value, std::memory_order_release);
#else
  __atomic_store_n(&flag, value, __ATOMIC_RELEASE);
#endif
}

// The same pair in one total order with every other such access: for two threads that each write one
// flag and then read the other's, at least one of them sees the other's write.
inline uint32_t LoadFlagOrdered(uint32_t& flag) {
#if defined(__cpp_lib_atomic_ref)
  return std::atomic_ref<uint32_t>(flag).load(std::memory_order_seq_cst);
#else
  return __atomic_load_n(&flag, __ATOMIC_SEQ_CST);
#endif
}

inline void StoreFlagOrdered(uint32_t& flag, uint32_t value) {
#if defined(__cpp_lib_atomic_ref)
  std::atomic_ref<uint32_t>(flag).store(value, std::memory_order_seq_cst);
#else
  __atomic_store_n(&flag, value, __ATOMIC_SEQ_CST);
#endif
}

}  // namespace zelvo
