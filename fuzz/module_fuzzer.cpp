// libFuzzer target: any bytes as an FC14 module; what loads is played for a short while, so that the
// loader's checks and everything the replayer and mixer do with what they let through are exercised.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/tick_mixer.h"
#include "player/offline_song.h"

namespace {

using namespace zelvo;

// 0.8 seconds of sound. A macro runs at least one command per tick and a chain of up to 32 within a
// tick, so a few dozen ticks reach every command of a 64-byte macro; a longer render mostly repeats
// what these ticks already did.
constexpr int kTicksPerInput = 40;

// Every so many runs the whole Replayer record is checked to be all zero after the clearing below.
constexpr uint32_t kZeroCheckInterval = 256;

// The sample bytes that a load wrote: samples and wavetables lie one after the other, the last
// wavetable ends them (the loader's layout).
size_t LoadedSampleBytes(const SongData& song) {
  const SampleEntry& last = song.SampleTable[kSampleEntries - 1];
  return last.start + (last.length >= 2 ? 2u * last.length : 0u);
}

// Leaves the Replayer all zero bytes, as ReplayerReset does, but clears only what a load and a run
// can have written: the fields before the song, the song's tables, and the sample bytes that were
// loaded. The 196 KB of zero bytes behind the samples are never written and are not cleared again.
void ClearAfterRun(Replayer& replayer) {
  SongData& song = replayer.song;
  const size_t loaded = LoadedSampleBytes(song);
  std::memset(&replayer, 0, offsetof(Replayer, song));
  std::memset(&song, 0, offsetof(SongData, sampleData));
  std::memset(song.sampleData, 0, loaded);
}

bool AllZero(const Replayer& replayer) {
  static const auto zero = std::make_unique<Replayer>();   // value-initialised: all zero
  return std::memcmp(&replayer, zero.get(), sizeof replayer) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto song = std::make_unique<OfflineSong>();   // value-initialised: all zero
  static uint8_t tick[kTickBytes];
  static uint32_t runs = 0;
  if (++runs % kZeroCheckInterval == 0 && !AllZero(song->replayer)) {
    std::fprintf(stderr, "module_fuzzer: a run left bytes in the Replayer that the clearing missed\n");
    std::abort();
  }
  const bool loaded = LoadClearedOfflineSong(*song, data, size).ok;
  if (loaded) {
    StartOfflineSong(*song);
    // The conversion to 16-bit frames reads only the mixer's sums, whatever the module holds: it runs
    // on the last tick only.
    for (int t = 1; t < kTicksPerInput; ++t) MixTick(song->audio);
    RenderOfflineTick(*song, tick);
  }
  ClearAfterRun(song->replayer);
  return 0;
}
