// The replayer's records: SongData (the module's tables in memory), the Replayer with its song
// position and speed, and one VoiceState per voice. One fixed-size instance of each in the program.
#pragma once

#include <cstdint>

#include "audio/thread_flag.h"
#include "replayer/fc14_format.h"

namespace zelvo {

constexpr int kSampleEntries = kSampleCount + kWavetableCount;   // the samples, then the wavetables
constexpr int kSequenceSlots = kMostSequenceEntries;
constexpr int kSequenceSlotBytes = 16;    // as kept in memory; the bytes behind the module's entry stay 0
constexpr int kPatternSlots = 256;
constexpr int kMacroSlots = 256;
constexpr int kSilentMacroSlot = kMostTableEntries;   // slot 255 of both macro tables: the end command then zeros
constexpr uint32_t kSampleDataBytes = kMostSampleDataBytes;
// Zero bytes behind sampleData, as far as any start (up to 81920 + 65535) plus any length register
// (up to 131070 bytes) plus the mixer's one look-ahead byte can reach: whatever a module's sample and
// wavetable definitions make the voices play, they read only our own memory.
constexpr uint32_t kSampleGuardBytes = 196608;

struct SampleEntry {
  uint32_t start;          // offset of the first byte in sampleData
  uint16_t length;         // in words
  uint16_t repeatStart;    // in bytes from start
  uint16_t repeatLength;   // in words
};

struct SequenceEntry {
  uint8_t bytes[kSequenceSlotBytes];   // pattern, transpose, sound transpose per voice; byte 12 speed
};

struct SongData {
  SampleEntry SampleTable[kSampleEntries];
  SequenceEntry sequences[kSequenceSlots];
  uint8_t patterns[kPatternSlots * kPatternBytes];
  uint8_t volumeMacros[kMacroSlots * kMacroBytes];
  uint8_t frequencyMacros[kMacroSlots * kMacroBytes];
  alignas(8) int8_t sampleData[kSampleDataBytes + kSampleGuardBytes];
};

struct VoiceState {
  uint32_t patternData;        // the pattern slot the voice plays (0..255)
  int32_t patternPosition;     // byte offset of the next row: 0..62; 64 = pattern over
  int16_t pitchOffset;         // added to the period every tick
  uint8_t currentVolume;
  int8_t transpose;
  int8_t soundTranspose;
  uint8_t voiceIndex;          // the PaulaVoice this voice drives
  uint8_t note;                // last note started, 1..127
  uint8_t portamento;
  uint8_t portamentoToggle;
  uint8_t volumeSpeed;
  uint8_t volumeCountdown;
  uint32_t volumeMacro;        // byte offset in the volume-macro table of the volume sequence's first byte
  uint16_t volumePosition;
  uint32_t frequencyMacro;     // the frequency-macro slot the voice runs (0..255)
  uint16_t frequencyPosition;
  uint8_t volumeSustain;
  uint8_t frequencySustain;
  uint8_t vibratoSpeed;
  uint8_t vibratoDepth;
  uint8_t vibratoValue;        // 0 .. 2 x depth, the depth being the centre
  uint8_t vibratoDelay;
  uint8_t vibratoRising;
  int8_t bendSpeed;
  uint8_t bendTime;
  uint8_t bendToggle;
  uint8_t macroValue;          // the last value read from the frequency macro
  int8_t slideSpeed;
  uint8_t slideTime;
  uint8_t slideToggle;
};

// musicInitialised and musicPlaying cross threads (the main thread sets them while the stream thread
// ticks): they are only read and written through LoadFlag and StoreFlag.
struct Replayer {
  uint32_t musicInitialised;
  uint32_t musicPlaying;
  uint8_t speedCounter;        // ticks left in the current row
  uint8_t speed;               // ticks per row
  uint32_t sequencePosition;
  uint8_t patternEndCount;
  uint32_t sequenceCount;
  uint8_t patternCount;
  uint8_t volumeMacroCount;
  uint8_t frequencyMacroCount;
  VoiceState voices[4];
  SongData song;
};

}  // namespace zelvo
