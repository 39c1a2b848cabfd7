// Shared set-up for the stream tests: a SoundStream on the fake platform whose fill routine writes a
// block of one marker byte (the fill's number), so that the buffer shows which fill landed in which half.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "audio/sound_stream.h"
#include "platform/fake/fake_platform.h"

namespace zelvo::testing {

class StreamFixture : public ::testing::Test {
 protected:
  struct Filler {
    SoundStream* stream;
    int fills;
    std::vector<int> halves;   // filledHalf at each fill
    uint8_t block[kBlockBytes];
  };

  // The fill routine: renders the fill's number into a block and writes it.
  static void Fill(void* context) {
    Filler& filler = *static_cast<Filler*>(context);
    ++filler.fills;
    filler.halves.push_back(static_cast<int>(filler.stream->filledHalf));
    std::memset(filler.block, filler.fills, sizeof filler.block);
    StreamWriteBlock(*filler.stream, filler.block);
  }

  // Sets the stream up on the fixture's fakes.
  void Init() {
    filler->stream = &stream;
    StreamInit(stream, fake.sound, fake.timing, Fill, filler.get());
  }

  // True when every byte of half (0 or 1) is marker.
  bool HalfHolds(int half, int marker) {
    const std::vector<uint8_t> bytes = fake.sound.Bytes(static_cast<uint32_t>(half) * kHalfBytes, kHalfBytes);
    if (bytes.size() != kHalfBytes) return false;
    for (uint8_t b : bytes) {
      if (b != marker) return false;
    }
    return true;
  }

  void TearDown() override { StreamStop(stream); }

  std::unique_ptr<SoundStream> owned = std::make_unique<SoundStream>();
  SoundStream& stream = *owned;
  std::unique_ptr<Filler> filler = std::make_unique<Filler>();
  // Last, so that it goes first: its thread is joined while the records it uses still exist.
  FakePlatform fake;
};

}  // namespace zelvo::testing
