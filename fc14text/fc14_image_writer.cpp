// Writes the FC14 module image: the header (magic, offsets and lengths, sample definitions, wavetable
// lengths), then the tables at the offsets the header names. Every part is written into
// one byte map that remembers who wrote each byte, so that parts which share bytes (as some modules'
// tables do) must agree on them.
#include "fc14text/fc14_image_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fc14text/song_text_reader.h"

namespace zelvo {
namespace {

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// The image under construction: bytes, which of them are written, and the parts written so far (for
// the message when two parts disagree, which is rare enough to look the other part up then).
class ImageMap {
 public:
  explicit ImageMap(size_t size) : bytes_(size, 0), written_(size, 0) {}

  // Writes `data` at `offset` for the part named `what`, declared at `origin`.
  void Put(uint64_t offset, const uint8_t* data, size_t count, const std::string& what, const std::string& origin) {
    const auto first = static_cast<size_t>(offset);
    // Most parts share no byte with another: copied whole. Only a part that does is checked byte by byte.
    if (count == 0 || std::memchr(written_.data() + first, 1, count) == nullptr) {
      if (count != 0) {
        std::memcpy(bytes_.data() + first, data, count);
        std::memset(written_.data() + first, 1, count);
      }
      parts_.push_back({offset, count, what});
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      const size_t at = first + i;
      if (written_[at] != 0 && bytes_[at] != data[i]) {
        throw SongSourceError(origin + ": " + what + " gives byte " + Hex(at) + " another value than " + Owner(at) + " there");
      }
      bytes_[at] = data[i];
      written_[at] = 1;
    }
    parts_.push_back({offset, count, what});
  }

  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  struct Part {
    uint64_t offset;
    size_t count;
    std::string what;
  };

  const std::string& Owner(size_t at) const {
    for (const Part& part : parts_) {
      if (at >= part.offset && at - part.offset < part.count) return part.what;
    }
    return parts_.front().what;   // not reached: a written byte belongs to a part
  }

  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> written_;   // 1 where a part has written the byte
  std::vector<Part> parts_;
};

void Put32(uint8_t* out, uint64_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

void Put16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value);
}

// One table's place in the image, as the header states it.
struct Placed {
  uint64_t offset;
  uint64_t length;      // the header's length field
  uint64_t used;        // bytes of whole entries
};

// Places a table after `previous` unless its placement names an offset; 32-bit header fields only.
Placed Place(const TablePlacement& placement, const Placed& previous, uint64_t used, const char* what) {
  const uint64_t offset = placement.offset ? *placement.offset : previous.offset + previous.length;
  const uint64_t length = used + placement.extra;
  if (offset > UINT32_MAX || length > UINT32_MAX) {
    const std::string origin = placement.origin.empty() ? "layout.txt:1:1" : placement.origin;
    throw SongSourceError(origin + ": the " + what + " would lie beyond the 32-bit offsets of the header");
  }
  return {offset, length, used};
}

}  // namespace

