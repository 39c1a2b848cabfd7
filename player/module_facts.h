// What a loaded module holds, as a listener's tools report it: the counts of its tables, the samples and
// wavetables in use with their bytes, the speed of its first entry and the length of one pass; and the
// two forms in which fcplay --info, the web player page and the C library hand them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
  uint64_t passTicks;          // ticks of one pass through the sequence
  size_t moduleBytes;          // the size of the module's image
};

// The table facts of a module just loaded into loaded (LoadModule or LoadOfflineSong); passTicks and
// moduleBytes are left at 0 for the caller, who measured the pass and holds the image.
ModuleFacts GatherModuleFacts(const Replayer& loaded);

// The facts as lines of "name: value": the module's name and size, the counts, and one pass in ticks
// and seconds.
std::string ModuleFactsText(const std::string& name, const ModuleFacts& facts);

// The same facts as one JSON object on one line; the name's bytes pass as they are, but for quotes,
// backslashes and control characters, which are escaped.
std::string ModuleFactsJson(const std::string& name, const ModuleFacts& facts);

}  // namespace zelvo
