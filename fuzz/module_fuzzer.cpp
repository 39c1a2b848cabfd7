// libFuzzer target: any bytes as an FC14 module; what loads is played for a few hundred ticks, so that
// the loader's checks and everything the replayer and mixer do with what they let through are exercised.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "replayer/offline_song.h"

namespace {

constexpr int kTicksPerInput = 250;   // 5 seconds of sound

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto song = std::make_unique<zelvo::OfflineSong>();
  static uint8_t tick[zelvo::kTickBytes];
  if (!zelvo::LoadOfflineSong(*song, data, size).ok) return 0;
  zelvo::StartOfflineSong(*song);
  for (int t = 0; t < kTicksPerInput; ++t) zelvo::RenderOfflineTick(*song, tick);
  return 0;
}
