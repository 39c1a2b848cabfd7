// Test fakes of the wake event, the stream thread and the multimedia timer. The thread is a real
// thread (started on ResumeThread), the event is a real auto-reset event whose pulses are lost when
// nobody waits, and the timer pulses only when the test says so, unless it is told to run by itself.
// Every failure the stream handles can be scripted: creation failures, wait time-outs, a join that
// times out.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/fake/fake_log.h"
#include "platform/stream_timing.h"

namespace zelvo {

class FakeWakeEvent final : public WakeEvent {
 public:
  explicit FakeWakeEvent(FakeLog& log);
  void PulseEvent() override;
  uint32_t WaitForSingleObject(uint32_t milliseconds) override;
  void CloseHandle() override;

  // Script: the next count waits return kWaitTimeout at once, without waiting.
  void TimeOutNextWaits(int count);
  // Test side: blocks until a thread waits on the event (true), or until milliseconds passed (false).
  bool WaitForWaiter(uint32_t milliseconds);
  // Test side: waits for a waiter, then pulses; false when nobody came within milliseconds.
  bool PulseWhenWaiting(uint32_t milliseconds);
  // Test side: blocks until the wait count reaches count (a thread came back round to its wait).
  bool WaitForWaits(int count, uint32_t milliseconds);
  int Waits() const;
  int LostPulses() const;
  bool Closed() const;
  // Waits or pulses after CloseHandle (must stay 0).
  int UseAfterClose() const;

 private:
  FakeLog& log_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int waiters_ = 0;
  int tickets_ = 0;      // pulses handed to waiting threads, not yet taken
  int timeOuts_ = 0;
  int waits_ = 0;
  int lostPulses_ = 0;
  bool closed_ = false;
  int useAfterClose_ = 0;
};

class FakeThread final : public PlatformThread {
 public:
  explicit FakeThread(FakeLog& log);
  ~FakeThread() override;
  PlatformResult SetThreadPriority(int32_t priority) override;
  void ResumeThread() override;
  uint32_t WaitForSingleObject(uint32_t milliseconds) override;
  void CloseHandle() override;

  void Prepare(ThreadRoutine routine, void* context);
  // Script: the join reports kWaitTimeout at once, as if the routine were stuck.
  void ForceJoinTimeout(bool timeout);
  // Test side: waits for the routine to return (true) within milliseconds.
  bool WaitUntilEnded(uint32_t milliseconds);
  bool Started() const;
  bool Ended() const;
  bool Closed() const;
  int32_t Priority() const;
  uint32_t ExitCode() const;

 private:
  FakeLog& log_;
  mutable std::mutex mutex_;
  std::condition_variable endedSignal_;
  ThreadRoutine routine_ = nullptr;
  void* context_ = nullptr;
  std::thread thread_;
  bool started_ = false;
  bool ended_ = false;
  bool closed_ = false;
  bool forceTimeout_ = false;
  int32_t priority_ = 0;
  uint32_t exitCode_ = 0;
};

class FakeThreadSystem final : public ThreadSystem {
 public:
  explicit FakeThreadSystem(FakeLog& log);
  ~FakeThreadSystem() override;
  WakeEvent* CreateEventA() override;
  PlatformThread* CreateThread(ThreadRoutine routine, void* context) override;
  uint32_t timeSetEvent(uint32_t delay, uint32_t resolution, WakeEvent& event) override;
  void timeKillEvent(uint32_t timerId) override;
  void timeBeginPeriod(uint32_t milliseconds) override;
  void timeEndPeriod(uint32_t milliseconds) override;

  // Script: creation failures; a running timer that really pulses every period (ms) by itself.
  bool failEvent = false;
  bool failThread = false;
  bool failTimer = false;
  void RunTimerEvery(uint32_t milliseconds);
  // Test side: one pulse of the timer (as if its period had passed), when a timer is set.
  void TimerPulse();

  FakeWakeEvent event;
  FakeThread thread;
  bool TimerActive() const;
  uint32_t TimerDelay() const;
  uint32_t TimerResolution() const;
  int BeginPeriods() const;
  int EndPeriods() const;

 private:
  void StopTimerThread();

  FakeLog& log_;
  mutable std::mutex mutex_;
  std::condition_variable timerStop_;
  std::thread timerThread_;
  WakeEvent* timerEvent_ = nullptr;
  uint32_t timerId_ = 0;
  uint32_t timerDelay_ = 0;
  uint32_t timerResolution_ = 0;
  uint32_t runEvery_ = 0;
  bool stopTimer_ = false;
  int beginPeriods_ = 0;
  int endPeriods_ = 0;
};

}  // namespace zelvo
