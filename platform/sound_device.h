// The sound device as the stream uses it: a device with a cooperative level, a primary buffer whose
// format is set, and one looping secondary buffer with an exact play cursor that is written half by half
// through lock and unlock (the shape of DirectSound). Backends keep their state private; the objects
// handed out stay owned by the backend and end with Release.
#pragma once

#include <cstdint>

#include "platform/platform_types.h"

namespace zelvo {

// WAVEFORMATEX, the stream format: PCM, 2 channels, 44100 Hz, 16 bits.
struct WaveFormat {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
};

// DSBUFFERDESC in its 20-byte form (without the 3D-algorithm field).
struct SoundBufferDesc {
  uint32_t dwSize;
  uint32_t dwFlags;
  uint32_t dwBufferBytes;
  uint32_t dwReserved;
  const WaveFormat* lpwfxFormat;   // null for the primary buffer
};

constexpr uint16_t kWaveFormatPcm = 1;                  // WAVE_FORMAT_PCM
constexpr uint32_t kSoundBufferDescBytes = 20;          // dwSize of the 20-byte DSBUFFERDESC
constexpr uint32_t kDsbcapsPrimaryBuffer = 0x1;         // DSBCAPS_PRIMARYBUFFER
constexpr uint32_t kDsbcapsGlobalFocus = 0x8000;        // DSBCAPS_GLOBALFOCUS: audible when not in front
constexpr uint32_t kDsbcapsGetCurrentPosition2 = 0x10000;   // DSBCAPS_GETCURRENTPOSITION2: exact play cursor
constexpr uint32_t kDssclExclusive = 3;                 // DSSCL_EXCLUSIVE
constexpr uint32_t kDsbplayLooping = 1;                 // DSBPLAY_LOOPING

// IDirectSoundBuffer: the primary buffer or the looping stream buffer.
class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
  // Primary buffer: asks the device to mix in this format. The result may be ignored.
  virtual PlatformResult SetFormat(const WaveFormat& format) = 0;
  // Moves the play position to byte offset; playback (when started) continues from there.
  virtual PlatformResult SetCurrentPosition(uint32_t offset) = 0;
  // Starts playback; with kDsbplayLooping in flags the buffer plays in an endless loop.
  virtual PlatformResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
  // Stops playback; the play position stays where it is.
  virtual PlatformResult Stop() = 0;
  // Stores the byte offset (0 .. size - 1) of the sound being played now in playCursor.
  virtual PlatformResult GetCurrentPosition(uint32_t* playCursor) = 0;
  // Locks bytes from offset for writing: 0 with the first region (and a second when the range wraps
  // past the end, else null and 0); kBufferLost when the buffer's memory was lost (Restore, then lock again).
  virtual PlatformResult Lock(uint32_t offset, uint32_t bytes, void** audioPtr1, uint32_t* audioBytes1,
                              void** audioPtr2, uint32_t* audioBytes2, uint32_t flags) = 0;
  // Commits what was written into the regions of the last lock, given exactly as the lock returned them.
  virtual PlatformResult Unlock(void* audioPtr1, uint32_t audioBytes1, void* audioPtr2, uint32_t audioBytes2) = 0;
  // Gives a lost buffer its memory back (contents undefined until written again).
  virtual PlatformResult Restore() = 0;
  // Ends the caller's use of the buffer; the pointer is invalid afterwards.
  virtual void Release() = 0;
};

// IDirectSound: the default sound device.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Ties the device to window at level (kDssclExclusive); 0 on success.
  virtual PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t level) = 0;
  // Creates the primary buffer (kDsbcapsPrimaryBuffer, 0 bytes) or a secondary buffer of dwBufferBytes in
  // *lpwfxFormat; 0 with *buffer set on success, else *buffer stays null.
  virtual PlatformResult CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) = 0;
  // Closes the device. Its buffers go with it: no buffer of the device may be used afterwards.
  virtual void Release() = 0;
};

// The entry to the sound system (DirectSoundCreate).
class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  // Opens the default sound device: 0 with *device set, or a failure (no device) with *device null.
  virtual PlatformResult DirectSoundCreate(SoundDevice** device) = 0;
};

}  // namespace zelvo
