// The music control: the order in which the replayer and the sound output are set up, started and
// stopped.
#include "replayer/music_control.h"

namespace zelvo {

void MusicInit(Music& music, LoopingSound& sound, StreamTiming& timing) {
  ReplayerReset(music.replayer);
  music.binding = ReplayerBinding{&music.replayer, &music.output.audio};
  AudioInit(music.output, sound, timing, ReplayerTickCallback, &music.binding);
  StoreFlag(music.replayer.musicInitialised, 1);
}

void MusicStart(Music& music) {
  if (LoadFlag(music.replayer.musicInitialised) == 0) return;
  AudioStart(music.output);
  StoreFlag(music.replayer.musicPlaying, 1);
}

void MusicKeepUp(Music& music, uint32_t nowMs) {
  if (LoadFlag(music.replayer.musicInitialised) == 0) return;
  AudioKeepUp(music.output, nowMs);
}

void MusicStop(Music& music) {
  AudioStop(music.output);
  ReplayerReset(music.replayer);
}

}  // namespace zelvo
