// The RIFF header with its one "fmt " chunk and the "data" chunk's head.
#include "player/wav_header.h"

#include <cstring>

namespace zelvo {

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrameBytes = 4;

void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void WriteWavHeader(uint8_t* header, uint32_t dataBytes) {
  // PCM (format 1), 2 channels, 4 bytes per frame, 16 bits; the sizes and rates are filled in below.
  std::memcpy(header, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\0\0\0\0\0\0\0\0\x04\0\x10\0data\0\0\0\0",
              kWavHeaderBytes);
  PutLittleEndian(header + 4, dataBytes + 36, 4);
  PutLittleEndian(header + 24, kRate, 4);
  PutLittleEndian(header + 28, kRate * kFrameBytes, 4);
  PutLittleEndian(header + 40, dataBytes, 4);
}

}  // namespace zelvo
