// Writes the FC14 module image: the 180-byte header (magic, offsets and lengths, 10 sample definitions,
// 80 wavetable lengths), then the tables in the order the header names them.
#include "tools/fc14-build/fc14_image_writer.h"

namespace zelvo {
namespace {

// Stores value big-endian in the four bytes from `at`, which must already exist in out; 180, for
// example, becomes 00 00 00 B4.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value >> 24);
  out[at + 1] = static_cast<uint8_t>(value >> 16);
  out[at + 2] = static_cast<uint8_t>(value >> 8);
  out[at + 3] = static_cast<uint8_t>(value);
}

// The two-byte big-endian form, used for the three fields of each sample definition.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value);
}

// Appends the bytes of each fixed-size table in order, with nothing between tables.
template <typename Table>
void Append(std::vector<uint8_t>& out, const std::vector<Table>& tables) {
  for (const Table& table : tables) out.insert(out.end(), table.begin(), table.end());
}

}  // namespace

std::vector<uint8_t> WriteFc14Image(const SongSource& song) {
  // The header starts at its full 180 bytes, all zero, so the Put calls write into it in place and
  // the tables are appended behind it.
  std::vector<uint8_t> out(kFc14HeaderBytes, 0);
  out[0] = 'F';
  out[1] = 'C';
  out[2] = '1';
  out[3] = '4';

  const uint32_t sequenceLength = static_cast<uint32_t>(song.sequence.size()) * kFc14SequenceEntryBytes;
  const uint32_t patternLength = static_cast<uint32_t>(song.patterns.size()) * kFc14TableBytes;
  const uint32_t frequencyLength = static_cast<uint32_t>(song.frequencyMacros.size()) * kFc14TableBytes;
  const uint32_t volumeLength = static_cast<uint32_t>(song.volumeMacros.size()) * kFc14TableBytes;
  // Each table starts where the one before it ends: with 3 sequence steps and 2 patterns, the
  // sequence is 39 bytes, patterns start at 219 and frequency macros at 219 + 128 = 347.
  const uint32_t patternOffset = kFc14HeaderBytes + sequenceLength;
  const uint32_t frequencyOffset = patternOffset + patternLength;
  const uint32_t volumeOffset = frequencyOffset + frequencyLength;
  const uint32_t sampleOffset = volumeOffset + volumeLength;
  // Counts 2 bytes per word plus the 2 trailing bytes for each sample, and nothing for one under 2
  // words.
  uint32_t sampleRoom = 0;
  for (const SampleDefinition& sample : song.samples) sampleRoom += SampleRoom(sample.length);

  Put32(out, 4, sequenceLength);
  Put32(out, 8, patternOffset);
  Put32(out, 12, patternLength);
  Put32(out, 16, frequencyOffset);
  Put32(out, 20, frequencyLength);
  Put32(out, 24, volumeOffset);
  Put32(out, 28, volumeLength);
  Put32(out, 32, sampleOffset);
  Put32(out, 36, sampleOffset + sampleRoom);   // the wavetables follow the samples directly
  // Each definition takes 6 bytes from 40 + 6i, so sample 9 ends at 100, where the 80 wavetable
  // length bytes begin and fill the header to 180.
  for (int i = 0; i < kFc14SampleCount; ++i) {
    const SampleDefinition& sample = song.samples[static_cast<size_t>(i)];
    const size_t at = 40 + 6 * static_cast<size_t>(i);
    Put16(out, at, sample.length);
    Put16(out, at + 2, sample.repeatStart);
    Put16(out, at + 4, sample.repeatLength);
  }
  for (int i = 0; i < kFc14WavetableCount; ++i) out[100 + static_cast<size_t>(i)] = song.wavetableLengths[static_cast<size_t>(i)];

  Append(out, song.sequence);
  Append(out, song.patterns);
  Append(out, song.frequencyMacros);
  Append(out, song.volumeMacros);
  // Samples go out in index order, so each lands at the running sum of SampleRoom that the offset
  // at 36 assumed; this holds only while each sample's bytes are its room less 2.
  for (int i = 0; i < kFc14SampleCount; ++i) {
    const auto& bytes = song.sampleBytes[static_cast<size_t>(i)];
    for (int8_t b : bytes) out.push_back(static_cast<uint8_t>(b));
    // The 2 bytes behind each sample stay 0: a one-shot sample ends on silence when the mixer looks
    // one byte past its end.
    if (SampleRoom(song.samples[static_cast<size_t>(i)].length) != 0) out.insert(out.end(), 2, 0);
  }
  // The wavetables follow the last sample without padding, at the offset stored at 36.
  for (const auto& bytes : song.wavetableBytes) {
    for (int8_t b : bytes) out.push_back(static_cast<uint8_t>(b));
  }
  return out;
}

}  // namespace zelvo
