// A song played without a sound device: the replayer bound to a Paula model of its own, ticked and
// mixed on the caller's thread. The renderer, the tests, the fuzzer and the benchmarks use it; its
// output is the same, tick for tick, as the intro's sound stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/paula_voice.h"
#include "replayer/module_loader.h"
#include "replayer/replayer_state.h"
#include "replayer/sequencer.h"

namespace zelvo {

// Ticks that the intro's stream renders before the replayer plays: its two prefilled blocks (400 ms).
constexpr uint32_t kIntroSilentTicks = 2 * kTicksPerBlock;

struct OfflineSong {
  Replayer replayer;
  AudioState audio;
  ReplayerBinding binding;
};

// Resets both records, registers the replayer as the tick routine and loads the image; the song is
// then loaded but not playing. On a rejected image the song stays reset (every tick is silence).
ModuleCheck LoadOfflineSong(OfflineSong& song, const uint8_t* image, size_t size);

// As LoadOfflineSong, for a song whose Replayer record is already all zero bytes, as ReplayerReset
// leaves it (a caller that clears only what it wrote, such as the fuzzer, saves the clearing of the
// whole record).
ModuleCheck LoadClearedOfflineSong(OfflineSong& song, const uint8_t* image, size_t size);

// From the next tick on, the replayer plays (as the intro's music start after its prefill).
void StartOfflineSong(OfflineSong& song);

// Mixes one tick (882 frames) and writes it to out as 3528 bytes of 16-bit little-endian stereo.
void RenderOfflineTick(OfflineSong& song, uint8_t* out);

// Played ticks in one pass of a loaded (not yet started) song through its sequence: from the first
// played tick up to the tick before the song moves into entry 0 again. Steps the song's rows in place
// without playing them (notes and effects are left behind: load the song again to play it). When
// stepStartTicks is given (kSequenceSlots entries), entry e of it receives the played tick, counted
// from 0, in which the pass moves into sequence entry e (entries beyond the sequence stay untouched).
uint64_t MeasurePass(OfflineSong& song, uint64_t* stepStartTicks = nullptr);

}  // namespace zelvo
