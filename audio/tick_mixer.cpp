// The tick mixer: 882 frames per tick, each voice resampled from its Paula rate to 44100 Hz.
#include "audio/tick_mixer.h"

#include <cstring>

namespace zelvo {

namespace {

// The gain from a volume of 0..63: (volume x 50) >> 5 gives 0..98, so two voices on one channel can
// never overflow the 32-bit sums or the 16-bit output.
constexpr uint32_t kGainNumerator = 50;
constexpr uint32_t kGainShift = 5;

// Adds the voice's 882 frames into the channels it is heard on and advances it; a part end whose
// repeat part is too short to play switches the voice off for the rest of the tick.
template <bool kLeft, bool kRight>
void MixFrames(AudioState& audio, PaulaVoice& voice) {
  MixFrame* out = audio.MixAccumulator;
  const int32_t leftGain = voice.leftGain;
  const int32_t rightGain = voice.rightGain;
  const uint64_t step = (uint64_t{voice.step} << 32) | voice.stepFraction;
  // Position and fraction as one unsigned 64-bit value: the carry out of the fraction goes into the
  // whole bytes in one addition.
  uint64_t pos = (uint64_t{static_cast<uint32_t>(voice.position)} << 32) | voice.positionFraction;
  const int8_t* start = voice.currentStart;
  int32_t partEnd = voice.partEnd;

  for (int f = 0; f < kTickFrames; ++f) {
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
        return;
      }
      voice.currentLength = nextLength;
      partEnd = nextLength;
    }
    pos = (uint64_t{static_cast<uint32_t>(position)} << 32) | (pos & 0xFFFFFFFFu);

    // At the last byte of a part the look-ahead byte is the one that follows the part in memory,
    // not the first byte of the repeat part.
    const int32_t s = BlendSample(start[position], start[position + 1], static_cast<uint32_t>(pos));
    if constexpr (kLeft) out[f].left += s * leftGain;
    if constexpr (kRight) out[f].right += s * rightGain;
    pos += step;
  }
  voice.position = static_cast<int32_t>(static_cast<uint32_t>(pos >> 32));
  voice.positionFraction = static_cast<uint32_t>(pos);
  voice.partEnd = partEnd;
}

}  // namespace

void MixTick(AudioState& audio) {
  std::memset(audio.MixAccumulator, 0, sizeof audio.MixAccumulator);
  if (audio.tickCallback != nullptr) audio.tickCallback(audio.tickContext);
  for (PaulaVoice& voice : audio.voices) MixVoice(audio, voice);
}

void MixVoice(AudioState& audio, PaulaVoice& voice) {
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
    MixFrames<false, false>(audio, voice);
  } else if (voice.leftGain != 0 && voice.rightGain != 0) {
    MixFrames<true, true>(audio, voice);
  } else if (voice.leftGain != 0) {
    MixFrames<true, false>(audio, voice);
  } else {
    MixFrames<false, true>(audio, voice);
  }
}

void ConvertTick(AudioState& audio) {
  uint8_t* out = audio.writePosition;
  for (const MixFrame& frame : audio.MixAccumulator) {
    const auto left = static_cast<uint16_t>(frame.left >> 16);
    const auto right = static_cast<uint16_t>(frame.right >> 16);
    out[0] = static_cast<uint8_t>(left);
    out[1] = static_cast<uint8_t>(left >> 8);
    out[2] = static_cast<uint8_t>(right);
    out[3] = static_cast<uint8_t>(right >> 8);
    out += kOutputFrameBytes;
  }
}

}  // namespace zelvo
