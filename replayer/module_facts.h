// What a loaded module holds, in the numbers a listener's tool shows: table counts, the room its
// samples and wavetables take, and the speed it starts at.
#pragma once

#include <cstdint>

#include "replayer/replayer_state.h"

namespace zelvo {

struct ModuleFacts {
  uint32_t sequenceEntries;
  uint32_t patterns;
  uint32_t frequencyMacros;
  uint32_t volumeMacros;
  uint32_t samplesUsed;        // samples of 2 words or more, of 10
  uint32_t sampleBytes;        // their room: their bytes and 2 more each
  uint32_t wavetablesUsed;     // wavetables of 2 words or more, of 80
  uint32_t wavetableBytes;
  uint32_t sampleDataBytes;    // samples and wavetables together
  uint32_t speed;              // ticks per row of the first sequence entry (3 when it says 0)
};

// Reads the facts of the module that LoadModule put into `loaded`.
ModuleFacts ReadModuleFacts(const Replayer& loaded);

}  // namespace zelvo
