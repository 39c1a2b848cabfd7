// A scriptable sound device for tests: the primary and the looping stream buffer live in memory, the
// play cursor is whatever the test says, and every set-up step, lock and restore can be made to fail.
// Safe to use from the stream thread and the test thread at once.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fake/fake_log.h"
#include "platform/sound_device.h"

namespace zelvo {

class FakeSoundDevice;

class FakeSoundBuffer final : public SoundBuffer {
 public:
  FakeSoundBuffer(FakeLog& log, FakeSoundDevice& device, std::string name);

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

  // Script. The play cursor that every GetCurrentPosition returns from now on.
  void SetPlayCursor(uint32_t cursor);
  // Cursors returned one per GetCurrentPosition; when they run out the last one stays.
  void ScriptPlayCursors(const std::vector<uint32_t>& cursors);
  // The next count locks report kBufferLost; a Restore in between does not help.
  void LoseNextLocks(int count);
  // Every lock reports kBufferLost (true) until set back (false).
  void LoseAlways(bool lost);
  // Every lock fails with result (kOk: locks work again).
  void FailLocks(PlatformResult result);
  // Locks return the range as two regions, the first of firstRegionBytes (0: one region, as usual).
  void SplitLocks(uint32_t firstRegionBytes);
  // SetFormat answers with result.
  void SetFormatResult(PlatformResult result);
  // Sizes the memory (CreateSoundBuffer does it from the description).
  void Allocate(uint32_t bytes);

  // Observation.
  std::vector<uint8_t> Bytes(uint32_t offset, uint32_t count) const;
  uint32_t Size() const;
  int Locks() const;
  int Unlocks() const;
  int Restores() const;
  int GetPositions() const;
  // Completed writes (lock, unlock) whose first region starts at the given half (0 or 1).
  int HalfWrites(int half) const;
  bool Playing() const;
  uint32_t PlayFlags() const;
  uint32_t Position() const;   // as set by SetCurrentPosition
  WaveFormat Format() const;   // as given to SetFormat
  bool Released() const;

 private:
  void CheckAlive(const char* call) const;

  FakeLog& log_;
  FakeSoundDevice& device_;
  std::string name_;
  mutable std::mutex mutex_;
  std::vector<uint8_t> memory_;
  std::deque<uint32_t> cursors_;
  uint32_t cursor_ = 0;
  int loseNext_ = 0;
  bool loseAlways_ = false;
  PlatformResult lockFailure_ = kOk;
  PlatformResult formatResult_ = kOk;
  uint32_t split_ = 0;
  int locks_ = 0;
  int unlocks_ = 0;
  int restores_ = 0;
  int getPositions_ = 0;
  int halfWrites_[2] = {0, 0};
  bool locked_ = false;
  bool playing_ = false;
  uint32_t playFlags_ = 0;
  uint32_t position_ = 0;
  WaveFormat format_ = {};
  bool released_ = false;
};

class FakeSoundDevice final : public SoundDevice {
 public:
  explicit FakeSoundDevice(FakeLog& log);

  PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t level) override;
  PlatformResult CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) override;
  void Release() override;

  // Script: the results of SetCooperativeLevel and of creating the primary and the stream buffer.
  PlatformResult cooperativeResult = kOk;
  PlatformResult primaryResult = kOk;
  PlatformResult streamResult = kOk;

  // Observation.
  FakeSoundBuffer primary;
  FakeSoundBuffer stream;
  SoundBufferDesc primaryDesc = {};
  SoundBufferDesc streamDesc = {};
  WaveFormat streamFormat = {};   // the format the stream description pointed at
  WindowHandle cooperativeWindow = nullptr;
  uint32_t cooperativeLevel = 0;
  bool Released() const;
  // Calls made on the device or its buffers after the device was released (must stay 0).
  int UseAfterRelease() const;
  void NoteUseAfterRelease(const std::string& call);

 private:
  FakeLog& log_;
  mutable std::mutex mutex_;
  bool released_ = false;
  int useAfterRelease_ = 0;
};

class FakeSoundSystem final : public SoundSystem {
 public:
  explicit FakeSoundSystem(FakeLog& log);
  PlatformResult DirectSoundCreate(SoundDevice** device) override;

  // Script: DirectSoundCreate answers with this (not kOk: there is no sound device).
  PlatformResult createResult = kOk;
  int creates = 0;
  FakeSoundDevice device;

 private:
  FakeLog& log_;
};

}  // namespace zelvo
