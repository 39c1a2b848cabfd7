// The tick mixer: every tick (882 frames, 20 ms) it calls the tick routine, then resamples the four
// Paula voices to 44100 Hz with a light linear blend and sums them into 32-bit accumulators, whose upper
// 16 bits become the 16-bit stereo output. Integer only: two correct mixers give the same bytes.
#pragma once

#include "audio/paula_voice.h"

namespace zelvo {

// The sample between two neighbouring bytes: s0 plus the difference times the top 14 bits of the
// fraction, shifted by 16 (arithmetic, rounding down). The shift is 2 more than the weight's width, so
// the blend reaches at most a quarter of the way towards s1 - kept on purpose: it is the sound.
inline int32_t BlendSample(int32_t s0, int32_t s1, uint32_t fraction) {
  const auto weight = static_cast<int32_t>(fraction >> 18);
  return s0 + (((s1 - s0) * weight) >> 16);
}

// Each voice's peak over one tick: the largest size of what it added to the sums, in the units of the
// output (the sums' upper 16 bits, 0..32767); 0 for a voice that added nothing (off, silent or muted).
struct VoicePeaks {
  uint16_t level[kVoiceCount];
};

// Each voice's own output over one tick, frame by frame, in the units of VoicePeaks (a sample times the
// louder of its two gains): what a scope draws. 0 where the voice added nothing.
struct VoiceSamples {
  int16_t sample[kVoiceCount][kTickFrames];
};

// One tick: clears the accumulator, calls the tick routine, then mixes voices 0, 1, 2 and 3.
void MixTick(AudioState& audio);
// The same tick, the same sums, with each voice's peak noted on the way into peaks.
void MixTick(AudioState& audio, VoicePeaks& peaks);
// The same again, with each voice's output kept in samples as well.
void MixTick(AudioState& audio, VoicePeaks& peaks, VoiceSamples& samples);

// Adds one voice's 882 frames to the accumulator and advances it; a voice that is off, silent, empty
// or has no rate is left out and keeps its place. A voice in audio.muteMask advances but adds nothing.
void MixVoice(AudioState& audio, PaulaVoice& voice);
// MixVoice one frame at a time, without the vector instructions that MixVoice uses where the machine
// has them: the same sums and the same voice afterwards.
void MixVoicePlain(AudioState& audio, PaulaVoice& voice);
// MixVoice that also returns the voice's peak over the tick, as VoicePeaks counts it.
uint16_t MixVoiceWithPeak(AudioState& audio, PaulaVoice& voice);

// Writes the accumulator as 882 stereo frames (upper 16 bits of each sum) at writePosition.
void ConvertTick(AudioState& audio);

}  // namespace zelvo
