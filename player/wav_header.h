// The header of a WAV file of the player's sound: 16-bit stereo PCM at 44100 Hz, 44 bytes in front of
// the frames (little-endian, left before right).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvo {

constexpr size_t kWavHeaderBytes = 44;

// Writes the 44 header bytes of a file whose frames take dataBytes; the whole file is then
// 44 + dataBytes bytes long.
void WriteWavHeader(uint8_t* header, uint32_t dataBytes);

}  // namespace zelvo
