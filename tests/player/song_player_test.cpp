// The song player: default options give the offline song's bytes, lengths and seeks are exact, muted
// voices keep their place, the stems add up to the mix, the meters follow each voice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "assets/song/embedded_song.h"
#include "player/offline_song.h"
#include "player/song_player.h"
#include "tests/support/fc14_image.h"

namespace zelvo {
namespace {

std::vector<uint8_t> IntroSong() {
  const std::span<const uint8_t> song = EmbeddedSong();
  return {song.begin(), song.end()};
}

// Frames from a player in chunks of `chunk` frames until it ends or `limit` frames are out.
std::vector<int16_t> RenderAll(SongPlayer& player, size_t limit, size_t chunk = 1000) {
  std::vector<int16_t> out(2 * limit);
  size_t done = 0;
  while (done < limit) {
    const size_t n = player.Render(out.data() + 2 * done, std::min(chunk, limit - done));
    if (n == 0) break;
    done += n;
  }
  out.resize(2 * done);
  return out;
}

std::unique_ptr<SongPlayer> Loaded(const std::vector<uint8_t>& image, const SoundOptions& options = {},
                                   const SongLength& length = {}) {
  auto player = std::make_unique<SongPlayer>();
  EXPECT_TRUE(player->Load(image.data(), image.size()).ok);
  player->SetOptions(options);
  player->SetLength(length);
  return player;
}

SoundOptions Colored() {
  SoundOptions o;
  o.stereoPercent = 50;
  o.filter = OutputFilter::kA500;
  o.led = true;
  return o;
}

TEST(SongPlayer, DefaultOptionsGiveTheOfflineSongsBytes) {
  for (const std::vector<uint8_t>& image : {IntroSong(), testing::FourVoiceSong().Build()}) {
    auto offline = std::make_unique<OfflineSong>();
    ASSERT_TRUE(LoadOfflineSong(*offline, image.data(), image.size()).ok);
    const uint64_t pass = MeasurePass(*offline);
    LoadOfflineSong(*offline, image.data(), image.size());
    StartOfflineSong(*offline);

    auto player = Loaded(image);
    EXPECT_EQ(player->PassTicks(), pass);
    ASSERT_EQ(player->TotalFrames(), pass * 882);
    const std::vector<int16_t> frames = RenderAll(*player, pass * 882 + 1, 777);
    ASSERT_EQ(frames.size(), 2 * pass * 882);
    uint8_t tick[kTickBytes];
    for (uint64_t t = 0; t < pass; ++t) {
      RenderOfflineTick(*offline, tick);
      for (int i = 0; i < 2 * kTickFrames; ++i) {
        ASSERT_EQ(frames[t * 2 * 882 + static_cast<size_t>(i)], static_cast<int16_t>(tick[2 * i] | tick[2 * i + 1] << 8))
            << "tick " << t;
      }
    }
    int16_t more[2];
    EXPECT_EQ(player->Render(more, 1), 0u);
  }
}

TEST(SongPlayer, LengthsInLoopsTicksAndEndless) {
  const std::vector<uint8_t> image = IntroSong();
  const struct { SongLength length; uint64_t frames; } cases[] = {
      {{1, 0, 0}, 2560u * 882}, {{3, 0, 0}, 3u * 2560 * 882}, {{3, 25, 0}, 25u * 882},
      {{0, 0, 0}, UINT64_MAX}, {{0, 7, 100}, 7u * 882}};
  for (const auto& c : cases) EXPECT_EQ(Loaded(image, {}, c.length)->TotalFrames(), c.frames);

  auto player = Loaded(image, {}, {1, 10, 0});
  EXPECT_EQ(RenderAll(*player, 100000).size(), 2u * 8820);
  SongPlayer empty;
  EXPECT_FALSE(empty.Load(image.data(), 100).ok);
  EXPECT_FALSE(empty.Loaded());
  int16_t frame[2];
  EXPECT_EQ(empty.Render(frame, 1), 0u);
}

TEST(SongPlayer, SeeksLandOnTheUninterruptedRender) {
  const std::vector<uint8_t> image = IntroSong();
  auto reference = Loaded(image, Colored(), {1, 600, 0});
  const std::vector<int16_t> all = RenderAll(*reference, 600 * 882);
  ASSERT_EQ(all.size(), 2u * 600 * 882);

  auto player = Loaded(image, Colored(), {1, 600, 0});
  const uint64_t targets[] = {12345, 0, 1, 881, 882, 300000, 40000, 529199};   // forwards and back
  for (const uint64_t target : targets) {
    player->SeekToFrame(target);
    EXPECT_EQ(player->Position().frame, target);
    const std::vector<int16_t> after = RenderAll(*player, 3000, 313);
    ASSERT_EQ(after.size(), std::min<size_t>(6000, all.size() - 2 * target)) << target;
    EXPECT_TRUE(std::equal(after.begin(), after.end(), all.begin() + static_cast<ptrdiff_t>(2 * target))) << target;
  }
  player->SeekToFrame(600 * 882);
  int16_t frame[2];
  EXPECT_EQ(player->Render(frame, 1), 0u);

  // The intro's song has 5 ticks a row and 32 rows in every step.
  EXPECT_EQ(player->StepStartFrame(0), 0u);
  EXPECT_EQ(player->StepStartFrame(3), 3u * 160 * 882);
  EXPECT_EQ(player->StepStartFrame(999), 15u * 160 * 882);
  player->SeekToStep(3);
  const std::vector<int16_t> step3 = RenderAll(*player, 882);
  EXPECT_TRUE(std::equal(step3.begin(), step3.end(), all.begin() + 2 * 480 * 882));
  EXPECT_EQ(player->Position().sequenceStep, 3u);
  EXPECT_EQ(player->Position().row, 0u);
}

// Options changed mid-song and replayed to a frame: the frames after it are those of a render with the
// new options from the start, whatever the player had rendered (ahead of the frame, or just up to it).
TEST(SongPlayer, ReplayAfterAnOptionChangeLandsOnTheNewOptionsRender) {
  const std::vector<uint8_t> image = IntroSong();
  SoundOptions mono;
  mono.stereoPercent = 0;
  SoundOptions a1200;
  a1200.filter = OutputFilter::kA1200;
  const struct {
    const char* what;
    SoundOptions before;
    SoundOptions after;
    uint64_t rendered;   // frames the player rendered with `before`
    uint64_t target;
  } cases[] = {
      {"to colored, rendered ahead", {}, Colored(), 90000, 44100},
      {"to colored, sitting on the frame", {}, Colored(), 44100, 44100},
      {"colored to plain, sitting on the frame", Colored(), {}, 50000, 50000},
      {"mono to A1200 in the first tick", mono, a1200, 300, 300},
      {"A1200 to colored at the start", a1200, Colored(), 0, 0},
  };
  for (const auto& c : cases) {
    auto reference = Loaded(image, c.after, {1, 200, 0});
    const std::vector<int16_t> all = RenderAll(*reference, 200 * 882);
    auto player = Loaded(image, c.before, {1, 200, 0});
    player->SeekToFrame(c.rendered);
    player->SetOptions(c.after);
    player->ReplayTo(c.target);
    EXPECT_EQ(player->Position().frame, c.target) << c.what;
    const std::vector<int16_t> after = RenderAll(*player, 6000, 313);
    ASSERT_EQ(after.size(), 12000u) << c.what;
    EXPECT_TRUE(std::equal(after.begin(), after.end(), all.begin() + static_cast<ptrdiff_t>(2 * c.target))) << c.what;
  }
}

// A pattern end mark in voice 2 makes the song take a step early; the step table follows the song.
TEST(SongPlayer, StepStartsFollowPatternEnds) {
  testing::Fc14Image song;
  song.sequence.assign(3, testing::SameForAllVoices(0, 2));
  song.sequence[0][6] = 1;   // voice 2 plays pattern 1, which ends at row 10
  song.patterns.push_back(testing::MakePattern({}));
  song.patterns.push_back(testing::MakePattern({}));
  song.patterns[1][20] = 0x49;
  const std::vector<uint8_t> image = song.Build();
  auto player = Loaded(image);
  // Row 10: voice 2 moves the song to step 1; row 32: voices 0, 1 and 3 end and move it to step 2;
  // row 42: voice 2 ends its pattern of step 1 and moves the song on to step 0: the pass is 42 rows.
  EXPECT_EQ(player->StepStartFrame(1), 10u * 2 * 882);
  EXPECT_EQ(player->StepStartFrame(2), 32u * 2 * 882);
  EXPECT_EQ(player->PassTicks(), 42u * 2);
}

TEST(SongPlayer, AMutedVoiceKeepsItsPlace) {
  const std::vector<uint8_t> image = testing::FourVoiceSong().Build();
  auto reference = Loaded(image, {}, {1, 400, 0});
  const std::vector<int16_t> all = RenderAll(*reference, 400 * 882);

  SoundOptions muted;
  muted.muteMask = 0xF;
  auto player = Loaded(image, muted, {1, 400, 0});
  const std::vector<int16_t> silent = RenderAll(*player, 150 * 882);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(player->Voice(2).muted);
  EXPECT_EQ(player->Voice(2).level, 0);
  player->SetOptions({});
  const std::vector<int16_t> rest = RenderAll(*player, 250 * 882);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.begin() + 2 * 150 * 882));
}

