// The facts of a loaded module, counted from the tables the loader filled.
#include "replayer/module_facts.h"

namespace zelvo {

namespace {

constexpr uint8_t kSpeedByte = 12;        // byte 12 of a sequence entry: ticks per row, 0 keeps the speed
constexpr uint32_t kStartSpeed = 3;       // the speed a song starts with

}  // namespace

ModuleFacts ReadModuleFacts(const Replayer& loaded) {
  const SongData& song = loaded.song;
  ModuleFacts facts{};
  facts.sequenceEntries = loaded.sequenceCount;
  facts.patterns = loaded.patternCount;
  facts.frequencyMacros = loaded.frequencyMacroCount;
  facts.volumeMacros = loaded.volumeMacroCount;
  uint32_t end = 0;
  for (int i = 0; i < kSampleEntries; ++i) {
    const SampleEntry& e = song.SampleTable[i];
    if (e.length < 2) continue;
    // A sample takes 2 bytes more than its words; a wavetable exactly its words.
    const uint32_t room = 2u * e.length + (i < kSampleCount ? 2u : 0u);
    if (i < kSampleCount) {
      ++facts.samplesUsed;
      facts.sampleBytes += room;
    } else {
      ++facts.wavetablesUsed;
    }
    end = e.start + room;
  }
  facts.sampleDataBytes = end;
  facts.wavetableBytes = end - facts.sampleBytes;
  const uint8_t firstSpeed = song.sequences[0].bytes[kSpeedByte];
  facts.speed = firstSpeed != 0 ? firstSpeed : kStartSpeed;
  return facts;
}

}  // namespace zelvo
