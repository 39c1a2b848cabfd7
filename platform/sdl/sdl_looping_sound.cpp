// The looping sound buffer on SDL2: SDL's audio subsystem and default device opened in the stream
// format, a buffer in memory played by the device's callback.
#include "platform/sdl/sdl_looping_sound.h"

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

bool SdlLoopingSound::Open(uint32_t bytes) {
  if (device_ != 0 || bytes == 0 || bytes > kSdlMaxLoopBytes || bytes % kStreamFrameBytes != 0) {
    return false;
  }
  if (!SdlInitAudioQuietly()) {
    SayNoSoundDevice();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kStreamRate);
  want.format = AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(kStreamChannels);
  want.samples = callbackFrames_;
  want.callback = &SdlLoopingSound::Callback;
  want.userdata = this;
  // Everything the callback reads is in place before the device exists (it opens paused anyway).
  std::memset(loop_, 0, bytes);   // silence
  size_ = bytes;
  playPosition_.store(0, std::memory_order_relaxed);
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes, the buffer stays in our format.
  device_ = SdlOpenAudioQuietly(want, have);
  if (device_ == 0) {
    SayNoSoundDevice();
    size_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void SDLCALL SdlLoopingSound::Callback(void* self, Uint8* stream, int len) {
  static_cast<SdlLoopingSound*>(self)->Fill(stream, len > 0 ? static_cast<uint32_t>(len) : 0);
}

void SdlLoopingSound::Fill(Uint8* stream, uint32_t len) {
  (void)published_.load(std::memory_order_acquire);   // pairs with Write: the written halves are seen whole
  uint32_t position = playPosition_.load(std::memory_order_relaxed);
  while (len > 0) {
    const uint32_t run = len < size_ - position ? len : size_ - position;
    std::memcpy(stream, loop_ + position, run);
    stream += run;
    len -= run;
    position += run;
    if (position == size_) {
      position = 0;
    }
  }
  // Release: the bytes just copied may be overwritten once the writer sees the position past them.
  playPosition_.store(position, std::memory_order_release);
}

void SdlLoopingSound::Rewind() {
  if (device_ == 0) {
    return;
  }
  SDL_LockAudioDevice(device_);   // main thread only; keeps the callback from moving the position meanwhile
  playPosition_.store(0, std::memory_order_relaxed);
  SDL_UnlockAudioDevice(device_);
}

void SdlLoopingSound::Play() {
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 0);
  }
}

void SdlLoopingSound::Stop() {
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 1);   // takes the device lock: no callback runs after this returns
  }
}

uint32_t SdlLoopingSound::PlayPosition() {
  return playPosition_.load(std::memory_order_acquire);
}

WriteResult SdlLoopingSound::Write(uint32_t offset, const uint8_t* data, uint32_t count) {
  if (device_ == 0 || data == nullptr || offset >= size_ || count > size_ - offset) {
    return WriteResult::kFailed;
  }
  // Straight into the loop: the stream only writes the half the play position has left.
  std::memcpy(loop_ + offset, data, count);
  published_.fetch_add(1, std::memory_order_release);
  if (figures_ != nullptr) {
    figures_->Refilled();
  }
  return WriteResult::kDone;
}

void SdlLoopingSound::Restore() {}   // memory in this process is never lost

void SdlLoopingSound::Close() {
  if (device_ == 0) {
    return;
  }
  SDL_CloseAudioDevice(device_);   // joins SDL's audio thread
  device_ = 0;
  size_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace zelvo
