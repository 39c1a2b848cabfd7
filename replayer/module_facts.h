// What a loaded module holds, as a listener's tools report it: the counts of its tables, the samples and
// wavetables in use with their bytes, the speed of its first entry and the length of one pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "replayer/replayer_state.h"

namespace zelvo {

struct ModuleFacts {
  uint32_t sequenceEntries;
  uint32_t patterns;
  uint32_t frequencyMacros;
  uint32_t volumeMacros;
  int samplesUsed;             // of kSampleCount: entries of at least 2 words
  uint32_t sampleBytes;        // their bytes, each with its 2-byte tail
  int wavetablesUsed;          // of kWavetableCount
  uint32_t wavetableBytes;
  uint32_t sampleDataBytes;    // up to the end of the last entry in use
  uint32_t ticksPerRow;        // the first entry's speed (3 when it gives 0)
};

// The facts of a module just loaded into loaded (LoadModule or LoadOfflineSong).
ModuleFacts GatherModuleFacts(const Replayer& loaded);

// Writes the facts as lines of "name: value" into text (at most capacity bytes, always terminated):
// the module's name and size, the counts, and one pass of passTicks ticks in seconds. Returns text.
const char* FormatModuleFacts(char* text, size_t capacity, const char* name, size_t imageBytes, const ModuleFacts& facts,
                              uint64_t passTicks);

}  // namespace zelvo
