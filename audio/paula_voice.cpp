// Paula's four voices as registers: reset, selection, and the writes the replayer makes every tick.
#include "audio/paula_voice.h"

#include <cstring>

namespace zelvo {

namespace {

// Fixed stereo placement, as on the Amiga: voices 0 and 3 left, 1 and 2 right.
constexpr uint32_t kVoicePan[kVoiceCount] = {255, 0, 0, 255};

// Period limits as a signed 16-bit value: 64 plays 55420 bytes per second, 27392 (0x6B00) plays 129.
constexpr int16_t kMinPeriod = 64;
constexpr int16_t kMaxPeriod = 27392;

// Paula's volume register is 0..64, but full volume plays as 63 here.
constexpr uint32_t kMaxVolume = 63;

PaulaVoice& Selected(AudioState& audio) { return audio.voices[audio.selectedVoice]; }

}  // namespace

void AudioReset(AudioState& audio) {
  std::memset(&audio, 0, sizeof audio);
  for (int k = 0; k < kVoiceCount; ++k) {
    PaulaVoice& voice = audio.voices[k];
    voice.voiceNumber = static_cast<uint8_t>(k);
    voice.nextStart = audio.SilentSample;
    voice.currentStart = audio.SilentSample;
    voice.pan = kVoicePan[k];
  }
}

void SelectVoice(AudioState& audio, uint32_t voice) { audio.selectedVoice = static_cast<uint8_t>(voice & 3); }

void SetPeriod(AudioState& audio, uint32_t period) {
  PaulaVoice& voice = Selected(audio);
  const auto p = static_cast<uint16_t>(period);   // the upper 16 bits are ignored
  if (p == 0) {
    voice.dmaOn = 0;                              // rate keeps its value
    return;
  }
  auto clamped = static_cast<int16_t>(p);         // 0x8000..0xFFFF read as negative: clamped up to 64
  if (clamped < kMinPeriod) clamped = kMinPeriod;
  if (clamped > kMaxPeriod) clamped = kMaxPeriod;
  voice.rate = kPaulaClock / static_cast<uint32_t>(clamped);
}

void SetVolume(AudioState& audio, uint32_t volume) {
  uint32_t v = volume & 0xFF;
  if (v > kMaxVolume) v = kMaxVolume;
  Selected(audio).volume = v;
}

void SetSampleStart(AudioState& audio, const int8_t* address) {
  if (address != nullptr) Selected(audio).nextStart = address;
}

void SetSampleLength(AudioState& audio, uint32_t words) {
  PaulaVoice& voice = Selected(audio);
  if (words == 0) {
    voice.dmaOn = 0;                              // stops at once; the length register keeps its value
    return;
  }
  voice.nextLength = static_cast<int32_t>(2 * words);
}

void SetVoiceDma(AudioState& audio, uint32_t on) {
  PaulaVoice& voice = Selected(audio);
  if (on == 0) {
    voice.dmaOn = 0;
    return;
  }
  voice.position = 0;
  voice.positionFraction = 0;
  voice.currentStart = voice.nextStart;
  voice.currentLength = PlayableLength(audio, voice.nextStart, voice.nextLength);
  voice.dmaOn = voice.currentLength == 0 ? 0 : 1;
}

int32_t PlayableLength(const AudioState& audio, const int8_t* start, int32_t length) {
  // The mixer reads one byte beyond the byte it plays. A voice switched on with a length but no start
  // would play SilentSample, which has room for 15 bytes and that one look-ahead byte.
  if (start == audio.SilentSample && length > kSilentSampleBytes - 1) return kSilentSampleBytes - 1;
  return length;
}

}  // namespace zelvo
