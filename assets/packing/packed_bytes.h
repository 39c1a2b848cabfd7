// A small byte packer for the data carried inside the program: runs of literal bytes and copies of
// earlier bytes (LZ77, greedy). Packing is constexpr, so the build packs a table while it compiles it;
// the program unpacks it once at start-up, into zeroed static storage.
//
// The packed form is a list of commands:
//   0x00..0x7F  n          the next n + 1 bytes (1..128) are copied as they stand
//   0x80..0xFF  n  lo hi   copy n - 0x80 + 3 bytes (3..130) from (lo | hi << 8) + 1 bytes back; the
//                          copy goes byte by byte, so it may overlap the bytes it makes (a run)
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zelvo {

inline constexpr size_t kPackLiteralsMax = 128;
inline constexpr size_t kPackCopyMin = 3;       // a shorter copy costs as much as its literals
inline constexpr size_t kPackCopyMax = 130;
inline constexpr size_t kPackWindow = 4096;     // how far back a copy is searched for (at most 65536)
inline constexpr size_t kPackChainSteps = 64;   // earlier places with the same first three bytes tried
inline constexpr size_t kPackHashSize = 4096;

// Packs data, handing each packed byte to emit in order. Earlier places are found through chains of
// places whose first three bytes hash alike (one chain slot per place within the window).
template <typename Emit>
constexpr void PackBytes(std::span<const uint8_t> data, Emit&& emit) {
  std::array<int32_t, kPackHashSize> head{};
  std::array<int32_t, kPackWindow> previous{};
  head.fill(-1);
  auto hash = [&](size_t k) {
    return (size_t{data[k]} * 1024 ^ size_t{data[k + 1]} * 32 ^ size_t{data[k + 2]}) % kPackHashSize;
  };
  auto insert = [&](size_t k) {
    if (k + 2 >= data.size()) return;
    const size_t h = hash(k);
    previous[k % kPackWindow] = head[h];
    head[h] = static_cast<int32_t>(k);
  };

  size_t literalStart = 0;
  auto flushLiterals = [&](size_t end) {
    while (literalStart < end) {
      const size_t n = std::min(end - literalStart, kPackLiteralsMax);
      emit(static_cast<uint8_t>(n - 1));
      for (size_t k = 0; k < n; ++k) emit(data[literalStart + k]);
      literalStart += n;
    }
  };
  size_t i = 0;
  while (i < data.size()) {
    const size_t limit = std::min(kPackCopyMax, data.size() - i);
    size_t best = 0;
    size_t bestDistance = 0;
    if (i + 2 < data.size()) {
      int32_t j = head[hash(i)];
      // Nearest first: of equal lengths the nearest copy wins. A chain slot older than the window
      // may have been reused, so the walk stops at the window's edge.
      for (size_t step = 0; j >= 0 && i - static_cast<size_t>(j) < kPackWindow && step < kPackChainSteps && best < limit;
           ++step) {
        const auto at = static_cast<size_t>(j);
        size_t n = 0;
        while (n < limit && data[at + n] == data[i + n]) ++n;
        if (n > best) {
          best = n;
          bestDistance = i - at;
        }
        const int32_t next = previous[at % kPackWindow];
        if (next >= j) break;
        j = next;
      }
    }
    if (best < kPackCopyMin) {
      insert(i);
      ++i;
      continue;
    }
    flushLiterals(i);
    emit(static_cast<uint8_t>(0x80 + (best - kPackCopyMin)));
    emit(static_cast<uint8_t>((bestDistance - 1) & 0xFF));
    emit(static_cast<uint8_t>((bestDistance - 1) >> 8));
    for (size_t k = 0; k < best; ++k) insert(i + k);
    i += best;
    literalStart = i;
  }
  flushLiterals(data.size());
}

// The size of data once packed.
constexpr size_t PackedSize(std::span<const uint8_t> data) {
  size_t size = 0;
  PackBytes(data, [&size](uint8_t) { ++size; });
  return size;
}

// data packed into an array of exactly its packed size (kSize = PackedSize(data)).
template <size_t kSize>
constexpr std::array<uint8_t, kSize> Pack(std::span<const uint8_t> data) {
  std::array<uint8_t, kSize> packed{};
  size_t at = 0;
  PackBytes(data, [&](uint8_t byte) { packed[at++] = byte; });
  return packed;
}

// Unpacks what PackBytes made from size bytes into out, which has room for exactly those size bytes.
void UnpackBytes(const uint8_t* packed, uint8_t* out, size_t size);

}  // namespace zelvo