std::vector<uint8_t> WriteFc14Image(const SongSource& song) {
  const SongLayout& layout = song.layout;
  const Placed sequence{kModuleHeaderBytes, song.sequence.size() * kSequenceEntryBytes + layout.sequence.extra,
                        song.sequence.size() * kSequenceEntryBytes};
  const Placed patterns = Place(layout.patterns, sequence, song.patterns.size() * kFc14TableBytes, "pattern table");
  const Placed frequency =
      Place(layout.frequencyMacros, patterns, song.frequencyMacros.size() * kFc14TableBytes, "frequency-macro table");
  const Placed volume = Place(layout.volumeMacros, frequency, song.volumeMacros.size() * kFc14TableBytes, "volume-macro table");

  uint64_t sampleRoom = 0;
  for (const SampleDefinition& sample : song.samples) sampleRoom += SampleRoom(sample.length);
  uint64_t wavetableRoom = 0;
  for (uint8_t words : song.wavetableLengths) wavetableRoom += WavetableRoom(words);
  const Placed samples = Place(layout.sampleData, volume, sampleRoom + wavetableRoom, "sample data");
  Placed samplesOnly = samples;
  samplesOnly.length = sampleRoom;
  const Placed wavetables =
      Place(TablePlacement{layout.wavetableOffset, 0, layout.sampleData.origin}, samplesOnly, 0, "wavetable offset");

  // The image reaches as far as its furthest part; an empty table takes no room wherever it points.
  uint64_t size = sequence.offset + sequence.used;
  for (const Placed& t : {patterns, frequency, volume, samples}) {
    if (t.used != 0 && t.offset + t.used > size) size = t.offset + t.used;
  }
  for (const LooseBytes& loose : layout.looseBytes) {
    if (loose.offset + uint64_t{loose.bytes.size()} > size) size = loose.offset + uint64_t{loose.bytes.size()};
  }
  if (size > kLargestModuleBytes) {
    throw SongSourceError("layout.txt:1:1: the module would be larger than 1 MiB (" + std::to_string(size) + " bytes)");
  }

  ImageMap image(static_cast<size_t>(size));
  uint8_t header[kModuleHeaderBytes] = {};
  std::memcpy(header, kModuleMagic, kModuleMagicBytes);
  Put32(header + kSequenceLengthField, sequence.length);
  Put32(header + kPatternOffsetField, patterns.offset);
  Put32(header + kPatternLengthField, patterns.length);
  Put32(header + kFrequencyOffsetField, frequency.offset);
  Put32(header + kFrequencyLengthField, frequency.length);
  Put32(header + kVolumeOffsetField, volume.offset);
  Put32(header + kVolumeLengthField, volume.length);
  Put32(header + kSampleDataOffsetField, samples.offset);
  Put32(header + kWavetableOffsetField, wavetables.offset);
  for (size_t i = 0; i < kSampleCount; ++i) {
    uint8_t* definition = header + kSampleDefinitionsField + kSampleDefinitionBytes * i;
    Put16(definition, song.samples[i].length);
    Put16(definition + kSampleRepeatStartAt, song.samples[i].repeatStart);
    Put16(definition + kSampleRepeatLengthAt, song.samples[i].repeatLength);
  }
  for (size_t i = 0; i < kWavetableCount; ++i) header[kWavetableLengthsField + i] = song.wavetableLengths[i];
  image.Put(0, header, kModuleHeaderBytes, "the header", "layout.txt:1:1");

  for (size_t i = 0; i < song.sequence.size(); ++i) {
    image.Put(sequence.offset + i * kSequenceEntryBytes, song.sequence[i].data(), kSequenceEntryBytes,
              "sequence step " + std::to_string(i), "sequence.txt:1:1");
  }
  const auto tables = [&image](const Placed& placed, const std::vector<Fc14Table>& rows, const std::string& what,
                               const TablePlacement& placement, const char* file) {
    const std::string origin = placement.origin.empty() ? std::string(file) + ":1:1" : placement.origin;
    for (size_t i = 0; i < rows.size(); ++i) {
      image.Put(placed.offset + i * kFc14TableBytes, rows[i].data(), kFc14TableBytes, what + " " + std::to_string(i), origin);
    }
  };
  tables(patterns, song.patterns, "pattern", layout.patterns, "patterns.txt");
  tables(frequency, song.frequencyMacros, "frequency macro", layout.frequencyMacros, "macros.txt");
  tables(volume, song.volumeMacros, "volume macro", layout.volumeMacros, "macros.txt");

  uint64_t at = samples.offset;
  const auto waveform = [&image, &at](const std::vector<int8_t>& bytes, size_t room, const std::string& what,
                                      const WaveformOrigin& origin) {
    if (bytes.size() != room) {
      throw SongSourceError((origin.origin.empty() ? std::string("layout.txt:1:1") : origin.origin) + ": " + what +
                            " has " + std::to_string(bytes.size()) + " bytes, its length needs " + std::to_string(room));
    }
    image.Put(at, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), what, origin.origin);
    at += bytes.size();
  };
  for (size_t i = 0; i < kSampleCount; ++i) {
    const uint32_t room = SampleRoom(song.samples[i].length);
    if (room == 0) continue;
    waveform(song.sampleBytes[i], room - kSampleTailBytes, "sample " + std::to_string(i), song.sampleOrigins[i]);
    // The 2 bytes behind a sample: 0 in our modules, so that a one-shot sample ends on silence when
    // the mixer looks one byte past its end.
    image.Put(at, layout.sampleTails[i].data(), kSampleTailBytes, "the " + std::to_string(kSampleTailBytes) + " bytes behind sample " + std::to_string(i),
              song.sampleOrigins[i].origin);
    at += kSampleTailBytes;
  }
  for (size_t i = 0; i < kWavetableCount; ++i) {
    const uint32_t room = WavetableRoom(song.wavetableLengths[i]);
    if (room != 0) waveform(song.wavetableBytes[i], room, "wavetable " + std::to_string(i), song.wavetableOrigins[i]);
  }
  for (const LooseBytes& loose : layout.looseBytes) {
    image.Put(loose.offset, loose.bytes.data(), loose.bytes.size(), "the bytes at " + Hex(loose.offset), loose.origin);
  }
  return image.Take();
}

}  // namespace zelvo
