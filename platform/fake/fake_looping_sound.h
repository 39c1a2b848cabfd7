// A scriptable looping sound buffer for tests: the buffer lives in memory, the play position is whatever
// the test says, there may be no device, and writes can be made to report a lost buffer or to fail.
// Safe to use from the stream thread and the test thread at once.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/fake/fake_log.h"
#include "platform/looping_sound.h"

namespace zelvo {

class FakeLoopingSound final : public LoopingSound {
 public:
  explicit FakeLoopingSound(FakeLog& log);
  bool Open(uint32_t bytes) override;
  void Rewind() override;
  void Play() override;
  void Stop() override;
  uint32_t PlayPosition() override;
  WriteResult Write(uint32_t offset, const uint8_t* data, uint32_t count) override;
  void Restore() override;
  void Close() override;
  bool Lost() override;
  bool DeviceMayTurnUp() const override { return deviceMayTurnUp_; }
  bool LookForDevice(uint32_t bytes) override;
  bool DeviceFound() override;

  // Script. There is no sound device: Open answers false.
  void SetNoDevice(bool none);
  // Whether a missing device may turn up later (default: yes, as on SDL).
  void SetDeviceMayTurnUp(bool may) { deviceMayTurnUp_ = may; }
  // The play position that every PlayPosition answers from now on (Rewind sets it to 0).
  void SetPlayPosition(uint32_t position);
  // Positions answered one per PlayPosition; when they run out the last one stays.
  void ScriptPlayPositions(const std::vector<uint32_t>& positions);
  // The next count writes report kLost; a Restore in between does not help.
  void LoseNextWrites(int count);
  // Every write reports kLost while set.
  void LoseAlways(bool lost);
  // Every write fails (kFailed) while set.
  void FailWrites(bool fail);
  // The open device has gone away: Lost answers true until Close.
  void GoAway();
  // While set, a look for a device does not open: it starts and answers false, goes on until EndLook,
  // and the look after that takes the device it found (as Open would) or starts another.
  void SetLooksEndLater(bool later);
  // The look going on ends, with a device unless SetNoDevice(true).
  void EndLook();

  // Observation.
  std::vector<uint8_t> Bytes(uint32_t offset, uint32_t count) const;
  uint32_t Size() const;
  bool IsOpen() const;
  int Opens() const;
  int Looks() const;           // LookForDevice calls while looks end later
  int Writes() const;          // every Write call, lost and failed ones included
  int DoneWrites() const;      // writes that reached the buffer
  int Restores() const;
  int PositionReads() const;
  // Completed writes that start in the given half (0 or 1) of the buffer.
  int HalfWrites(int half) const;
  bool Playing() const;
  int Rewinds() const;
  uint32_t Position() const;   // the play position now, without reading it as the stream does
  // Calls other than Open and Close while no buffer is open, and writes out of its bounds (must stay 0).
  int Misuse() const;

 private:
  void CheckOpen();

  FakeLog& log_;
  mutable std::mutex mutex_;
  std::vector<uint8_t> memory_;
  std::deque<uint32_t> positions_;
  uint32_t position_ = 0;
  bool noDevice_ = false;
  bool deviceMayTurnUp_ = true;
  int loseNext_ = 0;
  bool loseAlways_ = false;
  bool failWrites_ = false;
  bool gone_ = false;
  enum class Look : uint8_t { kNone, kGoesOn, kFound, kEmpty };
  bool looksEndLater_ = false;
  Look look_ = Look::kNone;
  int looks_ = 0;
  bool open_ = false;
  int opens_ = 0;
  int writes_ = 0;
  int doneWrites_ = 0;
  int restores_ = 0;
  int positionReads_ = 0;
  int halfWrites_[2] = {0, 0};
  bool playing_ = false;
  int rewinds_ = 0;
  int misuse_ = 0;
};

}  // namespace zelvo
