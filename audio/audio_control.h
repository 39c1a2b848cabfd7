// Audio control: what the music control calls to set the sound output up, start it and stop it. It
// resets the Paula voices, registers the tick routine, and drives the sound stream with RenderBlock as
// the stream's fill routine.
#pragma once

#include "audio/paula_voice.h"
#include "audio/sound_stream.h"
#include "platform/looping_sound.h"
#include "platform/stream_timing.h"

namespace zelvo {

// The sound output of the program: the voices and mixer memory, and the stream that plays them.
struct SoundOutput {
  AudioState audio;
  SoundStream stream;
};

// Resets the voices, registers tickCallback(tickContext), sets up the stream and sets audioOk, also when
// the stream could not be set up (the stream then does nothing: silence). Without a sound device the
// stream runs silent, keeping the music's pace, and looks for one once a second (AudioKeepUp).
void AudioInit(SoundOutput& output, LoopingSound& sound, StreamTiming& timing, TickCallback tickCallback,
               void* tickContext);

// If audioOk: the stream starts (two blocks are rendered first, on this thread).
void AudioStart(SoundOutput& output);

// If audioOk: a device that went away, or none at the start, is noticed and looked for again
// (StreamKeepUp); nowMs is a millisecond clock. Called from the program's main loop.
void AudioKeepUp(SoundOutput& output, uint32_t nowMs);

// If audioOk: the stream stops; the stream thread has ended when it returns.
void AudioStop(SoundOutput& output);

// The stream's fill routine: unless audioOk is 0, mixes ten ticks into the output block and writes it
// into the half that filledHalf names.
void RenderBlock(SoundOutput& output);

}  // namespace zelvo
