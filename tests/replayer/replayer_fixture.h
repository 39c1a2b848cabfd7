// Shared set-up for replayer tests: a song bound to its own Paula voices, loaded from a built image.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "player/offline_song.h"
#include "tests/support/fc14_image.h"

namespace zelvo::testing {

class ReplayerFixture : public ::testing::Test {
 protected:
  // Loads the image (which must pass the checks) and starts it.
  void Load(const Fc14Image& image, bool start = true) {
    bytes = image.Build();
    const ModuleCheck check = LoadOfflineSong(song, bytes.data(), bytes.size());
    ASSERT_TRUE(check.ok) << check.problem;
    if (start) StartOfflineSong(song);
  }
  void Tick() { ReplayerTick(song.replayer, song.audio); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  VoiceState& V(int k) { return song.replayer.voices[k]; }
  PaulaVoice& P(int k) { return song.audio.voices[k]; }

  std::unique_ptr<OfflineSong> owned = std::make_unique<OfflineSong>();
  OfflineSong& song = *owned;
  std::vector<uint8_t> bytes;
};

}  // namespace zelvo::testing
