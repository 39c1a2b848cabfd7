// How fast the sound engine renders: one tick (20 ms of sound) of a four-voice song per iteration,
// reported as seconds of sound per second of CPU ("realtime", the multiple of real time) and as CPU
// time per voice and frame ("voice_frame"), next to a plain copy of the same bytes. For the figures
// of record: engine_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true (the
// medians).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "assets/song/embedded_song.h"
#include "player/offline_song.h"
#include "player/song_player.h"
#include "tests/support/fc14_image.h"

namespace {

using namespace zelvo;

// Renders the song from its start, around and around; the first pass is measured over many runs.
void RenderSong(benchmark::State& state, const std::vector<uint8_t>& image) {
  auto song = std::make_unique<OfflineSong>();
  LoadOfflineSong(*song, image.data(), image.size());
  StartOfflineSong(*song);
  uint8_t tick[kTickBytes];
  for (auto _ : state) {
    RenderOfflineTick(*song, tick);
    benchmark::DoNotOptimize(tick);
  }
  // Each iteration is 20 ms of sound: as a rate, seconds of sound per second of CPU, the multiple of
  // real time ("3.4k/s" is 3400 x real time).
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) / 50.0,
                                                  benchmark::Counter::kIsRate);
  // Seconds of CPU per voice and frame: a tick mixes 4 voices x 882 frames ("1.6n" is 1.6 ns).
  state.counters["voice_frame"] = benchmark::Counter(
      static_cast<double>(kVoiceCount * kTickFrames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void RenderIntroSong(benchmark::State& state) {
  const std::span<const uint8_t> song = EmbeddedSong();
  RenderSong(state, std::vector<uint8_t>(song.begin(), song.end()));
}
BENCHMARK(RenderIntroSong)->MeasureProcessCPUTime();

void RenderTestSong(benchmark::State& state) { RenderSong(state, testing::FourVoiceSong().Build()); }
BENCHMARK(RenderTestSong)->MeasureProcessCPUTime();

// The song player, endless, one tick per iteration: with default options (the offline song's bytes),
// with and without the voice meters, and with the output stage busy (--filter a500 --led --stereo 50,
// as fcplay renders it: no meters).
void RenderWithPlayer(benchmark::State& state, const SoundOptions& options, bool meters) {
  const std::span<const uint8_t> image = EmbeddedSong();
  auto player = std::make_unique<SongPlayer>();
  player->Load(image.data(), image.size());
  player->SetOptions(options);
  player->SetLength(SongLength{0, 0, 0});
  player->SetMeters(meters);
  int16_t tick[2 * kTickFrames];
  for (auto _ : state) {
    player->Render(tick, kTickFrames);
    benchmark::DoNotOptimize(tick);
  }
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) / 50.0,
                                                  benchmark::Counter::kIsRate);
}
void PlayerDefault(benchmark::State& state) { RenderWithPlayer(state, SoundOptions{}, true); }
BENCHMARK(PlayerDefault)->MeasureProcessCPUTime();
void PlayerDefaultNoMeters(benchmark::State& state) { RenderWithPlayer(state, SoundOptions{}, false); }
BENCHMARK(PlayerDefaultNoMeters)->MeasureProcessCPUTime();

void PlayerA500LedStereo50(benchmark::State& state) {
  SoundOptions options;
  options.filter = OutputFilter::kA500;
  options.led = true;
  options.stereoPercent = 50;
  RenderWithPlayer(state, options, false);
}
BENCHMARK(PlayerA500LedStereo50)->MeasureProcessCPUTime();

// The floor: copying the tick's 3528 output bytes, the least any renderer does.
void CopyTick(benchmark::State& state) {
  uint8_t source[kTickBytes] = {1};
  uint8_t tick[kTickBytes];
  for (auto _ : state) {
    benchmark::DoNotOptimize(source);
    std::memcpy(tick, source, sizeof tick);
    benchmark::DoNotOptimize(tick);
  }
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) / 50.0,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(CopyTick);

}  // namespace

BENCHMARK_MAIN();
