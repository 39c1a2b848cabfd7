// The test fakes of the sound device and its buffers.
#include "platform/fake/fake_sound.h"

#include <algorithm>

namespace zelvo {

FakeSoundBuffer::FakeSoundBuffer(FakeLog& log, FakeSoundDevice& device, std::string name)
    : log_(log), device_(device), name_(std::move(name)) {}

void FakeSoundBuffer::CheckAlive(const char* call) const {
  if (device_.Released() || released_) device_.NoteUseAfterRelease(name_ + "." + call);
}

PlatformResult FakeSoundBuffer::SetFormat(const WaveFormat& format) {
  std::lock_guard lock(mutex_);
  CheckAlive("SetFormat");
  format_ = format;
  log_.Add(name_ + ".SetFormat");
  return formatResult_;
}

PlatformResult FakeSoundBuffer::SetCurrentPosition(uint32_t offset) {
  std::lock_guard lock(mutex_);
  CheckAlive("SetCurrentPosition");
  position_ = offset;
  log_.Add(name_ + ".SetCurrentPosition " + std::to_string(offset));
  return kOk;
}

PlatformResult FakeSoundBuffer::Play(uint32_t reserved, uint32_t priority, uint32_t flags) {
  std::lock_guard lock(mutex_);
  CheckAlive("Play");
  playing_ = true;
  playFlags_ = flags;
  log_.Add(name_ + ".Play " + std::to_string(reserved) + " " + std::to_string(priority) + " " +
           std::to_string(flags));
  return kOk;
}

PlatformResult FakeSoundBuffer::Stop() {
  std::lock_guard lock(mutex_);
  CheckAlive("Stop");
  playing_ = false;
  log_.Add(name_ + ".Stop");
  return kOk;
}

PlatformResult FakeSoundBuffer::GetCurrentPosition(uint32_t* playCursor) {
  std::lock_guard lock(mutex_);
  CheckAlive("GetCurrentPosition");
  ++getPositions_;
  if (!cursors_.empty()) {
    cursor_ = cursors_.front();
    cursors_.pop_front();
  }
  *playCursor = cursor_;
  return kOk;
}

PlatformResult FakeSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** audioPtr1, uint32_t* audioBytes1,
                                     void** audioPtr2, uint32_t* audioBytes2, uint32_t flags) {
  std::lock_guard lock(mutex_);
  CheckAlive("Lock");
  ++locks_;
  log_.Add(name_ + ".Lock " + std::to_string(offset) + " " + std::to_string(bytes) + " " + std::to_string(flags));
  *audioPtr1 = nullptr;
  *audioBytes1 = 0;
  *audioPtr2 = nullptr;
  *audioBytes2 = 0;
  if (loseNext_ > 0 || loseAlways_) {
    if (loseNext_ > 0) --loseNext_;
    return kBufferLost;
  }
  if (lockFailure_ != kOk) return lockFailure_;
  const size_t size = memory_.size();
  if (locked_ || offset >= size || bytes == 0 || bytes > size) return kGenericFailure;
  // As DirectSound: a range that runs past the end wraps into a second region at the start.
  uint32_t first = std::min<uint32_t>(bytes, static_cast<uint32_t>(size - offset));
  if (split_ != 0 && split_ < first) first = split_;
  *audioPtr1 = memory_.data() + offset;
  *audioBytes1 = first;
  if (first < bytes) {
    const uint32_t secondOffset = (offset + first) % static_cast<uint32_t>(size);
    *audioPtr2 = memory_.data() + secondOffset;
    *audioBytes2 = bytes - first;
  }
  locked_ = true;
  return kOk;
}

PlatformResult FakeSoundBuffer::Unlock(void* audioPtr1, uint32_t audioBytes1, void*, uint32_t audioBytes2) {
  std::lock_guard lock(mutex_);
  CheckAlive("Unlock");
  ++unlocks_;
  log_.Add(name_ + ".Unlock " + std::to_string(audioBytes1) + " " + std::to_string(audioBytes2));
  if (!locked_ || audioPtr1 == nullptr) return kGenericFailure;
  locked_ = false;
  const auto offset = static_cast<uint8_t*>(audioPtr1) - memory_.data();
  const auto half = offset / (static_cast<std::ptrdiff_t>(memory_.size()) / 2);
  if (half == 0 || half == 1) ++halfWrites_[half];
  return kOk;
}

PlatformResult FakeSoundBuffer::Restore() {
  std::lock_guard lock(mutex_);
  CheckAlive("Restore");
  ++restores_;
  log_.Add(name_ + ".Restore");
  return kOk;
}

void FakeSoundBuffer::Release() {
  std::lock_guard lock(mutex_);
  CheckAlive("Release");
  released_ = true;
  log_.Add(name_ + ".Release");
}

void FakeSoundBuffer::SetPlayCursor(uint32_t cursor) {
  std::lock_guard lock(mutex_);
  cursors_.clear();
  cursor_ = cursor;
}

