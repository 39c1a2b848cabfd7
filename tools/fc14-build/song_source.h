// The song as fc14-build sees it: every table of an FC14 module in plain form, read from the text
// source and the waveform code, before it is laid out as a module image.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelvo {

constexpr int kFc14SampleCount = 10;
constexpr int kFc14WavetableCount = 80;
constexpr int kFc14TableBytes = 64;          // one pattern (32 rows of note, info) or one macro
constexpr int kFc14SequenceEntryBytes = 13;  // 4 x (pattern, transpose, sound transpose), speed
constexpr int kFc14RowCount = 32;

struct SampleDefinition {
  uint16_t length = 0;        // in words
  uint16_t repeatStart = 0;   // in bytes from the sample's first byte
  uint16_t repeatLength = 0;  // in words; 1 plays the sample once
};

using Fc14Table = std::array<uint8_t, kFc14TableBytes>;
using Fc14SequenceEntry = std::array<uint8_t, kFc14SequenceEntryBytes>;

struct SongSource {
  std::vector<Fc14SequenceEntry> sequence;
  std::vector<Fc14Table> patterns;
  std::vector<std::string> patternNames;   // for the sequence table and for messages
  std::vector<Fc14Table> frequencyMacros;
  std::vector<Fc14Table> volumeMacros;
  std::array<SampleDefinition, kFc14SampleCount> samples{};
  std::array<uint8_t, kFc14WavetableCount> wavetableLengths{};   // in words, as stored
  // The synthesised sample bytes: 2 x length for each sample of 2 words or more, 2 x length (at most
  // 256) for each wavetable of 2 words or more, empty otherwise.
  std::array<std::vector<int8_t>, kFc14SampleCount> sampleBytes;
  std::array<std::vector<int8_t>, kFc14WavetableCount> wavetableBytes;
};

// Bytes that a sample of `words` words occupies in the module: its bytes and 2 more, or none below 2.
inline uint32_t SampleRoom(uint16_t words) { return words >= 2 ? 2u * words + 2u : 0u; }

// Bytes that a wavetable with length byte `words` occupies: lengths above 128 count as 128.
inline uint32_t WavetableRoom(uint8_t words) {
  const uint32_t length = words > 128 ? 128u : words;
  return length >= 2 ? 2u * length : 0u;
}

}  // namespace zelvo
