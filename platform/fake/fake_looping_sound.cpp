// The test fake of the looping sound buffer.
#include "platform/fake/fake_looping_sound.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace zelvo {

FakeLoopingSound::FakeLoopingSound(FakeLog& log) : log_(log) {}

// Called with mutex_ already held.
void FakeLoopingSound::CheckOpen() {
  if (!open_) ++misuse_;
}

// The call is counted and logged even when it fails for want of a device. Opening an open buffer
// counts as misuse and replaces its memory with bytes zeros.
bool FakeLoopingSound::Open(uint32_t bytes) {
  std::lock_guard lock(mutex_);
  ++opens_;
  log_.Add("sound.Open " + std::to_string(bytes));
  if (open_) ++misuse_;
  if (noDevice_) return false;
  memory_.assign(bytes, 0);
  open_ = true;
  return true;
}

// Without delayed looks this is just Open. With them, the first call starts a look and answers
// false, and so does every call while it goes on. After EndLook with a device, the next call
// opens; after one with none, it starts another look. The lock is released before Open, which
// takes the same non-recursive mutex.
bool FakeLoopingSound::LookForDevice(uint32_t bytes) {
  {
    std::lock_guard lock(mutex_);
    if (looksEndLater_) {
      ++looks_;
      log_.Add("sound.LookForDevice " + std::to_string(bytes));
      if (look_ != Look::kFound) {
        if (look_ != Look::kGoesOn) look_ = Look::kGoesOn;   // none yet, or the last found nothing
        return false;
      }
      look_ = Look::kNone;
    }
  }
  return Open(bytes);
}

bool FakeLoopingSound::DeviceFound() {
  std::lock_guard lock(mutex_);
  return look_ == Look::kFound;
}

void FakeLoopingSound::SetLooksEndLater(bool later) {
  std::lock_guard lock(mutex_);
  looksEndLater_ = later;
}

void FakeLoopingSound::EndLook() {
  std::lock_guard lock(mutex_);
  // Only a look that is going on can end; otherwise nothing changes.
  if (look_ == Look::kGoesOn) look_ = noDevice_ ? Look::kEmpty : Look::kFound;
}

int FakeLoopingSound::Looks() const {
  std::lock_guard lock(mutex_);
  return looks_;
}

void FakeLoopingSound::Rewind() {
  std::lock_guard lock(mutex_);
  CheckOpen();
  ++rewinds_;
  positions_.clear();
  position_ = 0;
  log_.Add("sound.Rewind");
}

void FakeLoopingSound::Play() {
  std::lock_guard lock(mutex_);
  CheckOpen();
  playing_ = true;
  log_.Add("sound.Play");
}

void FakeLoopingSound::Stop() {
  std::lock_guard lock(mutex_);
  CheckOpen();
  playing_ = false;
  log_.Add("sound.Stop");
}

// Each read takes the next scripted position; once they run out, the last one keeps being
// answered.
uint32_t FakeLoopingSound::PlayPosition() {
  std::lock_guard lock(mutex_);
  CheckOpen();
  ++positionReads_;
  if (!positions_.empty()) {
    position_ = positions_.front();
    positions_.pop_front();
  }
  return position_;
}

// A scripted loss is reported before any failure or open check, so it shows even on a closed
// buffer. The bounds test subtracts rather than adds, so offset + count cannot overflow. The half
// is offset / (size / 2): size 1000, offset 600 gives half 1. Offsets at the very end of an odd
// size give 2, and buffers under 2 bytes are never counted.
WriteResult FakeLoopingSound::Write(uint32_t offset, const uint8_t* data, uint32_t count) {
  std::lock_guard lock(mutex_);
  CheckOpen();
  ++writes_;
  log_.Add("sound.Write " + std::to_string(offset) + " " + std::to_string(count));
  if (loseNext_ > 0 || loseAlways_) {
    if (loseNext_ > 0) --loseNext_;
    return WriteResult::kLost;
  }
  if (failWrites_ || !open_) return WriteResult::kFailed;
  const size_t size = memory_.size();
  if (offset > size || count > size - offset) {
    ++misuse_;
    return WriteResult::kFailed;
  }
  std::memcpy(memory_.data() + offset, data, count);
  ++doneWrites_;
  const size_t half = size < 2 ? 2 : offset / (size / 2);
  if (half < 2) ++halfWrites_[half];
  return WriteResult::kDone;
}

void FakeLoopingSound::Restore() {
  std::lock_guard lock(mutex_);
  CheckOpen();
  ++restores_;
  log_.Add("sound.Restore");
}

// Unlike the other calls, Close never counts as misuse. It clears gone_ but keeps memory_, so
// Bytes still reads the last contents after closing.
void FakeLoopingSound::Close() {
  std::lock_guard lock(mutex_);
  log_.Add("sound.Close");
  open_ = false;
  playing_ = false;
  gone_ = false;
}

bool FakeLoopingSound::Lost() {
  std::lock_guard lock(mutex_);
  return open_ && gone_;
}

void FakeLoopingSound::GoAway() {
  std::lock_guard lock(mutex_);
  gone_ = true;
}

void FakeLoopingSound::SetNoDevice(bool none) {
  std::lock_guard lock(mutex_);
  noDevice_ = none;
}

// Any scripted positions left are dropped, so this value answers every read.
void FakeLoopingSound::SetPlayPosition(uint32_t position) {
  std::lock_guard lock(mutex_);
  positions_.clear();
  position_ = position;
}

void FakeLoopingSound::ScriptPlayPositions(const std::vector<uint32_t>& positions) {
  std::lock_guard lock(mutex_);
  positions_.assign(positions.begin(), positions.end());
}

void FakeLoopingSound::LoseNextWrites(int count) {
  std::lock_guard lock(mutex_);
  loseNext_ = count;
}

void FakeLoopingSound::LoseAlways(bool lost) {
  std::lock_guard lock(mutex_);
  loseAlways_ = lost;
}

void FakeLoopingSound::FailWrites(bool fail) {
  std::lock_guard lock(mutex_);
  failWrites_ = fail;
}

// An out-of-range request answers an empty vector rather than a partial one.
std::vector<uint8_t> FakeLoopingSound::Bytes(uint32_t offset, uint32_t count) const {
  std::lock_guard lock(mutex_);
  if (offset > memory_.size() || count > memory_.size() - offset) return {};
  return {memory_.begin() + offset, memory_.begin() + offset + count};
}

uint32_t FakeLoopingSound::Size() const {
  std::lock_guard lock(mutex_);
  return static_cast<uint32_t>(memory_.size());
}

bool FakeLoopingSound::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

int FakeLoopingSound::Opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

int FakeLoopingSound::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

int FakeLoopingSound::DoneWrites() const {
  std::lock_guard lock(mutex_);
  return doneWrites_;
}

int FakeLoopingSound::Restores() const {
  std::lock_guard lock(mutex_);
  return restores_;
}

int FakeLoopingSound::PositionReads() const {
  std::lock_guard lock(mutex_);
  return positionReads_;
}

// Any half other than 0 or 1 answers 0.
int FakeLoopingSound::HalfWrites(int half) const {
  std::lock_guard lock(mutex_);
  return half == 0 || half == 1 ? halfWrites_[half] : 0;
}

bool FakeLoopingSound::Playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

uint32_t FakeLoopingSound::Position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

int FakeLoopingSound::Rewinds() const {
  std::lock_guard lock(mutex_);
  return rewinds_;
}

int FakeLoopingSound::Misuse() const {
  std::lock_guard lock(mutex_);
  return misuse_;
}

}  // namespace zelvo
