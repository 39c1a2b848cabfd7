// The output stage: neutral settings are the mixer's own conversion, stereo separation and gain round
// as documented, clipping is counted and never wraps, the fade ends on silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "audio/tick_mixer.h"
#include "player/output_stage.h"
#include "player/output_stage_vector.h"

namespace zelvo {
namespace {

// Sums across the whole range two voices on one channel can reach.
void RandomSums(MixFrame* sums, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> value(-1637744640, 1624949760);
  for (int f = 0; f < kTickFrames; ++f) sums[f] = {value(random), value(random)};
}

struct Fixture {
  std::unique_ptr<OutputStage> stage = std::make_unique<OutputStage>();
  MixFrame sums[kTickFrames];
  int16_t out[2 * kTickFrames];
};

TEST(OutputStage, NeutralSettingsGiveTheMixersBytes) {
  Fixture x;
  RandomSums(x.sums, 1);
  auto audio = std::make_unique<AudioState>();
  std::memcpy(audio->MixAccumulator, x.sums, sizeof x.sums);
  audio->writePosition = audio->outputBlock;
  ConvertTick(*audio);
  for (const uint32_t percent : {100u, 150u}) {   // above 100 counts as 100
    ConfigureOutputStage(*x.stage, OutputStageSettings{percent, OutputFilter::kNone, false, 0});
    ProcessOutput(*x.stage, x.sums, kTickFrames, 0, FadeWindow{}, x.out);
    for (int i = 0; i < 2 * kTickFrames; ++i) {
      const uint8_t* le = audio->outputBlock + 2 * i;
      ASSERT_EQ(x.out[i], static_cast<int16_t>(le[0] | le[1] << 8)) << i;
    }
  }
  EXPECT_EQ(x.stage->clipped, 0u);
}

// Outside a fade, the stage works in one pass over each block (with both channels in one vector register
// where the processor has 64-bit vector multiplies, otherwise in scalar registers); a block that a fade
// touches goes stage by stage. A fade that starts on a block's last frame with a factor of exactly 1 there
// changes nothing, so every way must give the same frames, clip counts and filter memory, block after block.
TEST(OutputStage, OnePassAgreesWithStageByStage) {
  const OutputStageSettings settings[] = {
      {50, OutputFilter::kA500, true, 0},     {100, OutputFilter::kA500, false, 0},
      {100, OutputFilter::kA1200, false, 0},  {0, OutputFilter::kA1200, true, -35},
      {100, OutputFilter::kNone, true, 0},    {73, OutputFilter::kNone, false, 60},
      {100, OutputFilter::kNone, false, 240}, {20, OutputFilter::kA500, true, 240},
      {35, OutputFilter::kNone, false, 0},    {100, OutputFilter::kA1200, true, 180},
  };
  if (!VectorOutputAvailable()) std::printf("this processor has no vector output loop: scalar only\n");
  constexpr uint64_t kFadeFrames = 1000000;   // remaining = kFadeFrames on the first faded frame: factor 1
  const struct { OutputLoop loop; const char* name; } loops[] = {
      {OutputLoop::kScalar, "scalar"},
      {OutputLoop::kVectorSplitMultiply, "vector, split multiplies"},
      {OutputLoop::kVectorWideMultiply, "vector, wide multiplies"},
  };
  for (const auto& loop : loops) {
    for (const OutputStageSettings& s : settings) {
      Fixture onePass;
      Fixture stageByStage;
      onePass.stage->loop = loop.loop;
      ConfigureOutputStage(*onePass.stage, s);
      ConfigureOutputStage(*stageByStage.stage, s);
      const std::string what = std::string(loop.name) + " settings " + std::to_string(&s - settings);
      // Shorter blocks too: the filters' memory carries over whatever the block's length (the vector
      // loop runs its stages frames apart, so blocks of 1, 2 and 3 frames are its edge cases).
      const int lengths[] = {kTickFrames, kTickFrames, 17, 1, 2, 3, kTickFrames};
      for (int block = 0; block < static_cast<int>(std::size(lengths)); ++block) {
        RandomSums(onePass.sums, 40 + static_cast<uint32_t>(block));
        const int frames = lengths[block];
        const uint64_t first = static_cast<uint64_t>(block) * kTickFrames;
        const FadeWindow fade{first + static_cast<uint64_t>(frames) - 1 + kFadeFrames, kFadeFrames};
        ProcessOutput(*onePass.stage, onePass.sums, frames, first, FadeWindow{}, onePass.out);
        ProcessOutput(*stageByStage.stage, onePass.sums, frames, first, fade, stageByStage.out);
        for (int i = 0; i < 2 * frames; ++i) {
          ASSERT_EQ(onePass.out[i], stageByStage.out[i]) << what << " block " << block << " sample " << i;
        }
        ASSERT_EQ(onePass.stage->clipped, stageByStage.stage->clipped) << what;
      }
      for (int c = 0; c < 2; ++c) {
        const ChannelFilterState& a = onePass.stage->filters.channels[c];
        const ChannelFilterState& b = stageByStage.stage->filters.channels[c];
        EXPECT_EQ(a.highPass.x1, b.highPass.x1) << what;
        EXPECT_EQ(a.highPass.y1, b.highPass.y1) << what;
        EXPECT_EQ(a.lowPass.x1, b.lowPass.x1) << what;
        EXPECT_EQ(a.lowPass.y1, b.lowPass.y1) << what;
        EXPECT_EQ(a.led.x1, b.led.x1) << what;
        EXPECT_EQ(a.led.x2, b.led.x2) << what;
        EXPECT_EQ(a.led.y1, b.led.y1) << what;
        EXPECT_EQ(a.led.y2, b.led.y2) << what;
      }
    }
  }
}

TEST(OutputStage, StereoSeparationWeighsTheChannels) {
  Fixture x;
  RandomSums(x.sums, 2);
  ConfigureOutputStage(*x.stage, OutputStageSettings{0, OutputFilter::kNone, false, 0});
  ProcessOutput(*x.stage, x.sums, kTickFrames, 0, FadeWindow{}, x.out);
  for (int f = 0; f < kTickFrames; ++f) ASSERT_EQ(x.out[2 * f], x.out[2 * f + 1]) << f;

  // percent: same weight / 65536 of its own channel, the rest of the other, rounded down.
  const struct { uint32_t percent; int64_t same; } weights[] = {{0, 32768}, {50, 49152}, {33, 43581}, {100, 65536}};
  for (const auto& w : weights) {
    ConfigureOutputStage(*x.stage, OutputStageSettings{w.percent, OutputFilter::kNone, false, 0});
    EXPECT_EQ(x.stage->sameWeight, w.same) << w.percent;
    EXPECT_EQ(x.stage->otherWeight, 65536 - w.same) << w.percent;
  }
  ConfigureOutputStage(*x.stage, OutputStageSettings{50, OutputFilter::kNone, false, 0});
  const MixFrame one[] = {{(1000 << 16) + 5, -(200 << 16)}};
  ProcessOutput(*x.stage, one, 1, 0, FadeWindow{}, x.out);
  // left: (65536005 x 49152 - 13107200 x 16384) / 65536 = 45875203.75 -> 45875203, >> 16 -> 700
  // right: (-13107200 x 49152 + 65536005 x 16384) / 65536 = 6553601.25 -> 6553601, >> 16 -> 100
  EXPECT_EQ(x.out[0], 700);
  EXPECT_EQ(x.out[1], 100);
}

TEST(OutputStage, GainFactorsComeFromTenthsOfADecibel) {
  EXPECT_EQ(GainFactor(0), 1 << 24);
  EXPECT_EQ(GainFactor(200), 10 << 24);                   // +20 dB
  EXPECT_EQ(GainFactor(-200), std::llround((1 << 24) / 10.0));
  EXPECT_NEAR(static_cast<double>(GainFactor(60)), std::pow(10.0, 0.3) * (1 << 24), 1.0);
  EXPECT_NEAR(static_cast<double>(GainFactor(-957)), std::pow(10.0, -4.785) * (1 << 24), 1.0);
  EXPECT_EQ(GainTenthsDb(0.0), 0);
  EXPECT_EQ(GainTenthsDb(-3.04), -30);
  EXPECT_EQ(GainTenthsDb(2.05), 21);    // 20.5 as a double is just above: halves away from zero
  EXPECT_EQ(GainTenthsDb(100.0), kMaxGainTenthsDb);
  EXPECT_EQ(GainTenthsDb(-200.0), kMinGainTenthsDb);
  EXPECT_EQ(GainTenthsDb(std::nan("")), kMinGainTenthsDb);
}

TEST(OutputStage, GainClipsAndCountsInsteadOfWrapping) {
  Fixture x;
  RandomSums(x.sums, 3);
  ConfigureOutputStage(*x.stage, OutputStageSettings{100, OutputFilter::kNone, false, 120});   // +12 dB
  ProcessOutput(*x.stage, x.sums, kTickFrames, 0, FadeWindow{}, x.out);
  uint64_t expectClipped = 0;
  for (int f = 0; f < kTickFrames; ++f) {
    const int32_t in[] = {x.sums[f].left, x.sums[f].right};
    for (int c = 0; c < 2; ++c) {
      const int64_t scaled = (int64_t{in[c]} * GainFactor(120)) >> 24 >> 16;
      const int16_t got = x.out[2 * f + c];
      if (scaled > 32767 || scaled < -32768) {
        ++expectClipped;
        EXPECT_EQ(got, scaled > 0 ? 32767 : -32768);
      } else {
        EXPECT_EQ(got, scaled);
      }
    }
  }
  EXPECT_GT(expectClipped, 1000u);
  EXPECT_EQ(x.stage->clipped, expectClipped);
}

TEST(OutputStage, FadeRunsDownToSilenceOverItsFrames) {
  Fixture x;
  for (MixFrame& s : x.sums) s = {10000 << 16, -(10000 << 16)};
  ConfigureOutputStage(*x.stage, OutputStageSettings{});
  // A fade of 1000 frames ending at frame 1382: frames 382..1381 fade, the factor (1382 - frame) / 1000
  // kept to 16 fraction bits, the product rounded down.
  const FadeWindow fade{1382, 1000};
  ProcessOutput(*x.stage, x.sums, kTickFrames, 0, fade, x.out);
  const struct { int frame; int16_t left, right; } expected[] = {
      {381, 10000, -10000}, {382, 10000, -10000}, {383, 9989, -9990}, {881, 5009, -5010}};
  for (const auto& e : expected) {
    EXPECT_EQ(x.out[2 * e.frame], e.left) << e.frame;
    EXPECT_EQ(x.out[2 * e.frame + 1], e.right) << e.frame;
  }
  ProcessOutput(*x.stage, x.sums, kTickFrames, 882, fade, x.out);
  EXPECT_EQ(x.out[2 * 499], 9);       // the last frame: 1/1000 of the level
  EXPECT_EQ(x.out[2 * 499 + 1], -10);
  EXPECT_EQ(x.out[2 * 500], 0);       // past the end: silence
}

}  // namespace
}  // namespace zelvo
