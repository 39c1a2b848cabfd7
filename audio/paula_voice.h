// The four voices of the Amiga's Paula sound chip, modelled as registers: the replayer writes start,
// length, period and volume and switches a voice's sample fetch (audio DMA) on and off; the tick mixer
// reads and advances the voices. Paula double-buffers the sample pointer: the "next" registers are
// written, the "current" ones are played, and the end of every part moves next into current.
#pragma once

#include <cstdint>

namespace zelvo {

constexpr uint32_t kPaulaClock = 3546895;   // PAL Paula clock in Hz: a period p plays 3546895 / p bytes per second
constexpr int kVoiceCount = 4;
constexpr int kSilentSampleBytes = 16;

constexpr int kOutputRate = 44100;          // frames per second of the stream
constexpr int kTickFrames = 882;            // one tick: 20 ms of sound, 50 ticks per second
constexpr int kOutputFrameBytes = 4;        // left then right, signed 16-bit little-endian
constexpr int kTickBytes = kTickFrames * kOutputFrameBytes;   // 3528
constexpr int kTicksPerBlock = 10;
constexpr int kBlockBytes = kTickBytes * kTicksPerBlock;   // 35280: one StreamBlock, 200 ms

struct PaulaVoice {
  uint32_t dmaOn;                 // 0 or 1: the voice plays
  uint8_t voiceNumber;            // 0..3
  int32_t leftGain;               // recomputed by the mixer every tick
  int32_t rightGain;
  uint32_t volume;                // 0..63
  uint32_t pan;                   // share of the left channel: 255 all left, 0 all right
  const int8_t* nextStart;        // the start register
  int32_t nextLength;             // the length register, in bytes
  const int8_t* currentStart;     // the part being played
  int32_t currentLength;          // in bytes
  uint32_t rate;                  // sample bytes per second, 3546895 / period
  int32_t position;               // whole bytes played into the current part
  uint32_t positionFraction;      // fraction of a byte, in 1/2^32
  uint32_t step;                  // rate / 44100 as unsigned 32.32 fixed point
  uint32_t stepFraction;
  int32_t partEnd;                // the mixer's working copy of currentLength during a tick
};

// The routine the mixer calls at the start of every tick, with the context it was registered with.
using TickCallback = void (*)(void* context);

struct MixFrame {
  int32_t left;
  int32_t right;
};

// The one record of the sound output: audio control flags, the voices, the mixer's working memory.
struct AudioState {
  uint32_t audioOk;               // set by AudioInit; guards AudioStart, AudioStop and RenderBlock
  TickCallback tickCallback;      // or null: ticks are then mixed without a call
  void* tickContext;              // handed to tickCallback
  uint8_t* writePosition;         // where ConvertTick stores the next tick, inside outputBlock
  PaulaVoice voices[kVoiceCount];
  int8_t SilentSample[kSilentSampleBytes];   // what a voice that was given no sample points at
  uint8_t outputBlock[kBlockBytes];          // one StreamBlock
  MixFrame MixAccumulator[kTickFrames];
  uint8_t selectedVoice;          // 0..3: the voice the register operations address
  uint8_t muteMask;               // bit v set: voice v plays on (advances) but adds nothing to the mix
};

// Clears the whole record; every voice is then off, on SilentSample, with pans 255, 0, 0, 255.
void AudioReset(AudioState& audio);

// The register operations; each takes one value, acts on the selected voice and never fails.
// Addresses the voice index AND 3.
void SelectVoice(AudioState& audio, uint32_t voice);
// Low 16 bits count: 0 switches the voice off; otherwise clamped to 64..27392 (signed) and rate set.
void SetPeriod(AudioState& audio, uint32_t period);
// Low 8 bits count, limited to 63.
void SetVolume(AudioState& audio, uint32_t volume);
// Sets the next start; a null address is ignored.
void SetSampleStart(AudioState& audio, const int8_t* address);
// Sets the next length in words; 0 switches the voice off and keeps the previous length.
void SetSampleLength(AudioState& audio, uint32_t words);
// 0: off at once. Otherwise the next registers become the current part and the voice restarts at its
// first byte (or stays off when that length is 0).
void SetVoiceDma(AudioState& audio, uint32_t on);

// The length in bytes with which a part at start may be played: the length itself, except that a part
// on SilentSample is cut to 15 bytes so that the mixer's look-ahead byte stays inside it.
int32_t PlayableLength(const AudioState& audio, const int8_t* start, int32_t length);

}  // namespace zelvo
