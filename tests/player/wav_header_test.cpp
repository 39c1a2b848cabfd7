// The WAV header: every field of the 44 bytes, for an empty file, one tick and the largest file.
#include "player/wav_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zelvo {
namespace {

// The header as the RIFF layout names its fields, one after the other.
std::vector<uint8_t> ExpectedHeader(uint32_t dataBytes) {
  std::vector<uint8_t> h;
  auto text = [&h](const char* s) {
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(s[i]));
  };
  auto number = [&h](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) h.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  text("RIFF");
  number(36 + dataBytes, 4);
  text("WAVE");
  text("fmt ");
  number(16, 4);       // the fmt chunk's size
  number(1, 2);        // PCM
  number(2, 2);        // channels
  number(44100, 4);    // frames per second
  number(176400, 4);   // bytes per second
  number(4, 2);        // bytes per frame
  number(16, 2);       // bits per sample
  text("data");
  number(dataBytes, 4);
  return h;
}

TEST(WavHeader, EveryField) {
  for (const uint32_t dataBytes : {0u, 3528u, 0xFFFFFFFFu - 36}) {
    std::vector<uint8_t> header(kWavHeaderBytes + 1, 0xAA);
    WriteWavHeader(header.data(), dataBytes);
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + kWavHeaderBytes), ExpectedHeader(dataBytes))
        << dataBytes;
    EXPECT_EQ(header[kWavHeaderBytes], 0xAA) << "written past the header";
  }
}

}  // namespace
}  // namespace zelvo
