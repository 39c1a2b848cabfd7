// How fast libzelvo-fc14 renders through its C API: one tick (20 ms of sound) of the intro's song per
// call, endless, as seconds of sound per second of CPU ("realtime"). Beside engine_benchmark's
// PlayerDefault and PlayerA500LedStereo50 it shows what the C layer costs over the song player.
// LibraryOpen is what a player waits for before the first sound: a new handle with the song loaded and
// measured, and its close.
#include <benchmark/benchmark.h>

#include "assets/song/embedded_song.h"
#include "zelvo/fc14.h"

namespace {

void RenderThroughLibrary(benchmark::State& state, bool busyOutputStage) {
  const auto image = zelvo::EmbeddedSong();
  zelvo_fc14* song = nullptr;
  if (zelvo_fc14_open(image.data(), image.size(), &song, nullptr) != ZELVO_FC14_OK) {
    state.SkipWithError("the intro's song does not open");
    return;
  }
  zelvo_fc14_set_loops(song, 0);
  if (busyOutputStage) {
    zelvo_fc14_set_filter(song, ZELVO_FC14_FILTER_A500);
    zelvo_fc14_set_led(song, 1);
    zelvo_fc14_set_stereo(song, 50);
  }
  int16_t tick[2 * ZELVO_FC14_FRAMES_PER_TICK];
  for (auto _ : state) {
    benchmark::DoNotOptimize(zelvo_fc14_render(song, tick, ZELVO_FC14_FRAMES_PER_TICK));
    benchmark::DoNotOptimize(tick);
  }
  zelvo_fc14_close(song);
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) / 50.0,
                                                  benchmark::Counter::kIsRate);
}

void LibraryDefault(benchmark::State& state) { RenderThroughLibrary(state, false); }
BENCHMARK(LibraryDefault)->MeasureProcessCPUTime();

void LibraryA500LedStereo50(benchmark::State& state) { RenderThroughLibrary(state, true); }
BENCHMARK(LibraryA500LedStereo50)->MeasureProcessCPUTime();

void LibraryOpen(benchmark::State& state) {
  const auto image = zelvo::EmbeddedSong();
  for (auto _ : state) {
    zelvo_fc14* song = nullptr;
    if (zelvo_fc14_open(image.data(), image.size(), &song, nullptr) != ZELVO_FC14_OK) {
      state.SkipWithError("the intro's song does not open");
      return;
    }
    benchmark::DoNotOptimize(song);
    zelvo_fc14_close(song);
  }
}
BENCHMARK(LibraryOpen)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
