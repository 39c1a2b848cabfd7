// The mixer mixes whole runs of frames between part ends; these tests hold it against a plain
// frame-by-frame mixer that tests for the part end before every frame, over many random voices, and
// the peak it notes for each voice against the sums of that voice mixed alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// The peak of sums that one voice alone added to, as the mixer reports a voice's peak.
uint16_t ReferencePeak(const AudioState& audio) {
  int64_t peak = 0;
  for (const MixFrame& frame : audio.MixAccumulator) {
    peak = std::max({peak, std::abs(int64_t{frame.left}), std::abs(int64_t{frame.right})});
  }
  return static_cast<uint16_t>(std::min<int64_t>(peak >> 16, 32767));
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
  int loudPeaks = 0;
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
    // Every other round asks for the voice's peak, which must leave the frames as they are.
    const bool withPeak = round % 2 == 1;
    uint16_t peak = 0;
    if (withPeak) {
      peak = MixVoiceWithPeak(*runs, runs->voices[k]);
    } else {
      MixVoice(*runs, runs->voices[k]);
    }
    ReferenceMixVoice(*frames, frames->voices[k]);
    if (runs->voices[k].currentStart != before) ++partEnds;
    ExpectSameVoice(*runs, runs->voices[k], *frames, frames->voices[k], where);
    ASSERT_EQ(std::memcmp(runs->MixAccumulator, frames->MixAccumulator, sizeof runs->MixAccumulator), 0) << where;
    if (withPeak) {
      EXPECT_EQ(peak, ReferencePeak(*frames)) << where;
      loudPeaks += peak > 1000 ? 1 : 0;
    }
  }
  EXPECT_GT(partEnds, 1000);   // the cases do reach part ends
  EXPECT_GT(loudPeaks, 500);   // and peaks well away from 0
}

// MixVoice mixes eight frames at a time where the machine has vector instructions; MixVoicePlain goes
// frame by frame. Both must leave the same sums and the same voice over the cases where the eight-frame
// blocks could go wrong: runs shorter and longer than a block and not a multiple of it, loops, the
// period's limits (more than a byte per frame, and very slow), volume 0 and the largest, pans to one
// side, both and neither, the loudest bytes, a muted voice, and the traced path of the voice meters.
TEST(MixerRuns, EightFramesAtOnceAgreeWithThePlainPath) {
  std::mt19937 random(23);
  std::vector<int8_t> data(8192);
  for (size_t i = 0; i < data.size(); ++i) {
    // Every fifth pair of bytes spans the whole range: the largest blends either way.
    data[i] = i % 10 == 0 ? int8_t{-128} : i % 10 == 1 ? int8_t{127} : static_cast<int8_t>(random());
  }
  const struct Case {
    uint32_t period, volume, pan, words, repeatWords;
    int32_t position;   // where the voice starts in its first part
    bool muted;
  } cases[] = {
      {428, 63, 255, 2000, 2000, 0, false},  // long runs, hard left
      {428, 63, 0, 2000, 2000, 0, false},    // hard right
      {428, 40, 128, 2000, 2000, 0, false},  // both channels
      {428, 64, 1, 1000, 1000, 0, false},    // volume above 63 is 63; the right nearly all of it
      {64, 63, 254, 3000, 3000, 0, false},   // the shortest period: more than a byte per frame
      {27392, 63, 200, 20, 20, 0, false},    // the longest period: a run of the whole tick in 40 bytes
      {81, 63, 255, 4, 4, 0, false},         // about a byte per frame: runs of 8 frames, then 7 or 9
      {80, 63, 90, 4, 5, 0, false},          // runs around a block's length, two channels
      {160, 50, 255, 4, 7, 3, false},        // runs of about 16 frames, starting mid-part
      {113, 33, 0, 16, 2, 0, false},         // a loop of 4 bytes after the first part
      {300, 20, 77, 100, 1, 0, false},       // a one-shot part: the voice goes off inside the tick
      {200, 0, 255, 100, 100, 0, false},     // volume 0: not mixed, keeps its place
      {200, 63, 255, 100, 37, 150, false},   // a place beyond the part's end: wrapped first
      {428, 63, 180, 50, 50, 0, true},       // muted: advances, adds nothing
  };
  for (const Case& c : cases) {
    for (const bool traced : {false, true}) {
      const std::string where = "case " + std::to_string(&c - cases) + (traced ? " traced" : "");
      auto vector = std::make_unique<AudioState>();
      AudioReset(*vector);
      SelectVoice(*vector, 1);
      SetSampleStart(*vector, data.data() + 100);
      SetSampleLength(*vector, c.words);
      SetVoiceDma(*vector, 1);
      SetSampleStart(*vector, data.data() + 4100);
      SetSampleLength(*vector, c.repeatWords);
      SetPeriod(*vector, c.period);
      SetVolume(*vector, c.volume);
      vector->voices[1].pan = c.pan;
      vector->voices[1].position = c.position;
      vector->muteMask = c.muted ? 2 : 0;
      // Sums already there: the voice adds to them.
      for (MixFrame& frame : vector->MixAccumulator) {
        frame = {static_cast<int32_t>(random() % 2000000) - 1000000, static_cast<int32_t>(random() % 2000000) - 1000000};
      }
      auto plain = std::make_unique<AudioState>(*vector);
      for (int tick = 0; tick < 3; ++tick) {
        if (traced) {
          MixVoiceWithPeak(*vector, vector->voices[1]);
        } else {
          MixVoice(*vector, vector->voices[1]);
        }
        MixVoicePlain(*plain, plain->voices[1]);
        const std::string at = where + " tick " + std::to_string(tick);
        ExpectSameVoice(*vector, vector->voices[1], *plain, plain->voices[1], at);
        ASSERT_EQ(std::memcmp(vector->MixAccumulator, plain->MixAccumulator, sizeof plain->MixAccumulator), 0) << at;
      }
    }
  }
}

