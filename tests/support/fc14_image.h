// Builds FC14 module images for tests and for the fuzzer's seed corpus: tables in, bytes out, laid out
// by fc14text's image writer (header, sequence, patterns, frequency macros, volume macros, sample data).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zelvo::testing {

using Macro = std::array<uint8_t, 64>;
using Pattern = std::array<uint8_t, 64>;
using SequenceRow = std::array<uint8_t, 13>;

struct SampleDefinition {
  uint16_t length = 0;          // words
  uint16_t repeatStart = 0;     // bytes
  uint16_t repeatLength = 0;    // words
  std::vector<int8_t> data;     // 2 x length + 2 bytes when length >= 2 (filled with zeros if shorter)
};

struct Fc14Image {
  std::vector<SequenceRow> sequence;
  std::vector<Pattern> patterns;
  std::vector<Macro> frequencyMacros;
  std::vector<Macro> volumeMacros;
  std::array<SampleDefinition, 10> samples{};
  std::array<uint8_t, 80> wavetableLengths{};
  std::array<std::vector<int8_t>, 80> wavetableData{};   // min(length, 128) x 2 bytes when length >= 2

  // The module bytes; the wavetable offset field points behind the samples.
  std::vector<uint8_t> Build() const;
};

// The fuzzer's seed modules: a few valid modules of different shapes (make-fuzz-seeds writes them).
std::vector<std::vector<uint8_t>> FuzzSeedModules();

// A macro from a list of bytes, the rest zero.
Macro MakeMacro(std::initializer_list<uint8_t> bytes);

// A pattern from (note, info) pairs for rows 0, 1, ...; the rest empty.
Pattern MakePattern(std::initializer_list<std::pair<uint8_t, uint8_t>> rows);

// A sequence entry: the same pattern, transpose and sound transpose for all four voices.
SequenceRow SameForAllVoices(uint8_t pattern, uint8_t speed, int8_t transpose = 0, int8_t soundTranspose = 0);

// A small song for all four voices: wavetables, an arpeggio, a drum sample, two entries, speed 3.
Fc14Image FourVoiceSong();

}  // namespace zelvo::testing
