// zelvo-intro-figures: the intro exactly as zelvo runs it, plus one line a second on standard output with
// the backend's run figures, for measuring a run: flips shown so far, blocks refilled, and the time from
// the stream thread's wake-up to the end of each refill (mean and worst so far, and per bucket).
// Usage: zelvo-intro-figures [--window]
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "app/intro.h"
#include "app/intro_program.h"
#include "platform/sdl/sdl_platform.h"

namespace {

zelvo::SdlPlatform& platform = zelvo::TheSdlPlatform();
zelvo::Intro intro;

void Report(const zelvo::SdlFigures& figures, double seconds) {
  const uint64_t refills = figures.refills.load();
  const double meanUs = refills != 0 ? double(figures.refillTotalNs.load()) / double(refills) / 1000.0 : 0.0;
  std::printf("t=%.2f flips=%llu refills=%llu refill_mean_us=%.1f refill_max_us=%.1f buckets=", seconds,
              static_cast<unsigned long long>(figures.flips.load()), static_cast<unsigned long long>(refills), meanUs,
              double(figures.refillMaxNs.load()) / 1000.0);
  for (int i = 0; i < zelvo::SdlFigures::kBuckets; ++i) {
    std::printf("%s%llu", i == 0 ? "" : ",", static_cast<unsigned long long>(figures.refillBuckets[i].load()));
  }
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetMainReady();
  if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--window") != 0)) {
    std::fprintf(stderr, "usage: zelvo-intro-figures [--window]\n");
    return 2;
  }
  if (argc == 2) {
    platform.UseWindow();
  }
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  const auto start = std::chrono::steady_clock::now();
  std::thread reporter([&] {
    std::unique_lock lock(mutex);
    auto next = start;
    while (!finished) {
      next += std::chrono::seconds(1);
      if (!done.wait_until(lock, next, [&] { return finished; })) {
        Report(platform.figures, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    }
  });
  const int exitCode = zelvo::RunIntro(intro, platform.View());
  {
    std::lock_guard lock(mutex);
    finished = true;
    done.notify_all();
  }
  reporter.join();
  Report(platform.figures, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  platform.window.Destroy();
  SDL_Quit();
  return exitCode;
}
