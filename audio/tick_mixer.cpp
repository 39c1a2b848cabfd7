// The tick mixer: 882 frames per tick, each voice resampled from its Paula rate to 44100 Hz.
#include "audio/tick_mixer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zelvo {

namespace {

// The gain from a volume of 0..63: (volume x 50) >> 5 gives 0..98, so two voices on one channel can
// never overflow the 32-bit sums or the 16-bit output.
constexpr uint32_t kGainNumerator = 50;
constexpr uint32_t kGainShift = 5;

// The blended samples a voice added over a tick, one per frame mixed, for its peak: kept apart and
// measured after the frames, so that the frame loop only stores them. Blends of two signed bytes fit in
// 16 bits.
struct SampleTrace {
  int16_t samples[kTickFrames];
  int frames = 0;   // frames that added a sample, from the first
};

// Adds the voice's 882 frames into the channels it is heard on and advances it; a part end whose
// repeat part is too short to play switches the voice off for the rest of the tick. The frames are
// mixed in runs: each run goes up to the next part end or the end of the tick, so the frame loop
// itself has no test but its count. With kTrace the samples go into trace as well (null without).
template <bool kLeft, bool kRight, bool kTrace>
void MixFrames(AudioState& audio, PaulaVoice& voice, SampleTrace* trace) {
  MixFrame* out = audio.MixAccumulator;
  const int32_t leftGain = voice.leftGain;
  const int32_t rightGain = voice.rightGain;
  const uint64_t step = (uint64_t{voice.step} << 32) | voice.stepFraction;   // never 0: rate is not 0
  const uint32_t stepWhole = voice.step;
  const uint32_t stepFraction = voice.stepFraction;
  // Position and fraction as one unsigned 64-bit value: the carry out of the fraction goes into the
  // whole bytes in one addition.
  uint64_t pos = (uint64_t{static_cast<uint32_t>(voice.position)} << 32) | voice.positionFraction;
  const int8_t* start = voice.currentStart;
  int32_t partEnd = voice.partEnd;

  int f = 0;
  while (f < kTickFrames) {
    auto position = static_cast<int32_t>(static_cast<uint32_t>(pos >> 32));
    while (position >= partEnd) {     // signed: the end of a part moves next into current
      position -= partEnd;
      start = voice.nextStart;
      voice.currentStart = start;
      const int32_t nextLength = PlayableLength(audio, start, voice.nextLength);
      if (nextLength < 3) {
        voice.dmaOn = 0;              // frames already added stay; the rest of the tick adds nothing
        pos = (uint64_t{static_cast<uint32_t>(position)} << 32) | (pos & 0xFFFFFFFFu);
        voice.position = position;
        voice.positionFraction = static_cast<uint32_t>(pos);
        voice.partEnd = partEnd;
        if constexpr (kTrace) trace->frames = f;
        return;
      }
      voice.currentLength = nextLength;
      partEnd = nextLength;
    }
    pos = (uint64_t{static_cast<uint32_t>(position)} << 32) | (pos & 0xFFFFFFFFu);

    // The frames before the position reaches partEnd: the smallest n with pos + n x step at or beyond
    // partEnd. partEnd - position is at least 1 and, taken modulo 2^32, exact for any signed position.
    const uint32_t bytesToEnd = static_cast<uint32_t>(partEnd) - static_cast<uint32_t>(position);
    const uint64_t toEnd = (uint64_t{bytesToEnd} << 32) - (pos & 0xFFFFFFFFu);
    const uint64_t framesToEnd = (toEnd + step - 1) / step;
    const int run = framesToEnd < static_cast<uint64_t>(kTickFrames - f) ? static_cast<int>(framesToEnd)
                                                                         : kTickFrames - f;
    // Whole bytes and fraction kept apart inside the run: the fraction's carry goes into the bytes.
    // A run never crosses partEnd, so the 64-bit index takes the same values as the 32-bit position.
    int64_t index = position;
    auto fraction = static_cast<uint32_t>(pos);
    MixFrame* const runEnd = out + f + run;
    [[maybe_unused]] int16_t* traced = nullptr;
    if constexpr (kTrace) traced = trace->samples + f;
#if defined(__GNUC__)
#pragma GCC unroll 4   // four frames per pass: the loop's own count and jump cost less per frame
#endif
    for (MixFrame* frame = out + f; frame != runEnd; ++frame) {
      // At the last byte of a part the look-ahead byte is the one that follows the part in memory,
      // not the first byte of the repeat part.
      const int8_t* byte = start + index;
      const int32_t s = BlendSample(byte[0], byte[1], fraction);
      if constexpr (kLeft) frame->left += s * leftGain;
      if constexpr (kRight) frame->right += s * rightGain;
      if constexpr (kTrace) *traced++ = static_cast<int16_t>(s);
      const uint32_t sum = fraction + stepFraction;
      index += int64_t{stepWhole} + (sum < fraction ? 1 : 0);
      fraction = sum;
    }
    pos = (uint64_t{static_cast<uint32_t>(index)} << 32) | fraction;
    f += run;
  }
  voice.position = static_cast<int32_t>(static_cast<uint32_t>(pos >> 32));
  voice.positionFraction = static_cast<uint32_t>(pos);
  voice.partEnd = partEnd;
  if constexpr (kTrace) trace->frames = kTickFrames;
}

// MixVoice, with the samples of a voice that is heard traced into trace when kTrace (null without).
// Always inlined, so that MixVoice stays one function with its frame loops in it, as fast as without
// the trace.
template <bool kTrace>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void MixVoiceFrames(AudioState& audio, PaulaVoice& voice, SampleTrace* trace) {
  if (voice.dmaOn == 0 || voice.volume == 0 || voice.currentLength == 0 || voice.rate == 0) return;

  voice.step = voice.rate / kOutputRate;
  voice.stepFraction = static_cast<uint32_t>((uint64_t{voice.rate % kOutputRate} << 32) / kOutputRate);

  const uint32_t g = (voice.volume * kGainNumerator) >> kGainShift;
  voice.leftGain = static_cast<int32_t>(g * voice.pan * 256);
  voice.rightGain = static_cast<int32_t>(g * (voice.pan ^ 255) * 256);

  if (voice.currentLength < 3) {
    voice.dmaOn = 0;
    return;
  }
  voice.partEnd = voice.currentLength;

  // A zero gain adds nothing, so a voice panned hard to one side only touches that channel; a muted
  // voice touches neither but moves through its sample exactly as when it is heard.
  if (((uint32_t{audio.muteMask} >> voice.voiceNumber) & 1u) != 0) {
    MixFrames<false, false, false>(audio, voice, trace);
  } else if (voice.leftGain != 0 && voice.rightGain != 0) {
    MixFrames<true, true, kTrace>(audio, voice, trace);
  } else if (voice.leftGain != 0) {
    MixFrames<true, false, kTrace>(audio, voice, trace);
  } else {
    MixFrames<false, true, kTrace>(audio, voice, trace);
  }
}

// The peak of what a voice added over a tick, in the output's units: the gains are never negative, so
// its largest addition to a channel is the largest size of a sample times that channel's gain.
uint16_t PeakOf(const SampleTrace& trace, const PaulaVoice& voice) {
  int32_t low = 0;
  int32_t high = 0;
  for (int f = 0; f < trace.frames; ++f) {   // a plain loop over 16-bit values: the compiler vectorises it
    low = std::min<int32_t>(low, trace.samples[f]);
    high = std::max<int32_t>(high, trace.samples[f]);
  }
  const int64_t size = std::max(high, -low);
  const int64_t gain = std::max(voice.leftGain, voice.rightGain);
  return static_cast<uint16_t>(std::min<int64_t>((size * gain) >> 16, 32767));
}

}  // namespace

