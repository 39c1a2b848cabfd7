// The looping sound buffer on SDL2: SDL's audio subsystem and default device opened in the stream
// format, a buffer in memory played by the device's callback; the device's removal noticed, and its
// opening and closing bounded in time on a thread of their own.
#include "platform/sdl/sdl_looping_sound.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/sdl/quiet_error_output.h"
#include "platform/sdl/sdl_quiet_audio.h"

namespace zelvo {

namespace {

// Said once, in place of the sound libraries' own messages, when no sound device can be used.
void SayNoSoundDevice() {
  static bool said = false;
  if (!said) {
    said = true;
    // A device call given up on may still hang in its quiet stretch: the line goes past it.
    SayOnErrorOutput("no sound device: the intro runs silent\n");
  }
}

}  // namespace

// One open or close of SDL's audio on a thread of its own, shared by that thread and the sound. A call
// the sound gave up on finishes by itself, and closes what it opened.
struct SdlDeviceCall {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool abandoned = false;
  bool opening = false;
  SDL_AudioSpec want{};
  SDL_AudioDeviceID device = 0;
};

namespace {

void RunDeviceCall(const std::shared_ptr<SdlDeviceCall>& call) {
  if (call->opening) {
    if (SdlInitAudioQuietly()) {
      SDL_AudioSpec have{};
      // No changes allowed: SDL converts to whatever the hardware takes, the buffer stays in our format.
      call->device = SdlOpenAudioQuietly(call->want, have);
      if (call->device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  } else {
    SDL_CloseAudioDevice(call->device);   // joins SDL's audio thread
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  {
    std::lock_guard<std::mutex> lock(call->mutex);
    call->done = true;
    if (call->abandoned && call->opening && call->device != 0) {
      SDL_CloseAudioDevice(call->device);   // opened too late: nobody plays it
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    call->ended.notify_all();
  }
  // SDL keeps per-thread storage (its error text) for threads it did not make until asked to let it go:
  // without this every open or close, once a second while a device is looked for, would leave it behind.
  SDL_TLSCleanup();
}

// Starts call on a thread of its own and waits for it kSdlDeviceBound at most: true when it ended.
bool RunBounded(const std::shared_ptr<SdlDeviceCall>& call) {
  std::thread(RunDeviceCall, call).detach();
  std::unique_lock<std::mutex> lock(call->mutex);
  if (call->ended.wait_for(lock, std::chrono::milliseconds(kSdlDeviceBound), [&] { return call->done; })) return true;
  call->abandoned = true;
  return false;
}

}  // namespace

bool SdlLoopingSound::Stuck() const {
  if (!call_) return false;
  std::lock_guard<std::mutex> lock(call_->mutex);
  return !call_->done;
}

bool SdlLoopingSound::StartOpening(uint32_t bytes) {
  if (device_ != 0 || looking_ || bytes == 0 || bytes > kSdlMaxLoopBytes || bytes % kStreamFrameBytes != 0) {
    return false;
  }
  if (Stuck()) return false;   // SDL's audio is still busy with a device that stopped answering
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
  removed_.store(false, std::memory_order_relaxed);
  playing_ = false;
  call_ = std::make_shared<SdlDeviceCall>();
  call_->opening = true;
  call_->want = want;
  return true;
}

bool SdlLoopingSound::Open(uint32_t bytes) {
  if (!StartOpening(bytes)) return false;
  if (RunBounded(call_)) device_ = call_->device;
  if (device_ == 0) {
    if (sayNoDevice_) SayNoSoundDevice();
    size_ = 0;
    return false;
  }
  return true;
}

bool SdlLoopingSound::LookForDevice(uint32_t bytes) {
  if (looking_) {
    {
      const std::lock_guard<std::mutex> lock(call_->mutex);
      if (!call_->done) return false;   // still probing: the next look sees how it ended
    }
    looking_ = false;
    if (call_->device != 0) {
      device_ = call_->device;   // opened paused, with the buffer set up when the look began
      return true;
    }
    size_ = 0;
  }
  if (!StartOpening(bytes)) return false;
  std::thread(RunDeviceCall, call_).detach();
  looking_ = true;
  return false;
}

bool SdlLoopingSound::DeviceFound() {
  if (!looking_) return false;
  const std::lock_guard<std::mutex> lock(call_->mutex);
  return call_->done && call_->device != 0;
}

void SDLCALL SdlLoopingSound::Callback(void* self, Uint8* stream, int len) {
  static_cast<SdlLoopingSound*>(self)->Fill(stream, len > 0 ? static_cast<uint32_t>(len) : 0);
}

void SdlLoopingSound::Fill(Uint8* stream, uint32_t len) {
  // A removed device still has its callback run, in SDL's own time: the position must not run on then.
  if (removed_.load(std::memory_order_relaxed) || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
    removed_.store(true, std::memory_order_relaxed);
    std::memset(stream, 0, len);
    return;
  }
  fills_.fetch_add(1, std::memory_order_relaxed);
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
    playing_ = true;
    watchedFills_ = fills_.load(std::memory_order_relaxed);
    watchedAt_ = std::chrono::steady_clock::now();
  }
}

void SdlLoopingSound::Stop() {
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 1);   // takes the device lock: no callback runs after this returns
    playing_ = false;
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

void SdlLoopingSound::Close() {
  if (looking_) {
    // A look's open nobody waits for: a device it has opened is closed as any other, one it opens
    // later is closed by its own thread.
    looking_ = false;
    size_ = 0;
    const std::lock_guard<std::mutex> lock(call_->mutex);
    if (!call_->done) {
      call_->abandoned = true;
      return;
    }
    device_ = call_->device;
  }
  if (device_ == 0) {
    return;
  }
  // SDL pauses the device under its lock before it waits for its audio thread: the callback runs no
  // more even when the wait is given up.
  call_ = std::make_shared<SdlDeviceCall>();
  call_->device = device_;
  static_cast<void>(RunBounded(call_));
  device_ = 0;
  size_ = 0;
  playing_ = false;
}

bool SdlLoopingSound::Lost() {
  if (device_ == 0) return false;
  if (removed_.load(std::memory_order_relaxed) || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) return true;
  if (!playing_) return false;
  const uint32_t fills = fills_.load(std::memory_order_relaxed);
  const auto now = std::chrono::steady_clock::now();
  if (fills != watchedFills_) {
    watchedFills_ = fills;
    watchedAt_ = now;
    return false;
  }
  return now - watchedAt_ >= std::chrono::milliseconds(kSdlStallMs);
}

}  // namespace zelvo
