// Writes 44100 Hz 16-bit stereo PCM as a standard RIFF/WAVE file or as bare little-endian frames.
#pragma once

#include <cstdint>
#include <cstdio>

namespace zelvo {

enum class AudioFileKind { kWav, kRaw };

// The largest number of data bytes a WAV file can describe (its sizes are 32-bit).
constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;

// Writes the 44-byte header of a WAV file that will hold dataBytes of frames; false on a write error.
bool WriteWavHeader(std::FILE* file, uint32_t dataBytes);

}  // namespace zelvo
