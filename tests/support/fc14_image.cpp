// Module images for tests: a front end of fc14text's image writer, and a small four-voice song.
#include "tests/support/fc14_image.h"

#include <algorithm>

#include "fc14text/fc14_image_writer.h"

namespace zelvo::testing {

namespace {

// The first `bytes` bytes of `data`, filled up with zeros.
std::vector<int8_t> Fitted(const std::vector<int8_t>& data, size_t bytes) {
  // Longer data is cut and shorter data zero-padded. For example, 10 bytes fitted to 34 end in 24
  // zeros.
  std::vector<int8_t> out(bytes, 0);
  std::copy_n(data.begin(), std::min(bytes, data.size()), out.begin());
  return out;
}

}  // namespace

// Copies the tables into a SongSource and leaves the layout to WriteFc14Image. Sample slots with
// no room keep only their length and repeat fields.
std::vector<uint8_t> Fc14Image::Build() const {
  SongSource song;
  song.sequence.assign(sequence.begin(), sequence.end());
  song.patterns.assign(patterns.begin(), patterns.end());
  song.frequencyMacros.assign(frequencyMacros.begin(), frequencyMacros.end());
  song.volumeMacros.assign(volumeMacros.begin(), volumeMacros.end());
  for (size_t s = 0; s < samples.size(); ++s) {
    const SampleDefinition& d = samples[s];
    song.samples[s] = {d.length, d.repeatStart, d.repeatLength};
    const uint32_t room = SampleRoom(d.length);
    if (room == 0) continue;
    // The data may carry the 2 bytes behind the sample as well.
    const std::vector<int8_t> all = Fitted(d.data, room);
    // The last two fitted bytes go to layout.sampleTails, not into the sample bytes. For the drum
    // below, length 200 gives 402 bytes: 400 sample bytes and a 2-byte tail.
    song.sampleBytes[s].assign(all.begin(), all.end() - 2);
    song.layout.sampleTails[s] = {static_cast<uint8_t>(all[room - 2]), static_cast<uint8_t>(all[room - 1])};
  }
  song.wavetableLengths = wavetableLengths;
  // Each wavetable is fitted to the room its length allows, so missing data becomes zeros.
  for (size_t w = 0; w < wavetableLengths.size(); ++w) song.wavetableBytes[w] = Fitted(wavetableData[w], WavetableRoom(wavetableLengths[w]));
  return WriteFc14Image(song);
}

Macro MakeMacro(std::initializer_list<uint8_t> bytes) {
  Macro m{};
  std::copy(bytes.begin(), bytes.end(), m.begin());
  return m;
}

Pattern MakePattern(std::initializer_list<std::pair<uint8_t, uint8_t>> rows) {
  Pattern p{};
  size_t i = 0;
  // Pair n fills byte 2n with the note and 2n + 1 with the info. The 64 bytes hold 32 rows.
  for (const auto& [note, info] : rows) {
    p[i++] = note;
    p[i++] = info;
  }
  return p;
}

SequenceRow SameForAllVoices(uint8_t pattern, uint8_t speed, int8_t transpose, int8_t soundTranspose) {
  SequenceRow row{};
  for (size_t k = 0; k < 4; ++k) {
    // Voice k takes bytes 3k to 3k + 2. Negative transposes are stored as their two's complement,
    // so -1 becomes 0xFF.
    row[3 * k] = pattern;
    row[3 * k + 1] = static_cast<uint8_t>(transpose);
    row[3 * k + 2] = static_cast<uint8_t>(soundTranspose);
  }
  row[12] = speed;
  return row;
}

Fc14Image FourVoiceSong() {
  Fc14Image m;
  // Entry 0: voice 0 bass, 1 chords, 2 lead, 3 drums; entry 1 the same a fifth up.
  SequenceRow first{};
  const uint8_t voicePatterns[4] = {0, 1, 2, 3};
  for (size_t k = 0; k < 4; ++k) first[3 * k] = voicePatterns[k];
  first[12] = 3;
  SequenceRow second = first;
  // Only voices 0 to 2 are transposed by 7, so the drums on voice 3 keep their pitch.
  for (size_t k = 0; k < 3; ++k) second[3 * k + 1] = 7;
  // Speed 0 in the second entry keeps the speed of 3 set by the first.
  second[12] = 0;
  m.sequence = {first, second};

  m.patterns = {
      MakePattern({{13, 0}, {0, 0}, {0, 0}, {0, 0}, {25, 0}, {0, 0}, {0, 0}, {0, 0}, {13, 0}, {0, 0}, {20, 0x80}, {0, 0x05}}),
      MakePattern({{37, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {41, 1}}),
      MakePattern({{49, 2}, {0, 0}, {51, 2}, {0, 0}, {53, 0x82}, {0, 0x23}, {0, 0x40}, {0, 0}, {56, 2}}),
      MakePattern({{37, 3}, {0, 0}, {0, 0}, {0, 0}, {37, 3}, {0, 0}, {0, 0}, {0, 0}, {37, 3}, {0, 0}, {0, 0}, {0, 0}, {0x49, 0}}),
  };
  m.frequencyMacros = {
      MakeMacro({0xE2, 0x0A, 0x00, 0xE1}),                                     // 0: bass on wavetable 0
      MakeMacro({0xE2, 0x0B, 0x00, 0x04, 0x07, 0x0C, 0xE0, 0x01}),             // 1: arpeggio on wavetable 1
      MakeMacro({0xE3, 0x03, 0x04, 0xE2, 0x0C, 0x00, 0xEA, 0xFE, 0x04, 0x00, 0xE1}),  // 2: lead, bend
      MakeMacro({0xE2, 0x00, 0x98, 0x98, 0xE2, 0x0D, 0x00, 0xE1}),             // 3: drum then noise
  };
  m.volumeMacros = {
      MakeMacro({1, 0, 0, 0, 0, 50, 48, 46, 44, 40, 0xE1}),
      MakeMacro({2, 1, 0, 0, 0, 40, 38, 36, 0xE8, 0x10, 30, 0xEA, 0xFC, 0x08, 0xE1}),
      MakeMacro({1, 2, 3, 2, 6, 63, 60, 58, 56, 0xE0, 0x08}),
      MakeMacro({1, 3, 0, 0, 0, 64, 60, 50, 40, 30, 20, 10, 0, 0xE1}),
  };
  SampleDefinition& drum = m.samples[0];
  drum.length = 200;
  drum.repeatStart = 0;
  drum.repeatLength = 1;
  // 402 bytes is 2 x 200 + 2. The envelope falls from 127 toward 0, and the sign flips every 2 + i
  // / 40 bytes, so the flips slow as i rises.
  for (int i = 0; i < 402; ++i) {
    const int envelope = 127 - i * 127 / 402;
    drum.data.push_back(static_cast<int8_t>(((i / (2 + i / 40)) % 2 == 0 ? envelope : -envelope)));
  }
  // Wavetable 2 has length 8 and so 16 bytes, which the triangle spans: it rises from -120 over
  // bytes 0 to 7 and falls from 120 after.
  const uint8_t lengths[4] = {16, 16, 8, 16};
  for (size_t w = 0; w < 4; ++w) {
    m.wavetableLengths[w] = lengths[w];
    for (int i = 0; i < 2 * lengths[w]; ++i) {
      int v = 0;
      switch (w) {
        case 0: v = i < 16 ? 100 : -100; break;                   // square
        // Over 32 bytes this climbs from -128 to 120 in steps of 8.
        case 1: v = -128 + i * 8; break;                          // saw
        case 2: v = i < 8 ? -120 + i * 30 : 120 - (i - 8) * 30; break;   // triangle
        default: v = static_cast<int>((i * 73 + 29) % 255) - 127; break;  // noise-like
      }
      m.wavetableData[w].push_back(static_cast<int8_t>(v));
    }
  }
  return m;
}

// Three seeds: the four-voice song, a module with one sequence entry and nothing else, and the
// song with a fifth frequency macro, volume macro and pattern.
std::vector<std::vector<uint8_t>> FuzzSeedModules() {
  std::vector<std::vector<uint8_t>> seeds;
  seeds.push_back(FourVoiceSong().Build());

  Fc14Image minimal;
  // Its one entry names pattern 0, although no pattern is given.
  minimal.sequence = {SameForAllVoices(0, 1)};
  seeds.push_back(minimal.Build());

  Fc14Image macros = FourVoiceSong();
  macros.frequencyMacros.push_back(MakeMacro({0xE8, 0x00, 0xE7, 0x05, 0xEA, 0x80, 0x10, 0xE9, 0, 0, 0xE3, 9, 9, 0x85, 0xE0, 0x0D}));
  macros.volumeMacros.push_back(MakeMacro({0, 4, 1, 40, 0, 0xEA, 0x81, 0xFF, 0xE8, 0xFF, 0xE0, 0x02}));
  macros.patterns.push_back(MakePattern({{0x7F, 0xC4}, {0x49, 0x80}}));
  seeds.push_back(macros.Build());

  return seeds;
}

}  // namespace zelvo::testing