void FakeSoundBuffer::ScriptPlayCursors(const std::vector<uint32_t>& cursors) {
  std::lock_guard lock(mutex_);
  cursors_.assign(cursors.begin(), cursors.end());
}

void FakeSoundBuffer::LoseNextLocks(int count) {
  std::lock_guard lock(mutex_);
  loseNext_ = count;
}

void FakeSoundBuffer::LoseAlways(bool lost) {
  std::lock_guard lock(mutex_);
  loseAlways_ = lost;
}

void FakeSoundBuffer::FailLocks(PlatformResult result) {
  std::lock_guard lock(mutex_);
  lockFailure_ = result;
}

void FakeSoundBuffer::SplitLocks(uint32_t firstRegionBytes) {
  std::lock_guard lock(mutex_);
  split_ = firstRegionBytes;
}

void FakeSoundBuffer::SetFormatResult(PlatformResult result) {
  std::lock_guard lock(mutex_);
  formatResult_ = result;
}

void FakeSoundBuffer::Allocate(uint32_t bytes) {
  std::lock_guard lock(mutex_);
  memory_.assign(bytes, 0);
}

std::vector<uint8_t> FakeSoundBuffer::Bytes(uint32_t offset, uint32_t count) const {
  std::lock_guard lock(mutex_);
  if (offset > memory_.size() || count > memory_.size() - offset) return {};
  return {memory_.begin() + offset, memory_.begin() + offset + count};
}

uint32_t FakeSoundBuffer::Size() const {
  std::lock_guard lock(mutex_);
  return static_cast<uint32_t>(memory_.size());
}

int FakeSoundBuffer::Locks() const {
  std::lock_guard lock(mutex_);
  return locks_;
}

int FakeSoundBuffer::Unlocks() const {
  std::lock_guard lock(mutex_);
  return unlocks_;
}

int FakeSoundBuffer::Restores() const {
  std::lock_guard lock(mutex_);
  return restores_;
}

int FakeSoundBuffer::GetPositions() const {
  std::lock_guard lock(mutex_);
  return getPositions_;
}

int FakeSoundBuffer::HalfWrites(int half) const {
  std::lock_guard lock(mutex_);
  return half == 0 || half == 1 ? halfWrites_[half] : 0;
}

bool FakeSoundBuffer::Playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

uint32_t FakeSoundBuffer::PlayFlags() const {
  std::lock_guard lock(mutex_);
  return playFlags_;
}

uint32_t FakeSoundBuffer::Position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

WaveFormat FakeSoundBuffer::Format() const {
  std::lock_guard lock(mutex_);
  return format_;
}

bool FakeSoundBuffer::Released() const {
  std::lock_guard lock(mutex_);
  return released_;
}

FakeSoundDevice::FakeSoundDevice(FakeLog& log)
    : primary(log, *this, "primary"), stream(log, *this, "stream"), log_(log) {}

PlatformResult FakeSoundDevice::SetCooperativeLevel(WindowHandle window, uint32_t level) {
  if (Released()) NoteUseAfterRelease("device.SetCooperativeLevel");
  cooperativeWindow = window;
  cooperativeLevel = level;
  log_.Add("sound.SetCooperativeLevel " + std::to_string(level));
  return cooperativeResult;
}

PlatformResult FakeSoundDevice::CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) {
  if (Released()) NoteUseAfterRelease("device.CreateSoundBuffer");
  *buffer = nullptr;
  const bool isPrimary = (desc.dwFlags & kDsbcapsPrimaryBuffer) != 0;
  log_.Add(std::string("sound.CreateSoundBuffer ") + (isPrimary ? "primary" : "stream"));
  if (isPrimary) {
    primaryDesc = desc;
    if (primaryResult != kOk) return primaryResult;
    *buffer = &primary;
    return kOk;
  }
  streamDesc = desc;
  if (desc.lpwfxFormat != nullptr) streamFormat = *desc.lpwfxFormat;
  if (streamResult != kOk) return streamResult;
  stream.Allocate(desc.dwBufferBytes);
  *buffer = &stream;
  return kOk;
}

void FakeSoundDevice::Release() {
  {
    std::lock_guard lock(mutex_);
    if (released_) ++useAfterRelease_;
    released_ = true;
  }
  log_.Add("sound.Release");
}

bool FakeSoundDevice::Released() const {
  std::lock_guard lock(mutex_);
  return released_;
}

int FakeSoundDevice::UseAfterRelease() const {
  std::lock_guard lock(mutex_);
  return useAfterRelease_;
}

void FakeSoundDevice::NoteUseAfterRelease(const std::string& call) {
  {
    std::lock_guard lock(mutex_);
    ++useAfterRelease_;
  }
  log_.Add("USE AFTER RELEASE " + call);
}

FakeSoundSystem::FakeSoundSystem(FakeLog& log) : device(log), log_(log) {}

PlatformResult FakeSoundSystem::DirectSoundCreate(SoundDevice** result) {
  ++creates;
  log_.Add("sound.DirectSoundCreate");
  *result = nullptr;
  if (createResult != kOk) return createResult;
  *result = &device;
  return kOk;
}

}  // namespace zelvo
