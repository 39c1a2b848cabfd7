// The sound device on SDL2: SDL's audio callback plays a looping buffer in memory and moves the play
// cursor on, so the stream can poll the cursor and write halves the way it would on DirectSound.
#pragma once

#include <atomic>
#include <cstdint>

#include <SDL.h>

#include "platform/sdl/sdl_figures.h"
#include "platform/sound_device.h"

namespace zelvo {

// The largest looping buffer the backend holds: the stream's 400 ms of 44100 Hz 16-bit stereo.
inline constexpr uint32_t kSdlMaxLoopBytes = 70560;

// Frames per SDL callback. The intro's 4096 (93 ms at 44100 Hz) wake SDL's audio thread 11 times a
// second and still move the cursor on in steps well under a 200 ms half. A player that must stop or
// seek within 100 ms takes 1024 (23 ms): the device holds less sound that is already on its way.
inline constexpr uint16_t kSdlIntroCallbackFrames = 4096;
inline constexpr uint16_t kSdlQuickCallbackFrames = 1024;

// The looping secondary buffer, or (primaryOnly) the primary buffer that only takes a format.
// The callback copies from loop at playCursor and moves playCursor on; the writer locks a region that
// the callback is not playing and its Unlock publishes the bytes to the callback (release / acquire).
class SdlSoundBuffer final : public SoundBuffer {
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

  // Opens the SDL device that plays this buffer (paused, cursor at 0); false when no device opens.
  bool Open(const WaveFormat& format, uint32_t bytes, uint16_t callbackFrames, SdlFigures* figures);
  // Closes the SDL device: when this returns, the callback runs no more.
  void Close();
  bool InUse() const { return inUse_; }
  void MarkPrimary() { inUse_ = true; primaryOnly_ = true; }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len);
  void Fill(Uint8* stream, uint32_t len);

  uint8_t loop_[kSdlMaxLoopBytes] = {};
  SdlFigures* figures_ = nullptr;
  uint32_t size_ = 0;
  SDL_AudioDeviceID device_ = 0;
  std::atomic<uint32_t> playCursor_{0};   // next byte the callback copies
  std::atomic<uint32_t> published_{0};    // bumped by Unlock: orders the written bytes before the callback
  bool inUse_ = false;
  bool primaryOnly_ = false;
};

// The default SDL sound device with its primary and its one stream buffer.
class SdlSoundDevice final : public SoundDevice {
 public:
  PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t level) override;
  PlatformResult CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) override;
  void Release() override;

  // Starts SDL's audio subsystem; false when it has no driver.
  bool Open(uint16_t callbackFrames, SdlFigures* figures);
  bool InUse() const { return open_; }

 private:
  SdlFigures* figures_ = nullptr;
  uint16_t callbackFrames_ = kSdlIntroCallbackFrames;
  SdlSoundBuffer primary_;
  SdlSoundBuffer stream_;
  bool open_ = false;
};

// DirectSoundCreate on SDL: one device at a time, held inside this object.
class SdlSoundSystem final : public SoundSystem {
 public:
  PlatformResult DirectSoundCreate(SoundDevice** device) override;

  // Where the stream buffer notes its refills (null: nowhere).
  void SetFigures(SdlFigures* figures) { figures_ = figures; }
  // Frames per SDL callback of the devices opened from now on.
  void SetCallbackFrames(uint16_t frames) { callbackFrames_ = frames; }

 private:
  SdlFigures* figures_ = nullptr;
  uint16_t callbackFrames_ = kSdlIntroCallbackFrames;
  SdlSoundDevice device_;
};

}  // namespace zelvo
