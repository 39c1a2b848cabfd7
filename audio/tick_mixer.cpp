// The tick mixer: 882 frames per tick, each voice resampled from its Paula rate to 44100 Hz.
#include "audio/tick_mixer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

// SSE2 is always there on x86-64; a build that wants the smallest code (the Windows intro) mixes frame by
// frame instead, with the same bytes.
#if defined(__SSE2__) && !defined(ZELVO_MIX_FRAME_BY_FRAME)
#define ZELVO_VECTOR_MIX 1
#else
#define ZELVO_VECTOR_MIX 0
#endif
#if ZELVO_VECTOR_MIX
#include <emmintrin.h>
#endif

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

#if ZELVO_VECTOR_MIX
constexpr bool kHaveVectorMix = true;

// The per-voice constants of the eight-frame blocks: where each frame of a block lies from the block's
// first position, and the two gains side by side as the accumulator holds its channels.
struct VectorSteps {
  int64_t offset[8];   // i x step, 32.32: the whole bytes carry exactly as frame by frame
  __m128i fractionLow;   // the fractions' part of offsets 0..3 and 4..7, modulo 2^32
  __m128i fractionHigh;
  __m128i gains;         // 16-bit words leftGain / 256, 0, rightGain / 256, 0, twice
};

VectorSteps MakeVectorSteps(uint64_t step, int32_t leftGain, int32_t rightGain) {
  VectorSteps v;
  uint32_t fractions[8];
  for (int i = 0; i < 8; ++i) {
    v.offset[i] = static_cast<int64_t>(step * static_cast<uint64_t>(i));
    fractions[i] = static_cast<uint32_t>(v.offset[i]);
  }
  v.fractionLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions));
  v.fractionHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fractions + 4));
  // A gain is volume x pan x 256 with volume x pan at most 98 x 255: the part above the 256 fits a
  // signed 16-bit word, and a blended sample times 256 fits one too.
  const auto l = static_cast<int16_t>(leftGain >> 8);
  const auto r = static_cast<int16_t>(rightGain >> 8);
  v.gains = _mm_setr_epi16(l, 0, r, 0, l, 0, r, 0);
  return v;
}

// Eight frames from position pos (32.32, signed whole bytes) added into out[0..7]; their blended
// samples go to traced when it is not null. Each frame's position is pos plus its own offset, so
// the bytes read and the weights are those of the frame-by-frame loop.
inline void MixEightFrames(const VectorSteps& v, const int8_t* start, int64_t pos, MixFrame* out,
                           int16_t* traced) {
  __m128i pairs = _mm_setzero_si128();   // byte and look-ahead byte of each frame, 16 bits each
#define ZELVO_FETCH(i)                                                                         \
  {                                                                                            \
    uint16_t pair;                                                                             \
    std::memcpy(&pair, start + ((pos + v.offset[i]) >> 32), sizeof pair);                      \
    pairs = _mm_insert_epi16(pairs, pair, i);                                                  \
  }
  ZELVO_FETCH(0) ZELVO_FETCH(1) ZELVO_FETCH(2) ZELVO_FETCH(3)
  ZELVO_FETCH(4) ZELVO_FETCH(5) ZELVO_FETCH(6) ZELVO_FETCH(7)
#undef ZELVO_FETCH
  // Little-endian: the frame's byte is the low half of its word, the look-ahead byte the high half.
  const __m128i s0 = _mm_srai_epi16(_mm_slli_epi16(pairs, 8), 8);
  const __m128i s1 = _mm_srai_epi16(pairs, 8);
  const __m128i fraction = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(pos)));
  const __m128i weights = _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(fraction, v.fractionLow), 18),
                                          _mm_srli_epi32(_mm_add_epi32(fraction, v.fractionHigh), 18));
  // (s1 - s0) x weight >> 16 is the high half of the 16 x 16-bit product, rounded down as in BlendSample.
  const __m128i samples = _mm_add_epi16(s0, _mm_mulhi_epi16(_mm_sub_epi16(s1, s0), weights));
  if (traced != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(traced), samples);
  const __m128i scaled = _mm_slli_epi16(samples, 8);
  const __m128i low = _mm_unpacklo_epi16(scaled, scaled);
  const __m128i high = _mm_unpackhi_epi16(scaled, scaled);
  const __m128i quads[4] = {_mm_unpacklo_epi32(low, low), _mm_unpackhi_epi32(low, low),
                            _mm_unpacklo_epi32(high, high), _mm_unpackhi_epi32(high, high)};
  for (int q = 0; q < 4; ++q) {
    auto* acc = reinterpret_cast<__m128i*>(out + 2 * q);
    _mm_storeu_si128(acc, _mm_add_epi32(_mm_loadu_si128(acc), _mm_madd_epi16(quads[q], v.gains)));
  }
}
#else
constexpr bool kHaveVectorMix = false;
struct VectorSteps {};
#endif

