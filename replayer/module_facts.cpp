// The facts of a loaded module and their text.
#include "replayer/module_facts.h"

#include <cstdio>

namespace zelvo {

// Walks the sample table in order, samples first and then wavetables, which the loader lays back
// to back from 0, so the end of the last used entry is the total room. For example, a 100-word
// sample at 0 takes 202 bytes, and a 32-word wavetable then at 202 ends at 266, giving 64
// wavetable bytes.
ModuleFacts GatherModuleFacts(const Replayer& loaded) {
  const SongData& song = loaded.song;
  ModuleFacts facts{};
  facts.sequenceEntries = loaded.sequenceCount;
  facts.patterns = loaded.patternCount;
  facts.frequencyMacros = loaded.frequencyMacroCount;
  facts.volumeMacros = loaded.volumeMacroCount;
  uint32_t end = 0;
  for (int i = 0; i < kSampleEntries; ++i) {
    const SampleEntry& e = song.SampleTable[i];
    // A length of 0 or 1 words has no bytes and counts as unused.
    if (e.length < 2) continue;
    // A sample is followed by its 2-byte tail; wavetables lie back to back.
    const uint32_t room = 2u * e.length + (i < kSampleCount ? 2u : 0u);
    if (i < kSampleCount) {
      ++facts.samplesUsed;
      facts.sampleBytes += room;
    } else {
      ++facts.wavetablesUsed;
    }
    end = e.start + room;
  }
  // When no entry is used, end stays 0 and both sums are 0.
  facts.wavetableBytes = end - facts.sampleBytes;
  facts.sampleDataBytes = end;
  // Entry 0 always exists because the loader rejects an empty sequence; a speed byte of 0 keeps
  // the loader's starting speed of 3.
  const uint8_t firstSpeed = song.sequences[0].bytes[kSequenceSpeedByte];
  facts.ticksPerRow = firstSpeed != 0 ? firstSpeed : 3u;
  return facts;
}

const char* FormatModuleFacts(char* text, size_t capacity, const char* name, size_t imageBytes, const ModuleFacts& facts,
                              uint64_t passTicks) {
  // With no room, nothing is written and text comes back as given.
  if (capacity == 0) return text;
  // snprintf cuts the text to fit capacity and ends it with a 0; the seconds count 50 ticks per
  // second, so 1500 ticks print as 30.00.
  std::snprintf(text, capacity,
                "module: %s (%zu bytes)\n"
                "sequence entries: %u\n"
                "patterns: %u\n"
                "frequency macros: %u\n"
                "volume macros: %u\n"
                "samples: %d of %d, %u bytes\n"
                "wavetables: %d of %d, %u bytes\n"
                "sample data: %u bytes\n"
                "speed: %u ticks per row\n"
                "one pass: %llu ticks, %.2f seconds\n",
                name, imageBytes, facts.sequenceEntries, facts.patterns, facts.frequencyMacros, facts.volumeMacros,
                facts.samplesUsed, kSampleCount, facts.sampleBytes, facts.wavetablesUsed, kWavetableCount,
                facts.wavetableBytes, facts.sampleDataBytes, facts.ticksPerRow,
                static_cast<unsigned long long>(passTicks), static_cast<double>(passTicks) / 50.0);
  return text;
}

}  // namespace zelvo
