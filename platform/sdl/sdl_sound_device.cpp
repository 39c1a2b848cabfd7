// The sound device on SDL2: a looping buffer in memory played by SDL's audio callback.
#include "platform/sdl/sdl_sound_device.h"

#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_quiet_audio.h"

namespace zelvo {

namespace {

// Said once, in place of the sound libraries' own messages, when no sound device can be used.
void SayNoSoundDevice() {
  static bool said = false;
  if (!said) {
    said = true;
    std::fputs("no sound device: the intro runs silent\n", stderr);
  }
}

}  // namespace

bool SdlSoundBuffer::Open(const WaveFormat& format, uint32_t bytes, uint16_t callbackFrames,
                          SdlFigures* figures) {
  if (format.wFormatTag != kWaveFormatPcm || (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) ||
      format.nChannels == 0 || format.nChannels > 2 || format.nSamplesPerSec == 0 ||
      format.nSamplesPerSec > 192000 || bytes == 0 || bytes > kSdlMaxLoopBytes) {
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.nSamplesPerSec);
  want.format = format.wBitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
  want.channels = static_cast<Uint8>(format.nChannels);
  want.samples = callbackFrames;
  want.callback = &SdlSoundBuffer::Callback;
  want.userdata = this;
  // Everything the callback reads is in place before the device exists (it opens paused anyway).
  std::memset(loop_, format.wBitsPerSample == 16 ? 0 : 0x80, bytes);   // silence
  size_ = bytes;
  figures_ = figures;
  playCursor_.store(0, std::memory_order_relaxed);
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes, the buffer stays in our format.
  device_ = SdlOpenAudioQuietly(want, have);
  if (device_ == 0) {
    SayNoSoundDevice();
    size_ = 0;
    return false;
  }
  inUse_ = true;
  primaryOnly_ = false;
  return true;
}

void SdlSoundBuffer::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);   // joins SDL's audio thread
    device_ = 0;
  }
  inUse_ = false;
  primaryOnly_ = false;
  size_ = 0;
}

void SDLCALL SdlSoundBuffer::Callback(void* self, Uint8* stream, int len) {
  static_cast<SdlSoundBuffer*>(self)->Fill(stream, len > 0 ? static_cast<uint32_t>(len) : 0);
}

// Runs on SDL's audio thread: copies, moves the cursor, never waits or allocates.
void SdlSoundBuffer::Fill(Uint8* stream, uint32_t len) {
  (void)published_.load(std::memory_order_acquire);   // pairs with Unlock: the written halves are seen whole
  uint32_t cursor = playCursor_.load(std::memory_order_relaxed);
  while (len > 0) {
    const uint32_t run = len < size_ - cursor ? len : size_ - cursor;
    std::memcpy(stream, loop_ + cursor, run);
    stream += run;
    len -= run;
    cursor += run;
    if (cursor == size_) {
      cursor = 0;
    }
  }
  // Release: the bytes just copied may be overwritten once the writer sees the cursor past them.
  playCursor_.store(cursor, std::memory_order_release);
}

PlatformResult SdlSoundBuffer::SetFormat(const WaveFormat& /*format*/) {
  // The primary buffer only names the mixing format; SDL converts from the stream buffer's own format.
  return kOk;
}

PlatformResult SdlSoundBuffer::SetCurrentPosition(uint32_t offset) {
  if (primaryOnly_ || device_ == 0 || offset >= size_) {
    return kGenericFailure;
  }
  SDL_LockAudioDevice(device_);   // main thread only; keeps the callback from moving the cursor meanwhile
  playCursor_.store(offset, std::memory_order_relaxed);
  SDL_UnlockAudioDevice(device_);
  return kOk;
}

PlatformResult SdlSoundBuffer::Play(uint32_t /*reserved*/, uint32_t /*priority*/, uint32_t flags) {
  // Only looping playback exists here: the stream is the only buffer and it always loops.
  if (primaryOnly_ || device_ == 0 || (flags & kDsbplayLooping) == 0) {
    return kGenericFailure;
  }
  SDL_PauseAudioDevice(device_, 0);
  return kOk;
}

PlatformResult SdlSoundBuffer::Stop() {
  if (primaryOnly_ || device_ == 0) {
    return kGenericFailure;
  }
  SDL_PauseAudioDevice(device_, 1);   // takes the device lock: no callback runs after this returns
  return kOk;
}

