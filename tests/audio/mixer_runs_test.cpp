// The mixer mixes whole runs of frames between part ends; these tests hold it against a plain
// frame-by-frame mixer that tests for the part end before every frame, over many random voices.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "audio/tick_mixer.h"

namespace zelvo {
namespace {

// The frame-by-frame reference: the same rules, one frame at a time, the part end tested every frame.
void ReferenceMixVoice(AudioState& audio, PaulaVoice& voice) {
  if (voice.dmaOn == 0 || voice.volume == 0 || voice.currentLength == 0 || voice.rate == 0) return;
  voice.step = voice.rate / kOutputRate;
  voice.stepFraction = static_cast<uint32_t>((uint64_t{voice.rate % kOutputRate} << 32) / kOutputRate);
  const uint32_t g = (voice.volume * 50) >> 5;
  voice.leftGain = static_cast<int32_t>(g * voice.pan * 256);
  voice.rightGain = static_cast<int32_t>(g * (voice.pan ^ 255) * 256);
  if (voice.currentLength < 3) {
    voice.dmaOn = 0;
    return;
  }
  voice.partEnd = voice.currentLength;
  for (int f = 0; f < kTickFrames; ++f) {
    while (voice.position >= voice.partEnd) {
      voice.position -= voice.partEnd;
      voice.currentStart = voice.nextStart;
      const int32_t next = PlayableLength(audio, voice.nextStart, voice.nextLength);
      if (next < 3) {
        voice.dmaOn = 0;
        return;
      }
      voice.currentLength = next;
      voice.partEnd = next;
    }
    const int8_t* byte = voice.currentStart + voice.position;
    const int32_t s = BlendSample(byte[0], byte[1], voice.positionFraction);
    audio.MixAccumulator[f].left += s * voice.leftGain;
    audio.MixAccumulator[f].right += s * voice.rightGain;
    const uint64_t pos = (uint64_t{static_cast<uint32_t>(voice.position)} << 32) + voice.positionFraction +
                         ((uint64_t{voice.step} << 32) | voice.stepFraction);
    voice.position = static_cast<int32_t>(static_cast<uint32_t>(pos >> 32));
    voice.positionFraction = static_cast<uint32_t>(pos);
  }
}

// Where a voice's part starts, with each mixer's own silent sample seen as the same place.
const int8_t* PartStart(const AudioState& audio, const PaulaVoice& voice) {
  return voice.currentStart == audio.SilentSample ? nullptr : voice.currentStart;
}

void ExpectSameVoice(const AudioState& runs, const PaulaVoice& a, const AudioState& frames, const PaulaVoice& b,
                     const std::string& where) {
  EXPECT_EQ(a.dmaOn, b.dmaOn) << where;
  EXPECT_EQ(a.position, b.position) << where;
  EXPECT_EQ(a.positionFraction, b.positionFraction) << where;
  EXPECT_EQ(PartStart(runs, a), PartStart(frames, b)) << where;
  EXPECT_EQ(a.currentLength, b.currentLength) << where;
  EXPECT_EQ(a.partEnd, b.partEnd) << where;
  EXPECT_EQ(a.step, b.step) << where;
  EXPECT_EQ(a.stepFraction, b.stepFraction) << where;
}

// Random register writes on one voice of two mixers, then one tick each; accumulators and voices must
// agree. Parts are short (many part ends per tick), of every length from 1 byte up, with repeat parts
// too short to play, on the silent sample, and with positions already beyond the part's end.
TEST(MixerRuns, AgreeWithTheFrameByFrameMixer) {
  std::mt19937 random(12);
  std::vector<int8_t> data(4096 + 512);
  for (int8_t& byte : data) byte = static_cast<int8_t>(random());
  auto runs = std::make_unique<AudioState>();
  auto frames = std::make_unique<AudioState>();
  AudioReset(*runs);
  AudioReset(*frames);
  auto pick = [&](uint32_t below) { return static_cast<uint32_t>(random() % below); };

  int partEnds = 0;
  for (int round = 0; round < 3000; ++round) {
    const uint32_t k = pick(4);
    const uint32_t choice = pick(10);
    const int8_t* start = choice == 0 ? nullptr : data.data() + pick(4096);
    // Lengths in words: mostly short, sometimes one word (too short to repeat), sometimes long.
    const uint32_t words = choice < 3 ? 1 + pick(3) : (choice < 8 ? 1 + pick(40) : 1 + pick(250));
    const uint32_t repeatWords = pick(6) == 0 ? 1 : 1 + pick(60);
    const uint32_t period = pick(8) == 0 ? pick(0x10000) : 64 + pick(1000);
    const uint32_t volume = 1 + pick(63);
    const bool restart = pick(3) != 0;
    const int32_t jump = pick(8) == 0 ? static_cast<int32_t>(pick(300)) : -1;
    for (AudioState* audio : {runs.get(), frames.get()}) {
      SelectVoice(*audio, k);
      if (restart) {
        if (start != nullptr) SetSampleStart(*audio, start);
        SetSampleLength(*audio, words);
        SetVoiceDma(*audio, 1);
      }
      SetSampleStart(*audio, data.data() + (repeatWords * 7) % 4096);
      SetSampleLength(*audio, repeatWords);
      SetPeriod(*audio, period);
      SetVolume(*audio, volume);
      if (jump >= 0) audio->voices[k].position = jump;   // a place past the part's end is wrapped first
      std::memset(audio->MixAccumulator, 0, sizeof audio->MixAccumulator);
    }
    const std::string where = "round " + std::to_string(round);
    const int8_t* before = runs->voices[k].currentStart;
    MixVoice(*runs, runs->voices[k]);
    ReferenceMixVoice(*frames, frames->voices[k]);
    if (runs->voices[k].currentStart != before) ++partEnds;
    ExpectSameVoice(*runs, runs->voices[k], *frames, frames->voices[k], where);
    ASSERT_EQ(std::memcmp(runs->MixAccumulator, frames->MixAccumulator, sizeof runs->MixAccumulator), 0) << where;
  }
  EXPECT_GT(partEnds, 1000);   // the cases do reach part ends
}

}  // namespace
}  // namespace zelvo
