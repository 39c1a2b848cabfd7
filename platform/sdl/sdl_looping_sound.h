// The looping sound buffer on SDL2: a buffer in memory that SDL's audio callback plays round and round,
// moving the play position on as it copies, so that the stream can read the position and write the half
// it has left. It notices a device that goes away, and opens and closes the device within a bound.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include <SDL.h>

#include "platform/looping_sound.h"
#include "platform/sdl/sdl_figures.h"

namespace zelvo {

// The largest looping buffer the backend holds: the stream's 400 ms of 44100 Hz 16-bit stereo.
inline constexpr uint32_t kSdlMaxLoopBytes = 70560;

// Frames per SDL callback. The intro's 4096 (93 ms at 44100 Hz) wake SDL's audio thread 11 times a
// second and still move the position on in steps well under a 200 ms half. A player that must stop or
// seek within 100 ms takes 1024 (23 ms): the device holds less sound that is already on its way.
inline constexpr uint16_t kSdlIntroCallbackFrames = 4096;
inline constexpr uint16_t kSdlQuickCallbackFrames = 1024;

// The callback copies from loop_ at playPosition_ and moves it on; a write goes into a region that the
// callback is not playing, and its store to published_ hands the bytes to the callback (release / acquire).
// The longest Open or Close waits for SDL: past it the call gives up (Open: no device) and the call goes
// on, on a thread of its own, until the process ends.
inline constexpr uint32_t kSdlDeviceBound = 700;
// A playing device whose callback has not run for this long is taken as gone. A sound server that has
// just started may take a second of sound at once and then nothing for as long.
inline constexpr uint32_t kSdlStallMs = 2500;

struct SdlDeviceCall;   // a call to SDL's audio on a thread of its own

class SdlLoopingSound final : public LoopingSound {
 public:
  SdlLoopingSound() = default;
  SdlLoopingSound(const SdlLoopingSound&) = delete;
  SdlLoopingSound& operator=(const SdlLoopingSound&) = delete;
  ~SdlLoopingSound() override { Close(); }

  bool Open(uint32_t bytes) override;
  // Never waits: the first look starts an open of the default device on a thread of its own (the sound
  // libraries take tens of milliseconds to probe, far more under a sanitizer or when a server hangs);
  // a later look takes the device that open found, or starts another. Says nothing when none is there.
  bool LookForDevice(uint32_t bytes) override;
  bool DeviceFound() override;
  void Rewind() override;
  void Play() override;
  void Stop() override;
  uint32_t PlayPosition() override;
  WriteResult Write(uint32_t offset, const uint8_t* data, uint32_t count) override;
  // When it returns, the callback runs no more. A close that has not ended within kSdlDeviceBound (a
  // sound server that no longer answers) is left to go on by itself; no device opens until it has ended.
  void Close() override;
  // SDL says the device was removed (its status is no longer playing or paused), or it is playing and
  // the callback has not run for kSdlStallMs.
  bool Lost() override;
  bool DeviceMayTurnUp() const override { return true; }   // a server started later, a device plugged in

  // True while a close or an open left to go on by itself has not ended: SDL's audio must not be shut
  // down then (SDL_Quit would wait for it).
  bool Stuck() const;

  // Where the writes note their refill times (null: nowhere).
  void SetFigures(SdlFigures* figures) { figures_ = figures; }
  // Frames per SDL callback of the devices opened from now on.
  void SetCallbackFrames(uint16_t frames) { callbackFrames_ = frames; }
  // Keeps the intro's line about running silent unsaid, for a program that says its own.
  void SayNothingWithoutDevice() { sayNoDevice_ = false; }

 private:
  // Sets the buffer up for a device of bytes and makes call_ an open of it, not yet started; false when
  // a device is open, a look goes on, bytes will not do or SDL's audio is still stuck.
  bool StartOpening(uint32_t bytes);
  static void SDLCALL Callback(void* self, Uint8* stream, int len);
  // Runs on SDL's audio thread: copies, moves the position on, never waits or allocates.
  void Fill(Uint8* stream, uint32_t len);

  uint8_t loop_[kSdlMaxLoopBytes] = {};
  SdlFigures* figures_ = nullptr;
  bool sayNoDevice_ = true;
  uint16_t callbackFrames_ = kSdlIntroCallbackFrames;
  uint32_t size_ = 0;
  SDL_AudioDeviceID device_ = 0;
  std::atomic<uint32_t> playPosition_{0};   // next byte the callback copies
  std::atomic<uint32_t> published_{0};      // bumped by every write: orders its bytes before the callback
  std::atomic<uint32_t> fills_{0};          // bumped by every callback that plays
  std::atomic<bool> removed_{false};        // the callback found the device removed
  std::shared_ptr<SdlDeviceCall> call_;     // the latest bounded call
  bool playing_ = false;                    // main thread: between Play and Stop
  bool looking_ = false;                    // main thread: call_ is a look's open, not waited on
  uint32_t watchedFills_ = 0;               // main thread: fills_ when it last moved
  std::chrono::steady_clock::time_point watchedAt_{};
};

}  // namespace zelvo
