// The sound device in a web page: the looping buffer lives twice, here as the memory that a lock hands
// out, and in the page's Web Audio graph (web_audio.js) as a ring that plays in a loop and reports its
// play cursor back. An unlock hands the written bytes to the ring. Without a running AudioContext there is
// no device, and the program runs silent.
#pragma once

#include <cstdint>

#include "platform/sound_device.h"

namespace zelvo {

class WebSoundDevice;

// The primary buffer (format only) or the looping stream buffer.
class WebSoundBuffer final : public SoundBuffer {
 public:
  PlatformResult SetFormat(const WaveFormat& format) override;
  PlatformResult SetCurrentPosition(uint32_t offset) override;
  PlatformResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) override;
  PlatformResult Stop() override;
  PlatformResult GetCurrentPosition(uint32_t* playCursor) override;
  PlatformResult Lock(uint32_t offset, uint32_t bytes, void** audioPtr1, uint32_t* audioBytes1, void** audioPtr2,
                      uint32_t* audioBytes2, uint32_t flags) override;
  PlatformResult Unlock(void* audioPtr1, uint32_t audioBytes1, void* audioPtr2, uint32_t audioBytes2) override;
  PlatformResult Restore() override;
  void Release() override;

  void Open(bool primary, uint32_t bytes) {
    primary_ = primary;
    bytes_ = bytes;
    inUse_ = true;
  }
  bool InUse() const { return inUse_; }

  // The largest looping buffer: the stream's 70560 bytes.
  static constexpr uint32_t kCapacity = 70560;

 private:
  bool Owns(const void* address, uint32_t bytes) const;

  alignas(4) uint8_t memory_[kCapacity] = {};
  uint32_t bytes_ = 0;
  bool primary_ = false;
  bool inUse_ = false;
};

class WebSoundDevice final : public SoundDevice {
 public:
  PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t level) override;
  PlatformResult CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) override;
  void Release() override;

  void Open() { open_ = true; }
  bool InUse() const { return open_; }

 private:
  WebSoundBuffer primary_;
  WebSoundBuffer stream_;
  bool open_ = false;
};

// DirectSoundCreate in the page: there is a device only while the page's AudioContext runs.
class WebSoundSystem final : public SoundSystem {
 public:
  PlatformResult DirectSoundCreate(SoundDevice** device) override;

 private:
  WebSoundDevice device_;
};

}  // namespace zelvo
