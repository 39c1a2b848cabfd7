// Sample and wavetable bytes as files of a source folder: 8-bit mono WAV (what fc14-build --decompile
// writes, so that any sound editor opens them) or raw signed bytes (.raw).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvo {

// The rate written into a WAV header: 3546895 / 428, the pitch at which the period table's note
// index 24 (period 428) plays a sample. It only tells an editor how fast to play the bytes.
constexpr uint32_t kWaveformFileRate = 8287;

// Returns an 8-bit mono PCM WAV file of `bytes` (signed sample bytes, stored as unsigned: + 128).
std::vector<uint8_t> EncodeWaveformWav(const std::vector<int8_t>& bytes);

// Returns the signed sample bytes of a file named `name` (.wav: 8-bit mono PCM; .raw: the bytes as
// they stand); throws std::runtime_error with the reason ("expected 8-bit mono PCM, found 16-bit").
std::vector<int8_t> DecodeWaveformFile(const std::string& name, const std::vector<uint8_t>& file);

}  // namespace zelvo
