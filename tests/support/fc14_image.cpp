// Module images for tests: the builder and a small four-voice song.
#include "tests/support/fc14_image.h"

#include <algorithm>
#include <cstring>

namespace zelvo::testing {

namespace {

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}
void Append(std::vector<uint8_t>& out, const std::vector<int8_t>& data, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(i < data.size() ? data[i] : 0));
}

}  // namespace

std::vector<uint8_t> Fc14Image::Build() const {
  std::vector<uint8_t> out(180, 0);
  std::memcpy(out.data(), "FC14", 4);
  Put32(out, 4, static_cast<uint32_t>(sequence.size() * 13));
  for (const SequenceRow& row : sequence) out.insert(out.end(), row.begin(), row.end());

  const auto table = [&out](size_t offsetField, const auto& rows) {
    Put32(out, offsetField, static_cast<uint32_t>(out.size()));
    Put32(out, offsetField + 4, static_cast<uint32_t>(rows.size() * 64));
    for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
  };
  table(8, patterns);
  table(16, frequencyMacros);
  table(24, volumeMacros);

  Put32(out, 32, static_cast<uint32_t>(out.size()));
  for (size_t s = 0; s < samples.size(); ++s) {
    const SampleDefinition& d = samples[s];
    Put16(out, 40 + 6 * s, d.length);
    Put16(out, 42 + 6 * s, d.repeatStart);
    Put16(out, 44 + 6 * s, d.repeatLength);
    if (d.length >= 2) Append(out, d.data, 2u * d.length + 2u);
  }
  Put32(out, 36, static_cast<uint32_t>(out.size()));
  for (size_t w = 0; w < wavetableLengths.size(); ++w) {
    out[100 + w] = wavetableLengths[w];
    const size_t words = std::min<size_t>(wavetableLengths[w], 128);
    if (words >= 2) Append(out, wavetableData[w], 2 * words);
  }
  return out;
}

Macro MakeMacro(std::initializer_list<uint8_t> bytes) {
  Macro m{};
  std::copy(bytes.begin(), bytes.end(), m.begin());
  return m;
}

Pattern MakePattern(std::initializer_list<std::pair<uint8_t, uint8_t>> rows) {
  Pattern p{};
  size_t i = 0;
  for (const auto& [note, info] : rows) {
    p[i++] = note;
    p[i++] = info;
  }
  return p;
}

SequenceRow SameForAllVoices(uint8_t pattern, uint8_t speed, int8_t transpose, int8_t soundTranspose) {
  SequenceRow row{};
  for (size_t k = 0; k < 4; ++k) {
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
  for (size_t k = 0; k < 3; ++k) second[3 * k + 1] = 7;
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
  for (int i = 0; i < 402; ++i) {
    const int envelope = 127 - i * 127 / 402;
    drum.data.push_back(static_cast<int8_t>(((i / (2 + i / 40)) % 2 == 0 ? envelope : -envelope)));
  }
  const uint8_t lengths[4] = {16, 16, 8, 16};
  for (size_t w = 0; w < 4; ++w) {
    m.wavetableLengths[w] = lengths[w];
    for (int i = 0; i < 2 * lengths[w]; ++i) {
      int v = 0;
      switch (w) {
        case 0: v = i < 16 ? 100 : -100; break;                   // square
        case 1: v = -128 + i * 8; break;                          // saw
        case 2: v = i < 8 ? -120 + i * 30 : 120 - (i - 8) * 30; break;   // triangle
        default: v = static_cast<int>((i * 73 + 29) % 255) - 127; break;  // noise-like
      }
      m.wavetableData[w].push_back(static_cast<int8_t>(v));
    }
  }
  return m;
}

}  // namespace zelvo::testing