// Stems are the mix with all voices but one muted. Each stem's 16-bit samples are rounded down on their
// own, so without filters, gain or fade the four stems fall 0 to 3 short of the mix; through filters
// and gain the difference stays within 4 either way.
TEST(SongPlayer, StemsAddUpToTheMix) {
  const std::vector<uint8_t> image = IntroSong();
  SoundOptions loud = Colored();
  loud.gainDb = 3.5;
  const struct { SoundOptions options; int below, above; } cases[] = {{{}, 3, 0}, {Colored(), 4, 4}, {loud, 4, 4}};
  for (const auto& c : cases) {
    const SongLength length{1, 1500, 200 * 882};
    const std::vector<int16_t> mix = RenderAll(*Loaded(image, c.options, length), 1500 * 882);
    std::vector<int32_t> sum(mix.size());
    for (int v = 0; v < 4; ++v) {
      SoundOptions solo = c.options;
      solo.muteMask = static_cast<uint8_t>(0xF & ~(1 << v));
      const std::vector<int16_t> stem = RenderAll(*Loaded(image, solo, length), 1500 * 882);
      ASSERT_EQ(stem.size(), mix.size());
      for (size_t i = 0; i < stem.size(); ++i) sum[i] += stem[i];
    }
    int worstBelow = 0;
    int worstAbove = 0;
    for (size_t i = 0; i < mix.size(); ++i) {
      worstBelow = std::max(worstBelow, mix[i] - sum[i]);
      worstAbove = std::max(worstAbove, sum[i] - mix[i]);
    }
    EXPECT_LE(worstBelow, c.below);
    EXPECT_LE(worstAbove, c.above);
  }
}