void MixTick(AudioState& audio) {
  std::memset(audio.MixAccumulator, 0, sizeof audio.MixAccumulator);
  if (audio.tickCallback != nullptr) audio.tickCallback(audio.tickContext);
  for (PaulaVoice& voice : audio.voices) MixVoice(audio, voice);
}

void MixTick(AudioState& audio, VoicePeaks& peaks) {
  std::memset(audio.MixAccumulator, 0, sizeof audio.MixAccumulator);
  if (audio.tickCallback != nullptr) audio.tickCallback(audio.tickContext);
  for (int v = 0; v < kVoiceCount; ++v) peaks.level[v] = MixVoiceWithPeak(audio, audio.voices[v]);
}

void MixVoice(AudioState& audio, PaulaVoice& voice) {
  MixVoiceFrames<false>(audio, voice, nullptr);
}

uint16_t MixVoiceWithPeak(AudioState& audio, PaulaVoice& voice) {
  SampleTrace trace;   // on the stack: 1.7 KB, nothing allocated
  MixVoiceFrames<true>(audio, voice, &trace);
  return PeakOf(trace, voice);
}

void ConvertTick(AudioState& audio) {
  uint8_t* out = audio.writePosition;
  for (const MixFrame& frame : audio.MixAccumulator) {
    const auto left = static_cast<uint16_t>(frame.left >> 16);
    const auto right = static_cast<uint16_t>(frame.right >> 16);
    // One 32-bit store per frame where the machine is little-endian: left in the first two bytes.
    if constexpr (std::endian::native == std::endian::little) {
      const uint32_t word = uint32_t{left} | uint32_t{right} << 16;
      std::memcpy(out, &word, sizeof word);
    } else {
      out[0] = static_cast<uint8_t>(left);
      out[1] = static_cast<uint8_t>(left >> 8);
      out[2] = static_cast<uint8_t>(right);
      out[3] = static_cast<uint8_t>(right >> 8);
    }
    out += kOutputFrameBytes;
  }
}

}  // namespace zelvo
