// The song as the text form sees it: every table of an FC14 module in plain form, read from the text
// source and the waveform files or code, with whatever of the image's layout the tables cannot say,
// before it is laid out as a module image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replayer/fc14_format.h"

namespace zelvo {

// One pattern or one macro: the entries of the pattern table and of both macro tables are one size.
constexpr int kFc14TableBytes = kPatternBytes;
static_assert(kPatternBytes == kMacroBytes);

struct SampleDefinition {
  uint16_t length = 0;        // in words
  uint16_t repeatStart = 0;   // in bytes from the sample's first byte
  uint16_t repeatLength = 0;  // in words; 1 plays the sample once
};

using Fc14Table = std::array<uint8_t, kFc14TableBytes>;
using Fc14SequenceEntry = std::array<uint8_t, kSequenceEntryBytes>;

// Where a table of the image lies and how its header length exceeds its whole entries. Without an
// offset the table follows the previous one (sequence, patterns, frequency macros, volume macros,
// sample data) as far as that one's header length reaches.
struct TablePlacement {
  std::optional<uint32_t> offset;
  uint32_t extra = 0;              // header length = entries x entry size + extra
  std::string origin;              // "layout.txt:4:1" where the placement was given, for messages
};

// Bytes of the image that no table holds (between or after the tables), at their offset.
struct LooseBytes {
  uint32_t offset = 0;
  std::vector<uint8_t> bytes;
  std::string origin;
};

// Everything of the image that the tables themselves do not say; empty for a module laid out plainly.
struct SongLayout {
  TablePlacement sequence;         // always right behind the header: only its extra length can differ
  TablePlacement patterns;
  TablePlacement frequencyMacros;
  TablePlacement volumeMacros;
  TablePlacement sampleData;       // no header length: only its offset can differ
  std::optional<uint32_t> wavetableOffset;   // the header's wavetable offset, if not behind the samples
  std::vector<LooseBytes> looseBytes;
  // The bytes behind each sample of 2 words or more; 0 unless a module says otherwise.
  std::array<std::array<uint8_t, kSampleTailBytes>, kSampleCount> sampleTails{};
};

// Where a sample's or wavetable's bytes come from: a file of the source folder, or (no file) the
// song's waveform code.
struct WaveformOrigin {
  std::string file;      // relative to the source folder; empty: the waveform code
  std::string origin;    // "layout.txt:12:21" of the line that declares it, for messages
};

struct SongSource {
  std::vector<Fc14SequenceEntry> sequence;
  std::vector<Fc14Table> patterns;
  std::vector<std::string> patternNames;   // for the sequence table and for messages
  std::vector<Fc14Table> frequencyMacros;
  std::vector<Fc14Table> volumeMacros;
  std::array<SampleDefinition, kSampleCount> samples{};
  std::array<uint8_t, kWavetableCount> wavetableLengths{};   // in words, as stored
  // The synthesised sample bytes: 2 x length for each sample of 2 words or more, 2 x length (at most
  // 256) for each wavetable of 2 words or more, empty otherwise.
  std::array<std::vector<int8_t>, kSampleCount> sampleBytes;
  std::array<std::vector<int8_t>, kWavetableCount> wavetableBytes;
  std::array<WaveformOrigin, kSampleCount> sampleOrigins;
  std::array<WaveformOrigin, kWavetableCount> wavetableOrigins;
  SongLayout layout;
};

// Bytes that a sample of `words` words occupies in the module: its bytes and 2 more, or none below 2.
inline uint32_t SampleRoom(uint16_t words) { return words >= kShortestWaveformWords ? 2u * words + kSampleTailBytes : 0u; }

// Bytes that a wavetable with length byte `words` occupies: lengths above 128 count as 128.
inline uint32_t WavetableRoom(uint8_t words) {
  const uint32_t length = words > kLargestWavetableWords ? kLargestWavetableWords : words;
  return length >= kShortestWaveformWords ? 2u * length : 0u;
}

}  // namespace zelvo
