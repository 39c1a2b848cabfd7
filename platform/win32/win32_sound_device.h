// The sound device on DirectSound: the default device, its primary buffer (only for its format) and the
// looping stream buffer, each call handed to the platform as the sound stream makes it.
#pragma once

#include <cstdint>

#include "platform/sound_device.h"
#include "platform/win32/win32_api.h"

namespace zelvo {

// An IDirectSoundBuffer, primary or secondary.
class Win32SoundBuffer final : public SoundBuffer {
 public:
  PlatformResult SetFormat(const WaveFormat& format) override;
  PlatformResult SetCurrentPosition(uint32_t offset) override;
  PlatformResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) override;
  PlatformResult Stop() override;
  PlatformResult GetCurrentPosition(uint32_t* playCursor) override;
  PlatformResult Lock(uint32_t offset, uint32_t bytes, void** audioPtr1, uint32_t* audioBytes1,
                      void** audioPtr2, uint32_t* audioBytes2, uint32_t flags) override;
  PlatformResult Unlock(void* audioPtr1, uint32_t audioBytes1, void* audioPtr2, uint32_t audioBytes2) override;
  PlatformResult Restore() override;
  void Release() override;

  bool InUse() const { return buffer_ != nullptr; }
  // Takes over a buffer the device created.
  void Adopt(IDirectSoundBuffer* buffer) { buffer_ = buffer; }

 private:
  IDirectSoundBuffer* buffer_ = nullptr;
};

// An IDirectSound with room for the stream's two buffers.
class Win32SoundDevice final : public SoundDevice {
 public:
  PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t level) override;
  PlatformResult CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) override;
  void Release() override;

  bool InUse() const { return device_ != nullptr; }
  void Adopt(IDirectSound* device) { device_ = device; }

 private:
  IDirectSound* device_ = nullptr;
  Win32SoundBuffer buffers_[2];
};

// DirectSoundCreate on the default device; one device at a time, held inside this object.
class Win32SoundSystem final : public SoundSystem {
 public:
  PlatformResult DirectSoundCreate(SoundDevice** device) override;

 private:
  Win32SoundDevice device_;
};

}  // namespace zelvo
