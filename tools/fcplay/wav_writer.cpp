// The RIFF/WAVE header of the renderer's output: PCM, 2 channels, 44100 Hz, 16 bits.
#include "tools/fcplay/wav_writer.h"

namespace zelvo {

namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool WriteWavHeader(std::FILE* file, uint32_t dataBytes) {
  constexpr uint16_t kChannels = 2;
  constexpr uint32_t kRate = 44100;
  constexpr uint16_t kBits = 16;
  constexpr uint16_t kBlockAlign = kChannels * kBits / 8;
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(h + 4, 36 + dataBytes);
  Put32(h + 16, 16);                      // size of the fmt chunk
  Put16(h + 20, 1);                       // PCM
  Put16(h + 22, kChannels);
  Put32(h + 24, kRate);
  Put32(h + 28, kRate * kBlockAlign);     // 176400 bytes per second
  Put16(h + 32, kBlockAlign);
  Put16(h + 34, kBits);
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  Put32(h + 40, dataBytes);
  return std::fwrite(h, 1, sizeof h, file) == sizeof h;
}

}  // namespace zelvo