PlatformResult SdlSoundBuffer::GetCurrentPosition(uint32_t* playCursor) {
  if (primaryOnly_ || device_ == 0 || playCursor == nullptr) {
    return kGenericFailure;
  }
  *playCursor = playCursor_.load(std::memory_order_acquire);
  return kOk;
}

PlatformResult SdlSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** audioPtr1, uint32_t* audioBytes1,
                                    void** audioPtr2, uint32_t* audioBytes2, uint32_t /*flags*/) {
  if (primaryOnly_ || device_ == 0 || audioPtr1 == nullptr || audioBytes1 == nullptr || offset >= size_ ||
      bytes == 0 || bytes > size_) {
    return kGenericFailure;
  }
  // The writer writes straight into the loop: the stream only locks the half the cursor has left.
  const uint32_t first = bytes < size_ - offset ? bytes : size_ - offset;
  *audioPtr1 = loop_ + offset;
  *audioBytes1 = first;
  const uint32_t second = bytes - first;
  if (second != 0 && (audioPtr2 == nullptr || audioBytes2 == nullptr)) {
    return kGenericFailure;
  }
  if (audioPtr2 != nullptr) {
    *audioPtr2 = second != 0 ? loop_ : nullptr;
  }
  if (audioBytes2 != nullptr) {
    *audioBytes2 = second;
  }
  return kOk;
}

PlatformResult SdlSoundBuffer::Unlock(void* /*audioPtr1*/, uint32_t /*audioBytes1*/, void* /*audioPtr2*/,
                                      uint32_t /*audioBytes2*/) {
  if (primaryOnly_ || device_ == 0) {
    return kGenericFailure;
  }
  published_.fetch_add(1, std::memory_order_release);
  if (figures_ != nullptr) {
    figures_->Refilled();
  }
  return kOk;
}

PlatformResult SdlSoundBuffer::Restore() {
  return kOk;   // memory in this process is never lost
}

void SdlSoundBuffer::Release() {
  Close();
}

bool SdlSoundDevice::Open(uint16_t callbackFrames, SdlFigures* figures) {
  figures_ = figures;
  callbackFrames_ = callbackFrames;
  if (!SdlInitAudioQuietly()) {
    return false;
  }
  open_ = true;
  return true;
}

PlatformResult SdlSoundDevice::SetCooperativeLevel(WindowHandle /*window*/, uint32_t /*level*/) {
  return open_ ? kOk : kGenericFailure;   // SDL shares the device; there is no level to set
}

PlatformResult SdlSoundDevice::CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) {
  if (buffer == nullptr) {
    return kGenericFailure;
  }
  *buffer = nullptr;
  if (!open_ || desc.dwSize != kSoundBufferDescBytes) {
    return kGenericFailure;
  }
  if ((desc.dwFlags & kDsbcapsPrimaryBuffer) != 0) {
    if (primary_.InUse() || desc.dwBufferBytes != 0 || desc.lpwfxFormat != nullptr) {
      return kGenericFailure;
    }
    primary_.MarkPrimary();
    *buffer = &primary_;
    return kOk;
  }
  // The SDL device opens with the first stream buffer: only now is its format known. A device that
  // cannot be opened (no sound hardware) fails here, and the stream goes on silent.
  if (stream_.InUse() || desc.lpwfxFormat == nullptr) {
    return kGenericFailure;
  }
  if (!stream_.Open(*desc.lpwfxFormat, desc.dwBufferBytes, callbackFrames_, figures_)) {
    return kGenericFailure;
  }
  *buffer = &stream_;
  return kOk;
}

void SdlSoundDevice::Release() {
  if (!open_) {
    return;
  }
  stream_.Close();
  primary_.Close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

PlatformResult SdlSoundSystem::DirectSoundCreate(SoundDevice** device) {
  if (device == nullptr) {
    return kGenericFailure;
  }
  *device = nullptr;
  if (device_.InUse()) {
    return kGenericFailure;
  }
  if (!device_.Open(callbackFrames_, figures_)) {
    SayNoSoundDevice();
    return kGenericFailure;
  }
  *device = &device_;
  return kOk;
}

}  // namespace zelvo
