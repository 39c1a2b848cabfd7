// The music control that start-up and shutdown call: MusicInit opens the sound output with the
// replayer's tick, MusicStart starts it and only then lets the replayer play, MusicStop stops the
// sound before the replayer is cleared.
#pragma once

#include "audio/audio_control.h"
#include "replayer/replayer_state.h"
#include "replayer/sequencer.h"

namespace zelvo {

// The music of the program: the replayer, the sound output it drives, and the context its tick gets.
struct Music {
  Replayer replayer;
  SoundOutput output;
  ReplayerBinding binding;
};

// Clears the replayer, sets up the sound output with ReplayerTick as the tick routine (its outcome is not
// looked at) and marks the music initialised.
void MusicInit(Music& music, LoopingSound& sound, StreamTiming& timing);

// Unless MusicInit has not run: starts the sound output, and after it returns marks the music playing
// (so the two blocks rendered inside the start are silence).
void MusicStart(Music& music);

// Unless MusicInit has not run: a sound device that went away is noticed and looked for again once a
// second, the music going on silent meanwhile (nowMs: a millisecond clock).
void MusicKeepUp(Music& music, uint32_t nowMs);

// Stops the sound output (the stream thread has ended when it returns), then clears the replayer.
void MusicStop(Music& music);

}  // namespace zelvo
