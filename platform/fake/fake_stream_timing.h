// A scriptable stream timing for tests. The stream thread is a real thread (started by StartThread), the
// wake is a real one whose beats are lost when nobody waits, and the beat comes only when the test says
// so, unless it is told to run by itself. Every failure the stream handles can be scripted: the wake,
// the thread or the beat not made, waits that time out, a thread that does not end within the join's
// time-out. Safe to use from the stream thread and the test thread at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/fake/fake_log.h"
#include "platform/stream_timing.h"

namespace zelvo {

class FakeStreamTiming final : public StreamTiming {
 public:
  explicit FakeStreamTiming(FakeLog& log);
  ~FakeStreamTiming() override;
  bool OpenWake() override;
  bool OpenThread(const StreamThreadWork& work) override;
  bool StartBeat(uint32_t periodMs) override;
  void StartThread() override;
  void HoldTimerResolution(uint32_t periodMs) override;
  void ReleaseTimerResolution(uint32_t periodMs) override;
  WakeResult WaitForWake(uint32_t timeoutMs) override;
  bool JoinThread(uint32_t timeoutMs) override;
  void StopBeat() override;
  void CloseThread() override;
  void CloseWake() override;

  // Script (set before the stream is set up): the wake, the thread or the beat cannot be made.
  bool failWake = false;
  bool failThread = false;
  bool failBeat = false;
  // A beat that really comes every milliseconds by itself, from the next StartBeat on (0: only Beat).
  void RunBeatEvery(uint32_t milliseconds);
  // The next count waits time out at once, without waiting.
  void TimeOutNextWaits(int count);
  // The join times out at once, as if the thread were stuck.
  void ForceJoinTimeout(bool timeout);

  // Test side: one beat, as if its period had passed (nothing while the beat does not run).
  void Beat();
  // Blocks until a thread waits for the wake (true), or until milliseconds passed (false).
  bool WaitForWaiter(uint32_t milliseconds);
  // Waits for a waiter, then beats; false when nobody came within milliseconds.
  bool BeatWhenWaiting(uint32_t milliseconds);
  // Blocks until the number of waits reaches count (the thread came back round to its wait).
  bool WaitForWaits(int count, uint32_t milliseconds);
  // Blocks until the stream thread has ended (true) or milliseconds passed.
  bool WaitUntilEnded(uint32_t milliseconds);

  // Observation.
  int Waits() const;
  int LostBeats() const;
  bool WakeOpen() const;       // made and not closed
  bool WakeClosed() const;
  bool ThreadMade() const;
  bool ThreadStarted() const;
  bool ThreadEnded() const;
  bool ThreadClosed() const;
  bool Beating() const;
  uint32_t BeatPeriod() const;
  int ResolutionHolds() const;
  int ResolutionReleases() const;
  uint32_t ResolutionPeriod() const;   // as last held
  // Waits on a wake not open, and the wake closed while a started thread may still wait for it (must
  // stay 0).
  int Misuse() const;

 private:
  void BeatLocked();
  void StopBeatThread();

  FakeLog& log_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // The wake.
  bool wakeOpen_ = false;
  bool wakeClosed_ = false;
  int waiters_ = 0;
  int tickets_ = 0;   // beats handed to waiting threads, not yet taken
  int timeOuts_ = 0;
  int waits_ = 0;
  int lostBeats_ = 0;
  // The thread.
  StreamThreadWork work_ = {};
  std::thread thread_;
  bool threadMade_ = false;
  bool started_ = false;
  bool ended_ = false;
  bool threadClosed_ = false;
  bool forceJoinTimeout_ = false;
  // The beat.
  std::thread beatThread_;
  bool beating_ = false;
  bool stopBeat_ = false;
  uint32_t period_ = 0;
  uint32_t runEvery_ = 0;
  // The timer resolution.
  int holds_ = 0;
  int releases_ = 0;
  uint32_t resolution_ = 0;
  int misuse_ = 0;
};

}  // namespace zelvo
