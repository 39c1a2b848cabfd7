// Builds a module from the song source: parse the texts, synthesise the waveforms, lay out the image.
#include "tools/fc14-build/song_module_builder.h"

#include <string>

#include "tools/fc14-build/fc14_image_writer.h"
#include "tools/fc14-build/song_waveforms.h"

namespace zelvo {

// Synthesises only what the layout leaves room for, and checks each result against that room, so
// the offsets WriteFc14Image derives from the lengths match the bytes it appends.
void SynthesiseSongWaveforms(SongSource& song) {
  for (int i = 0; i < kFc14SampleCount; ++i) {
    const auto index = static_cast<size_t>(i);
    const uint32_t room = SampleRoom(song.samples[index].length);
    if (room == 0) continue;
    // The room counts the 2 zero bytes that the image writer adds itself: a sample of 100 words
    // has room 202 and needs 200 synthesised bytes.
    const size_t bytes = room - 2;
    song.sampleBytes[index] = SynthesiseSample(i, bytes);
    if (song.sampleBytes[index].size() != bytes) {
      throw SongSourceError("waveforms.cpp: sample " + std::to_string(i) + " gives " +
                            std::to_string(song.sampleBytes[index].size()) + " bytes, the layout needs " +
                            std::to_string(bytes));
    }
  }
  for (int i = 0; i < kFc14WavetableCount; ++i) {
    const auto index = static_cast<size_t>(i);
    // A wavetable has no trailing bytes; a length byte of 200 counts as 128 words, so 256 bytes.
    const size_t bytes = WavetableRoom(song.wavetableLengths[index]);
    if (bytes == 0) continue;
    song.wavetableBytes[index] = SynthesiseWavetable(i, bytes);
    if (song.wavetableBytes[index].size() != bytes) {
      throw SongSourceError("waveforms.cpp: wavetable " + std::to_string(i) + " gives " +
                            std::to_string(song.wavetableBytes[index].size()) + " bytes, the layout needs " +
                            std::to_string(bytes));
    }
  }
}

// The layout must be parsed before synthesis reads its lengths, and synthesis must fill the bytes
// before the image is written.
std::vector<uint8_t> BuildSongModule(const std::filesystem::path& folder) {
  SongSource song;
  ParseSongTexts(ReadSongTexts(folder), song);
  SynthesiseSongWaveforms(song);
  return WriteFc14Image(song);
}

}  // namespace zelvo