// Voices 0 and 3 are on the left channel, 1 and 2 on the right: each one's level is the peak of its
// solo render's channel (the sums' peak, against their rounded-down samples).
TEST(SongPlayer, MetersShowEachVoicesPeak) {
  const std::vector<uint8_t> image = IntroSong();
  auto player = Loaded(image, {}, {0, 0, 0});
  auto quiet = Loaded(image, {}, {0, 0, 0});
  quiet->SetMeters(false);
  const struct { int voice; int channel; } voices[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
  std::unique_ptr<SongPlayer> solos[4];
  for (int i = 0; i < 4; ++i) {
    SoundOptions solo;
    solo.muteMask = static_cast<uint8_t>(0xF & ~(1 << voices[i].voice));
    solos[i] = Loaded(image, solo, {0, 0, 0});
  }
  int16_t tick[2 * 882];
  int16_t same[2 * 882];
  int16_t soloTick[2 * 882];
  int loudTicks[4] = {};
  for (int t = 0; t < 1000; ++t) {
    ASSERT_EQ(player->Render(tick, 882), 882u);
    ASSERT_EQ(quiet->Render(same, 882), 882u);
    ASSERT_TRUE(std::equal(std::begin(tick), std::end(tick), std::begin(same))) << t;
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(solos[i]->Render(soloTick, 882), 882u);
      int peak = 0;
      for (int f = 0; f < 882; ++f) peak = std::max(peak, std::abs(soloTick[2 * f + voices[i].channel]));
      EXPECT_NEAR(player->Voice(voices[i].voice).level, peak, 1) << "voice " << voices[i].voice << " tick " << t;
      loudTicks[i] += peak > 100 ? 1 : 0;
    }
    EXPECT_EQ(quiet->Voice(1).level, 0);
  }
  for (int i = 0; i < 4; ++i) EXPECT_GT(loudTicks[i], 0) << "voice " << voices[i].voice;
  EXPECT_FALSE(player->Voice(1).muted);
}