// Adds the voice's 882 frames into the channels it is heard on and advances it; a part end whose
// repeat part is too short to play switches the voice off for the rest of the tick. The frames are
// mixed in runs: each run goes up to the next part end or the end of the tick, so the frame loop
// itself has no test but its count. With kTrace the samples go into trace as well (null without).
// With kVector the runs go eight frames at a time where the machine has the instructions for it.
template <bool kLeft, bool kRight, bool kTrace, bool kVector>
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
  [[maybe_unused]] VectorSteps vector;
  [[maybe_unused]] bool vectorReady = false;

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
    MixFrame* first = out + f;
#if ZELVO_VECTOR_MIX
    if constexpr (kVector && (kLeft || kRight)) {
      if (run >= 8) {
        if (!vectorReady) {
          vector = MakeVectorSteps(step, kLeft ? leftGain : 0, kRight ? rightGain : 0);
          vectorReady = true;
        }
        // Signed whole bytes: a run never crosses partEnd, and the position may start below 0.
        int64_t at = static_cast<int64_t>(static_cast<uint64_t>(index) << 32) | fraction;
        const int64_t blockStep = vector.offset[4] * 2;
        for (; runEnd - first >= 8; first += 8) {
          MixEightFrames(vector, start, at, first, traced);
          if constexpr (kTrace) traced += 8;
          at += blockStep;
        }
        index = at >> 32;
        fraction = static_cast<uint32_t>(at);
      }
    }
#endif
#if defined(__GNUC__)
#pragma GCC unroll 4   // four frames per pass: the loop's own count and jump cost less per frame
#endif
    for (MixFrame* frame = first; frame != runEnd; ++frame) {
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
template <bool kTrace, bool kVector = kHaveVectorMix>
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
    MixFrames<false, false, false, false>(audio, voice, trace);
  } else if (voice.leftGain != 0 && voice.rightGain != 0) {
    MixFrames<true, true, kTrace, kVector>(audio, voice, trace);
  } else if (voice.leftGain != 0) {
    MixFrames<true, false, kTrace, kVector>(audio, voice, trace);
  } else {
    MixFrames<false, true, kTrace, kVector>(audio, voice, trace);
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

// A voice's traced samples as it sounds at its louder gain; the frames it did not add are 0.
void ScaleTrace(const SampleTrace& trace, const PaulaVoice& voice, int16_t* out) {
  const int64_t gain = std::max(voice.leftGain, voice.rightGain);
  for (int f = 0; f < trace.frames; ++f) out[f] = static_cast<int16_t>((trace.samples[f] * gain) >> 16);
  std::fill(out + trace.frames, out + kTickFrames, int16_t{0});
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

void MixTick(AudioState& audio, VoicePeaks& peaks, VoiceSamples& samples) {
  std::memset(audio.MixAccumulator, 0, sizeof audio.MixAccumulator);
  if (audio.tickCallback != nullptr) audio.tickCallback(audio.tickContext);
  for (int v = 0; v < kVoiceCount; ++v) {
    PaulaVoice& voice = audio.voices[v];
    SampleTrace trace;
    MixVoiceFrames<true>(audio, voice, &trace);
    peaks.level[v] = PeakOf(trace, voice);
    ScaleTrace(trace, voice, samples.sample[v]);
  }
}

void MixVoice(AudioState& audio, PaulaVoice& voice) {
  MixVoiceFrames<false>(audio, voice, nullptr);
}

void MixVoicePlain(AudioState& audio, PaulaVoice& voice) {
#if ZELVO_VECTOR_MIX
  MixVoiceFrames<false, false>(audio, voice, nullptr);
#else
  MixVoice(audio, voice);   // the same path: one copy of the frame loops in the smallest build
#endif
}

uint16_t MixVoiceWithPeak(AudioState& audio, PaulaVoice& voice) {
  SampleTrace trace;   // on the stack: 1.7 KB, nothing allocated
  MixVoiceFrames<true>(audio, voice, &trace);
  return PeakOf(trace, voice);
}

void ConvertTick(AudioState& audio) {
  uint8_t* out = audio.writePosition;
  const MixFrame* from = audio.MixAccumulator;
#if ZELVO_VECTOR_MIX
  // Four frames at a time: the upper halves of the sums, packed to 16 bits (they always fit, so the
  // packing never saturates), are the output's little-endian bytes in order.
  for (; from + 4 <= std::end(audio.MixAccumulator); from += 4, out += 4 * kOutputFrameBytes) {
    const __m128i a = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), 16);
    const __m128i b = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2)), 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a, b));
  }
#endif
  for (; from != std::end(audio.MixAccumulator); ++from) {
    const MixFrame& frame = *from;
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
