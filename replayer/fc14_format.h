// The FC14 (Future Composer 1.4) module format in numbers, named once: the header and its fields, the
// sequence entry, the pattern rows and their marks, the macros and their command bytes, and the sizes
// this replayer takes. The loader, the module writer, the decompiler and the text reader read them here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvo {

// ---- The header: magic, 9 big-endian 32-bit fields, 10 sample definitions, 80 wavetable lengths ----

inline constexpr char kModuleMagic[] = "FC14";   // the module's first bytes (without the terminating 0)
constexpr size_t kModuleMagicBytes = 4;
constexpr size_t kSequenceLengthField = 4;       // bytes of the sequence, which starts right behind the header
constexpr size_t kPatternOffsetField = 8;        // where the pattern table starts
constexpr size_t kPatternLengthField = 12;       // its bytes
constexpr size_t kFrequencyOffsetField = 16;     // where the frequency-macro table starts
constexpr size_t kFrequencyLengthField = 20;     // its bytes
constexpr size_t kVolumeOffsetField = 24;        // where the volume-macro table starts
constexpr size_t kVolumeLengthField = 28;        // its bytes
constexpr size_t kSampleDataOffsetField = 32;    // where the sample data (samples, then wavetables) starts
constexpr size_t kWavetableOffsetField = 36;     // where the wavetables start; the loader places them itself
constexpr size_t kSampleDefinitionsField = 40;   // the sample definitions, one after the other
constexpr size_t kSampleDefinitionBytes = 6;     // three 16-bit numbers: the sample's length in words,
constexpr size_t kSampleRepeatStartAt = 2;       // the repeat start in bytes from its first byte,
constexpr size_t kSampleRepeatLengthAt = 4;      // the repeat length in words (1 plays the sample once)
constexpr size_t kWavetableLengthsField = 100;   // one length byte (in words) per wavetable
constexpr size_t kModuleHeaderBytes = 180;       // the whole header

constexpr int kSampleCount = 10;                 // sample definitions in the header
constexpr int kWavetableCount = 80;              // wavetable lengths in the header
constexpr uint8_t kLargestWavetableWords = 128;  // a length byte above 128 counts as 128 words
constexpr uint16_t kShortestWaveformWords = 2;   // a sample or wavetable shorter than this has no bytes
constexpr uint32_t kSampleTailBytes = 2;         // behind each sample's bytes (0 in plain modules)

static_assert(kSampleDefinitionsField + kSampleCount * kSampleDefinitionBytes == kWavetableLengthsField);
static_assert(kWavetableLengthsField + kWavetableCount == kModuleHeaderBytes);

// ---- The sequence: one entry per step, right behind the header ----

constexpr size_t kSequenceStart = kModuleHeaderBytes;
constexpr int kSequenceVoices = 4;               // the entry's voice parts, for voices 0..3
constexpr int kSequenceVoiceBytes = 3;           // per voice: pattern, transpose, sound transpose
constexpr int kSequenceSpeedByte = 12;           // then the speed in ticks per row (0 keeps the speed)
constexpr int kSequenceEntryBytes = 13;          // the whole entry

static_assert(kSequenceVoices * kSequenceVoiceBytes == kSequenceSpeedByte);
static_assert(kSequenceSpeedByte + 1 == kSequenceEntryBytes);

// ---- Patterns: rows of a note byte and an info byte ----

constexpr int kPatternRows = 32;
constexpr int kPatternRowBytes = 2;
constexpr int kPatternBytes = 64;                // one pattern of the pattern table
constexpr uint8_t kPatternEndMark = 0x49;        // a note byte that ends the pattern at its row
constexpr uint8_t kNoteBits = 0x7F;              // note byte: the note (0 none); bit 7 is not part of it
constexpr uint8_t kInstrumentBits = 0x3F;        // info byte, bits 0-5: the instrument (volume macro)
constexpr uint8_t kPortamentoStop = 0x40;        // info bit 6: the portamento ends
constexpr uint8_t kPortamentoFlag = 0x80;        // info bit 7: the next row's info byte is a new portamento
constexpr uint8_t kPortamentoDown = 0x20;        // portamento value bit 5: the period rises by the low 5 bits

static_assert(kPatternRows * kPatternRowBytes == kPatternBytes);

// ---- Macros: frequency macros and volume macros (the instruments), 64 bytes each ----

constexpr int kMacroBytes = 64;                  // one macro of either table
constexpr int kVolumeMacroHeaderBytes = 5;       // speed, frequency macro, vibrato speed, depth, delay
constexpr uint8_t kMacroTargetBits = 0x3F;       // what a loop target or a waveform number is taken from
constexpr uint8_t kFirstMacroCommand = 0xE0;     // command bytes are E0 and above; other bytes are values
constexpr uint8_t kFixedNote = 0x80;             // frequency value bit 7: the low 7 bits are the note itself

// Frequency-macro commands, each followed by its operands.
constexpr uint8_t kFreqLoop = 0xE0;              // 1 operand: go on at byte (operand AND 3F)
constexpr uint8_t kFreqEnd = 0xE1;               // the macro stops; the last value stays
constexpr uint8_t kFreqSetWaveform = 0xE2;       // 1 operand: restart the voice on a waveform, restart the volume
constexpr uint8_t kFreqNewVibrato = 0xE3;        // 2 operands: vibrato speed and depth
constexpr uint8_t kFreqChangeWaveform = 0xE4;    // 1 operand: take a waveform when the part being played ends
constexpr uint8_t kFreqGoToMacro = 0xE7;         // 1 operand: go on at the start of another frequency macro
constexpr uint8_t kFreqSustain = 0xE8;           // 1 operand: wait n ticks
constexpr uint8_t kFreqVoiceOff = 0xE9;          // 2 operands, not used: switch the voice off
constexpr uint8_t kFreqPitchBend = 0xEA;         // 2 operands: bend speed (signed) and time

// Volume-sequence commands, each followed by its operands.
constexpr uint8_t kVolLoop = 0xE0;               // 1 operand: go on at byte (operand AND 3F) of the macro
constexpr uint8_t kVolEnd = 0xE1;                // the volume stays
constexpr uint8_t kVolSustain = 0xE8;            // 1 operand: hold the volume for n ticks
constexpr uint8_t kVolSlide = 0xEA;              // 2 operands: slide speed (signed) and time

constexpr uint8_t kMacroEnd = 0xE1;              // the end command of both macro kinds
static_assert(kFreqEnd == kMacroEnd && kVolEnd == kMacroEnd);

// ---- What this replayer takes: a module beyond these is rejected ----

constexpr int kMostSequenceEntries = 256;
constexpr int kMostTableEntries = 255;           // patterns, and macros of each kind: 8-bit counts, slot 255 reserved
constexpr uint32_t kMostSampleDataBytes = 81920; // samples and wavetables together
// The largest module taken, by the loader and by every reader before it (fcplay, fc14-build, the C
// library, the GStreamer element, the web pages), which refuses a larger file without reading it whole:
// 1 MiB, far beyond what the tables and the sample data above can fill (the C library's public header
// gives it as ZELVO_FC14_LARGEST_MODULE_BYTES).
constexpr uint32_t kLargestModuleBytes = 1u << 20;

}  // namespace zelvo