// Each voice's kept output is its solo render's channel, sample for sample (one voice alone is rounded as
// it is in the scope), over chunks that cross ticks, after a seek into the middle of a tick, with a voice
// muted (its output is silence); keeping them changes no frame.
TEST(SongPlayer, KeptVoiceSamplesAreEachVoicesSoloChannel) {
  const std::vector<uint8_t> image = IntroSong();
  const int channel[4] = {0, 1, 1, 0};
  const struct { size_t chunk; uint64_t seek; uint8_t muteMask; } cases[] = {
      {882, 0, 0}, {777, 0, 0}, {100, 0, 0}, {700, 300 * 882 + 300, 0}, {882, 0, 2}, {500, 40 * 882 + 881, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "chunk " << c.chunk << ", seek " << c.seek << ", muted " << int{c.muteMask});
    SoundOptions options;
    options.muteMask = c.muteMask;
    auto player = Loaded(image, options, {0, 0, 0});
    auto plain = Loaded(image, options, {0, 0, 0});
    player->SetVoiceSamples(true);
    std::unique_ptr<SongPlayer> solos[4];
    for (int v = 0; v < 4; ++v) {
      SoundOptions solo;
      solo.muteMask = static_cast<uint8_t>(0xF & ~(1 << v));
      solos[v] = Loaded(image, solo, {0, 0, 0});
      solos[v]->SeekToFrame(c.seek);
    }
    player->SeekToFrame(c.seek);
    plain->SeekToFrame(c.seek);
    std::vector<int16_t> frames(2 * c.chunk), same(2 * c.chunk), solo(2 * c.chunk), kept(c.chunk);
    int loud[4] = {};
    for (int n = 0; n < 400; ++n) {
      ASSERT_EQ(player->Render(frames.data(), c.chunk), c.chunk);
      ASSERT_EQ(plain->Render(same.data(), c.chunk), c.chunk);
      ASSERT_EQ(frames, same) << "chunk " << n;
      for (int v = 0; v < 4; ++v) {
        ASSERT_EQ(solos[v]->Render(solo.data(), c.chunk), c.chunk);
        player->LastVoiceSamples(v, kept.data(), c.chunk);
        const bool muted = (c.muteMask >> v & 1) != 0;
        for (size_t f = 0; f < c.chunk; ++f) {
          ASSERT_EQ(kept[f], muted ? 0 : solo[2 * f + static_cast<size_t>(channel[v])])
              << "voice " << v << ", chunk " << n << ", frame " << f;
          loud[v] += std::abs(kept[f]) > 100 ? 1 : 0;
        }
      }
    }
    for (int v = 0; v < 4; ++v) EXPECT_EQ(loud[v] == 0, (c.muteMask >> v & 1) != 0) << "voice " << v;
  }
}

TEST(SongPlayer, LoudGainClipsAndCounts) {
  SoundOptions loud;
  loud.gainDb = 18;
  const std::vector<uint8_t> image = IntroSong();
  auto player = Loaded(image, loud, {1, 500, 0});
  const std::vector<int16_t> frames = RenderAll(*player, 500 * 882);
  const uint64_t clipped = player->ClippedSamples();
  EXPECT_GT(clipped, 0u);
  EXPECT_EQ(clipped, static_cast<uint64_t>(std::count_if(frames.begin(), frames.end(), [](int16_t s) {
              return s == 32767 || s == -32768;
            })));
  // Seeking back renders those frames again silently: they are not counted twice.
  player->SeekToFrame(0);
  EXPECT_EQ(player->ClippedSamples(), clipped);
}

}  // namespace
}  // namespace zelvo
