// Loading, starting and rendering a song without a sound device.
#include "player/offline_song.h"

#include <cstring>

#include "audio/tick_mixer.h"

namespace zelvo {

ModuleCheck LoadOfflineSong(OfflineSong& song, const uint8_t* image, size_t size) {
  ReplayerReset(song.replayer);
  return LoadClearedOfflineSong(song, image, size);
}

ModuleCheck LoadClearedOfflineSong(OfflineSong& song, const uint8_t* image, size_t size) {
  AudioReset(song.audio);
  song.binding = ReplayerBinding{&song.replayer, &song.audio};
  song.audio.tickCallback = ReplayerTickCallback;
  song.audio.tickContext = &song.binding;
  StoreFlag(song.replayer.musicInitialised, 1);
  const ModuleCheck check = LoadModule(song.replayer, image, size);
  if (!check.ok) StoreFlag(song.replayer.musicInitialised, 0);
  return check;
}

void StartOfflineSong(OfflineSong& song) {
  if (LoadFlag(song.replayer.musicInitialised) != 0) StoreFlag(song.replayer.musicPlaying, 1);
}

void RenderOfflineTick(OfflineSong& song, uint8_t* out) {
  song.audio.writePosition = song.audio.outputBlock;
  MixTick(song.audio);
  ConvertTick(song.audio);
  std::memcpy(out, song.audio.outputBlock, kTickBytes);
}

uint64_t MeasurePass(OfflineSong& song, uint64_t* stepStartTicks) {
  Replayer& r = song.replayer;
  if (LoadFlag(r.musicInitialised) == 0) return 0;
  StartOfflineSong(song);
  // The song moves one entry per advance, so the (count + 1)-th advance brings it back to entry 0.
  // An advance happened in a row tick exactly when a pattern end took patternEndCount off its 4.
  const uint64_t advancesPerPass = uint64_t{r.sequenceCount} + 1;
  uint64_t advances = 0;
  for (uint64_t tick = 1;; ++tick) {
    const bool rowTick = r.speedCounter == 1;
    ReplayerTimingTick(r);   // a row's length does not hang on the notes or the effects
    if (rowTick && r.patternEndCount != 4) {
      if (++advances == advancesPerPass) return tick - 1;
      if (stepStartTicks != nullptr) stepStartTicks[r.sequencePosition] = tick - 1;
    }
  }
}

}  // namespace zelvo
