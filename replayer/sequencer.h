// The song sequencer: counts the ticks of a row, steps each voice through its pattern and the sequence
// (starting notes), then runs the voice effects - once per tick, as the mixer's tick routine.
#pragma once

#include "audio/paula_voice.h"
#include "replayer/replayer_state.h"

namespace zelvo {

// The tick routine's context: the replayer and the Paula voices it drives.
struct ReplayerBinding {
  Replayer* replayer;
  AudioState* audio;
};

// Sets every byte of the Replayer, its VoiceStates and SongData to 0.
void ReplayerReset(Replayer& replayer);

// One tick: nothing unless initialised and playing; on a row tick steps voices 0..3, then runs the
// effects of voices 0..3.
void ReplayerTick(Replayer& replayer, AudioState& audio);

// ReplayerTick's row timing alone: the row count, the pattern ends and the sequence steps, exactly as
// ReplayerTick moves them, without starting notes or running effects (the voices' sound is left as it
// is). Measuring a song's length needs no more.
void ReplayerTimingTick(Replayer& replayer);

// ReplayerTick as a TickCallback; context is a ReplayerBinding.
void ReplayerTickCallback(void* context);

// One row of one voice: pattern end and sequence step, portamento, note start.
void StepVoiceRow(Replayer& replayer, VoiceState& voice, AudioState& audio);

// The part of a row that moves a voice on: at its pattern's end, back to row 0 of the pattern that the
// next sequence entry gives it (the first voice to end in a row moves the song to that entry).
void StepVoicePattern(Replayer& replayer, VoiceState& voice);

}  // namespace zelvo