// A voice's peak in a whole tick is that of the sums when it is mixed alone; a muted voice adds nothing
// and has none, and the four voices of one tick each get their own.
TEST(MixerRuns, PeaksOfATickAreEachVoicesAlone) {
  std::vector<int8_t> data(1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int8_t>((i * 37) % 251 - 125);
  const struct { uint32_t period, volume; } voices[4] = {{300, 64}, {123, 20}, {900, 63}, {457, 1}};
  for (const int mask : {0, 2, 15}) {
    const auto muteMask = static_cast<uint8_t>(mask);
    auto audio = std::make_unique<AudioState>();
    AudioReset(*audio);
    for (uint32_t k = 0; k < 4; ++k) {
      SelectVoice(*audio, k);
      SetSampleStart(*audio, data.data() + 100 * k);
      SetSampleLength(*audio, 200);
      SetVoiceDma(*audio, 1);
      SetPeriod(*audio, voices[k].period);
      SetVolume(*audio, voices[k].volume);
    }
    audio->muteMask = muteMask;
    for (int tick = 0; tick < 3; ++tick) {
      uint16_t alone[4];
      for (int k = 0; k < 4; ++k) {
        auto solo = std::make_unique<AudioState>(*audio);
        solo->muteMask = static_cast<uint8_t>(muteMask | (0xF & ~(1 << k)));
        MixTick(*solo);
        alone[k] = ReferencePeak(*solo);
      }
      auto plain = std::make_unique<AudioState>(*audio);
      MixTick(*plain);
      VoicePeaks peaks{};
      MixTick(*audio, peaks);
      ASSERT_EQ(std::memcmp(plain->MixAccumulator, audio->MixAccumulator, sizeof audio->MixAccumulator), 0);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(peaks.level[k], alone[k]) << "voice " << k << " mask " << mask;
        EXPECT_EQ(peaks.level[k] == 0, ((muteMask >> k) & 1) != 0) << "voice " << k << " mask " << mask;
      }
    }
  }
}

}  // namespace
}  // namespace zelvo
