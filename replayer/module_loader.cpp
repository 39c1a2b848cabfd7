// The FC14 loader: checks a module image against its own size and the replayer's capacities, then
// copies its tables into SongData and sets the playback start values.
#include "replayer/module_loader.h"

#include <cstring>
#include <utility>
#include <string_view>

namespace zelvo {

namespace {

// The reasons of a rejection. They spell out the format's numbers; the static_asserts below keep
// them in step with fc14_format.h.
constexpr const char* kTruncatedHeader = "truncated header: an FC14 module has a 180-byte header";
constexpr const char* kTooManySequenceEntries = "too many sequence entries (at most 256)";
constexpr const char* kTooManyPatterns = "too many patterns (at most 255)";
constexpr const char* kTooManyFrequencyMacros = "too many frequency macros (at most 255)";
constexpr const char* kTooManyVolumeMacros = "too many volume macros (at most 255)";
constexpr const char* kTooMuchSampleData = "too much sample data (at most 81920 bytes)";
constexpr const char* kTooLarge = "larger than 1048576 bytes";

// True when `text` holds `number` written in decimal.
constexpr bool Mentions(std::string_view text, uint64_t number) {
  char digits[20] = {};
  size_t n = sizeof digits;
  do {
    digits[--n] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  return text.find(std::string_view(digits + n, sizeof digits - n)) != std::string_view::npos;
}
static_assert(Mentions(kTruncatedHeader, kModuleHeaderBytes));
static_assert(Mentions(kTooManySequenceEntries, kMostSequenceEntries));
static_assert(Mentions(kTooManyPatterns, kMostTableEntries) && Mentions(kTooManyFrequencyMacros, kMostTableEntries) &&
              Mentions(kTooManyVolumeMacros, kMostTableEntries));
static_assert(Mentions(kTooMuchSampleData, kMostSampleDataBytes));
static_assert(Mentions(kTooLarge, kLargestModuleBytes));

uint32_t Read32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The tables of a module, as the header describes them.
struct ModuleLayout {
  uint32_t sequenceCount;
  uint32_t patternCount;
  uint32_t frequencyMacroCount;
  uint32_t volumeMacroCount;
  uint32_t patternOffset;
  uint32_t frequencyOffset;
  uint32_t volumeOffset;
  uint32_t sampleDataOffset;
  uint32_t sampleDataBytes;       // samples and wavetables together
};

// Bytes of sample data that the definitions occupy; each sample of 2 words or more takes its bytes
// and 2 more, each wavetable of 2 words or more its bytes. Counted in 64 bits: no definition can wrap.
uint64_t SampleDataBytes(const uint8_t* image) {
  uint64_t r = 0;
  for (size_t s = 0; s < kSampleCount; ++s) {
    const uint16_t length = Read16(image + kSampleDefinitionsField + kSampleDefinitionBytes * s);
    if (length >= kShortestWaveformWords) r += 2u * uint64_t{length} + kSampleTailBytes;
  }
  for (size_t w = 0; w < kWavetableCount; ++w) {
    uint8_t length = image[kWavetableLengthsField + w];
    if (length > kLargestWavetableWords) length = kLargestWavetableWords;
    if (length >= kShortestWaveformWords) r += 2u * uint64_t{length};
  }
  return r;
}

// An empty table fits wherever its offset points: nothing of it is read.
bool Fits(size_t size, uint64_t offset, uint64_t bytes) {
  return bytes == 0 || (offset <= size && bytes <= size - offset);
}

// Copies a table that passed Fits; an empty one is not touched (its offset may lie anywhere).
void CopyTable(void* to, const uint8_t* image, uint32_t offset, size_t bytes) {
  if (bytes != 0) std::memcpy(to, image + offset, bytes);
}

ModuleCheck Check(const uint8_t* image, size_t size, ModuleLayout& layout) {
  if (image == nullptr || size < kModuleHeaderBytes) return {false, kTruncatedHeader};
  if (size > kLargestModuleBytes) return {false, kTooLarge};
  if (std::memcmp(image, kModuleMagic, kModuleMagicBytes) != 0) return {false, "not an FC14 module: the magic is not \"FC14\""};

  const uint32_t sequenceCount = Read32(image + kSequenceLengthField) / kSequenceEntryBytes;
  if (sequenceCount == 0) return {false, "no sequence entry: the song needs at least one"};
  if (sequenceCount > kMostSequenceEntries) return {false, kTooManySequenceEntries};
  if (!Fits(size, kSequenceStart, uint64_t{sequenceCount} * kSequenceEntryBytes)) {
    return {false, "sequence table reaches past the end of the file"};
  }

  struct Table {
    size_t offsetField, lengthField;
    const char* tooMany;
    const char* pastEnd;
    uint32_t* count;
    uint32_t* offset;
  };
  const Table tables[] = {
      {kPatternOffsetField, kPatternLengthField, kTooManyPatterns,
       "pattern table reaches past the end of the file", &layout.patternCount, &layout.patternOffset},
      {kFrequencyOffsetField, kFrequencyLengthField, kTooManyFrequencyMacros,
       "frequency-macro table reaches past the end of the file", &layout.frequencyMacroCount, &layout.frequencyOffset},
      {kVolumeOffsetField, kVolumeLengthField, kTooManyVolumeMacros,
       "volume-macro table reaches past the end of the file", &layout.volumeMacroCount, &layout.volumeOffset},
  };
  for (const Table& t : tables) {
    // Slot 255 of each table is reserved (the silent macro), and the counts are 8-bit.
    const uint32_t count = Read32(image + t.lengthField) / kMacroBytes;
    const uint32_t offset = Read32(image + t.offsetField);
    if (count > kMostTableEntries) return {false, t.tooMany};
    if (!Fits(size, offset, uint64_t{count} * kMacroBytes)) return {false, t.pastEnd};
    *t.count = count;
    *t.offset = offset;
  }

  const uint64_t sampleBytes = SampleDataBytes(image);
  if (sampleBytes > kMostSampleDataBytes) return {false, kTooMuchSampleData};
  const uint32_t sampleDataOffset = Read32(image + kSampleDataOffsetField);
  if (!Fits(size, sampleDataOffset, sampleBytes)) return {false, "sample data reaches past the end of the file"};

  layout.sequenceCount = sequenceCount;
  layout.sampleDataOffset = sampleDataOffset;
  layout.sampleDataBytes = static_cast<uint32_t>(sampleBytes);
  return {true, "ok"};
}

}  // namespace

ModuleCheck CheckModule(const uint8_t* image, size_t size) {
  ModuleLayout layout{};
  return Check(image, size, layout);
}

bool ProbeModuleHeader(const uint8_t* header, size_t size) {
  // What the loader checks from the header alone, so that every module it plays passes: where the tables
  // lie can only be judged against the whole file.
  if (header == nullptr || size < kModuleHeaderBytes) return false;
  if (std::memcmp(header, kModuleMagic, kModuleMagicBytes) != 0) return false;
  const uint32_t entries = Read32(header + kSequenceLengthField) / kSequenceEntryBytes;
  if (entries == 0 || entries > kMostSequenceEntries) return false;
  for (const size_t lengthField : {kPatternLengthField, kFrequencyLengthField, kVolumeLengthField}) {
    if (Read32(header + lengthField) / kMacroBytes > kMostTableEntries) return false;
  }
  return SampleDataBytes(header) <= kMostSampleDataBytes;
}

ModuleCheck LoadModule(Replayer& replayer, const uint8_t* image, size_t size) {
  ModuleLayout layout{};
  const ModuleCheck check = Check(image, size, layout);
  if (!check.ok) return check;

  SongData& song = replayer.song;
  replayer.patternCount = static_cast<uint8_t>(layout.patternCount);
  replayer.frequencyMacroCount = static_cast<uint8_t>(layout.frequencyMacroCount);
  replayer.volumeMacroCount = static_cast<uint8_t>(layout.volumeMacroCount);
  replayer.sequenceCount = layout.sequenceCount;

  // The two silent macros: the end command of both macro kinds, then zeros.
  song.volumeMacros[kSilentMacroSlot * kMacroBytes] = kMacroEnd;
  song.frequencyMacros[kSilentMacroSlot * kMacroBytes] = kMacroEnd;

  for (uint32_t i = 0; i < layout.sequenceCount; ++i) {
    std::memcpy(song.sequences[i].bytes, image + kSequenceStart + i * kSequenceEntryBytes, kSequenceEntryBytes);
  }
  CopyTable(song.patterns, image, layout.patternOffset, layout.patternCount * kPatternBytes);
  CopyTable(song.frequencyMacros, image, layout.frequencyOffset, layout.frequencyMacroCount * kMacroBytes);
  CopyTable(song.volumeMacros, image, layout.volumeOffset, layout.volumeMacroCount * kMacroBytes);

  // Samples, then wavetables, laid out one after the other; a length of 0 or 1 takes no room.
  uint32_t r = 0;
  for (size_t s = 0; s < kSampleCount; ++s) {
    const uint8_t* definition = image + kSampleDefinitionsField + kSampleDefinitionBytes * s;
    SampleEntry& e = song.SampleTable[s];
    e.start = r;
    e.length = Read16(definition);
    e.repeatStart = Read16(definition + kSampleRepeatStartAt);
    e.repeatLength = Read16(definition + kSampleRepeatLengthAt);
    if (e.length >= kShortestWaveformWords) r += 2u * e.length + kSampleTailBytes;
  }
  for (size_t w = 0; w < kWavetableCount; ++w) {
    uint8_t length = image[kWavetableLengthsField + w];
    if (length > kLargestWavetableWords) length = kLargestWavetableWords;
    SampleEntry& e = song.SampleTable[kSampleCount + w];
    e.start = r;
    e.length = length;
    e.repeatStart = 0;
    e.repeatLength = length;                  // a wavetable loops over all of its words
    if (length >= kShortestWaveformWords) r += 2u * length;
  }
  CopyTable(song.sampleData, image, layout.sampleDataOffset, r);

  // The first row tick then applies entry 0's speed, and sequencePosition one past the last entry
  // wraps to entry 0.
  replayer.speedCounter = 1;
  replayer.speed = 3;
  replayer.sequencePosition = layout.sequenceCount;
  for (int k = 0; k < 4; ++k) {
    VoiceState& v = replayer.voices[k];
    v.voiceIndex = static_cast<uint8_t>(k);
    v.volumeSpeed = 1;
    v.volumeCountdown = 1;
    v.patternPosition = kPatternBytes;   // the pattern is over: the first row tick reads entry 0
    v.volumeMacro = kSilentMacroSlot * kMacroBytes;
    v.frequencyMacro = kSilentMacroSlot;
  }
  return check;
}

}  // namespace zelvo
