// The 64-bit FNV-1a hash with which the recorded-output tests lock what they check (composed frames,
// the credits picture, rendered songs): a change in the bytes changes the value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zelvo::testing {

// The hash of no bytes: where every hash starts.
inline constexpr uint64_t kFnvStart = 0xCBF29CE484222325u;

// Folds size bytes of data into hash and returns the new hash; a run of calls hashes the bytes in turn.
inline uint64_t Fnv1a(const uint8_t* data, size_t size, uint64_t hash = kFnvStart) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3u;
  return hash;
}

// Folds bytes into hash, as above.
inline uint64_t Fnv1a(std::span<const uint8_t> bytes, uint64_t hash = kFnvStart) {
  return Fnv1a(bytes.data(), bytes.size(), hash);
}

}  // namespace zelvo::testing
