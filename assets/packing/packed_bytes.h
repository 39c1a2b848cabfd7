// A small byte packer for the data carried inside the program: runs of literal bytes and copies of
// earlier bytes (LZ77, parsed for the fewest bytes). Packing is constexpr, so the build packs a table
// while it compiles it; the program unpacks it once at start-up, into zeroed static storage.
//
// The packed form is a list of commands (d is a distance of 1..4096 bytes back, its high four bits in
// the command's low four):
//   0x00..0x6F  n       the next n + 1 bytes (1..112) are copied as they stand
//   0x70..0x7F  lo  m   copy m + 11 bytes (11..266) from d = ((c & 0x0F) << 8 | lo) + 1 bytes back
//   0x80..0xFF  lo      copy ((c >> 4) & 7) + 3 bytes (3..10) from d = ((c & 0x0F) << 8 | lo) + 1 back
// A copy goes byte by byte, so it may overlap the bytes it makes (a run).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zelvo {

inline constexpr size_t kPackLiteralsMax = 112;
inline constexpr size_t kPackCopyMin = 3;       // a shorter copy costs as much as its literals
inline constexpr size_t kPackShortCopyMax = 10;  // copies up to this long take two bytes, longer three
inline constexpr size_t kPackCopyMax = 266;
inline constexpr size_t kPackWindow = 4096;     // how far back a copy reaches
inline constexpr size_t kPackChainSteps = 32;   // earlier places with the same first three bytes tried
inline constexpr size_t kPackGoodMatch = 16;    // a match this long ends the search for a longer one
inline constexpr size_t kPackHashSize = 4096;

// A filled array of n values for the packer's working tables. std::vector cannot be used in constant
// expressions with every standard library we build with (the web build's is older); new[] can.
template <typename T>
class PackTable {
 public:
  constexpr PackTable(size_t n, T fill) : values_(new T[n]) {
    for (size_t i = 0; i < n; ++i) values_[i] = fill;
  }
  constexpr ~PackTable() { delete[] values_; }
  PackTable(const PackTable&) = delete;
  PackTable& operator=(const PackTable&) = delete;
  constexpr T& operator[](size_t i) { return values_[i]; }
  constexpr const T& operator[](size_t i) const { return values_[i]; }

 private:
  T* values_;
};

// Packs data, handing each packed byte to emit in order. The compiler runs this on every table the
// program carries packed; the shortcuts below keep that to seconds.
//
// First the longest earlier match at each place: the previous place's match one byte on, then (unless
// that is already long) places whose first three bytes hash alike, nearest first. Then, from the end
// backwards, the fewest bytes that make the rest from each place: a literal or a prefix of the place's
// match (the lengths that change its cost, the longest, and those that end near it).
template <typename Emit>
constexpr void PackBytes(std::span<const uint8_t> data, Emit&& emit) {
  const size_t size = data.size();
  PackTable<int32_t> head(kPackHashSize, -1);
  PackTable<int32_t> previous(size, -1);
  PackTable<uint16_t> matchLength(size, 0);
  PackTable<uint16_t> matchDistance(size, 0);
  auto hash = [&](size_t k) {
    return (size_t{data[k]} * 1024 ^ size_t{data[k + 1]} * 32 ^ size_t{data[k + 2]}) % kPackHashSize;
  };
  for (size_t i = 0; i + 2 < size; ++i) {
    const size_t limit = std::min(kPackCopyMax, size - i);
    size_t best = 0;
    size_t bestDistance = 0;
    // Measures the match at distance back from `known` bytes that are already known to match.
    auto tryDistance = [&](size_t distance, size_t known) {
      size_t n = known;
      while (n < limit && data[i - distance + n] == data[i + n]) ++n;
      if (n > best) best = n, bestDistance = distance;
    };
    if (i > 0 && matchLength[i - 1] > kPackCopyMin) {
      tryDistance(matchDistance[i - 1], std::min<size_t>(matchLength[i - 1] - 1u, limit));
    }
    const size_t h = hash(i);
    int32_t j = head[h];
    for (size_t step = 0; j >= 0 && i - static_cast<size_t>(j) <= kPackWindow && step < kPackChainSteps &&
                          best < kPackGoodMatch && best < limit;
         ++step) {
      tryDistance(i - static_cast<size_t>(j), 0);
      j = previous[static_cast<size_t>(j)];
    }
    matchLength[i] = static_cast<uint16_t>(best);
    matchDistance[i] = static_cast<uint16_t>(bestDistance);
    previous[i] = head[h];
    head[h] = static_cast<int32_t>(i);
  }

  // fromCommand[i]: the fewest packed bytes that make data[i..) starting with a new command;
  // inLiterals[i]: the same where data[i] continues a run of literals whose command is paid for.
  // A run longer than kPackLiteralsMax costs one more command byte per kPackLiteralsMax than counted
  // here, which the parse does not weigh: such runs are rare in data worth packing.
  PackTable<uint32_t> fromCommand(size + 1, 0);
  PackTable<uint32_t> inLiterals(size + 1, 0);
  PackTable<uint16_t> take(size, 0);         // 0: start literals, else the copy's length
  PackTable<bool> endLiterals(size, false);  // after data[i], a literal run ends
  for (size_t i = size; i-- > 0;) {
    endLiterals[i] = fromCommand[i + 1] <= inLiterals[i + 1] || i + 1 == size;
    inLiterals[i] = 1 + (endLiterals[i] ? fromCommand[i + 1] : inLiterals[i + 1]);
    uint32_t best = 1 + inLiterals[i];
    size_t choice = 0;
    const size_t longest = matchLength[i];
    auto tryCopy = [&](size_t n) {
      const uint32_t c = (n <= kPackShortCopyMax ? 2u : 3u) + fromCommand[i + n];
      if (c < best) best = c, choice = n;
    };
    for (size_t n = kPackCopyMin; n <= std::min(longest, kPackShortCopyMax + 16); ++n) tryCopy(n);
    for (size_t n = std::max(longest, kPackShortCopyMax + 17) - 16; n <= longest; ++n) tryCopy(n);
    fromCommand[i] = best;
    take[i] = static_cast<uint16_t>(choice);
  }

  for (size_t i = 0; i < size;) {
    if (take[i] == 0) {
      size_t end = i;
      while (!endLiterals[end]) ++end;
      ++end;
      while (i < end) {
        const size_t n = std::min(end - i, kPackLiteralsMax);
        emit(static_cast<uint8_t>(n - 1));
        for (size_t k = 0; k < n; ++k) emit(data[i + k]);
        i += n;
      }
      continue;
    }
    const size_t n = take[i];
    const size_t d = matchDistance[i] - 1u;
    if (n <= kPackShortCopyMax) {
      emit(static_cast<uint8_t>(0x80 | (n - kPackCopyMin) << 4 | d >> 8));
      emit(static_cast<uint8_t>(d & 0xFF));
    } else {
      emit(static_cast<uint8_t>(0x70 | d >> 8));
      emit(static_cast<uint8_t>(d & 0xFF));
      emit(static_cast<uint8_t>(n - kPackShortCopyMax - 1));
    }
    i += n;
  }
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
