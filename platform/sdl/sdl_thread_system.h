// Events, threads and the periodic wake-up (a beat of the event it pulses) for the SDL2 backend, on
// standard threads. Priorities are asked of SDL (SDL_SetThreadPriority), which knows what the system
// grants.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/sdl/sdl_figures.h"
#include "platform/stream_timing.h"

namespace zelvo {

// What a thread got when it asked SDL for the highest priority.
enum class GrantedPriority : uint8_t { kNotAsked, kTimeCritical, kHigh, kNormal };

// Raises the calling thread as far as SDL allows: time-critical, else high, else it stays normal.
// Returns what was granted.
GrantedPriority RaiseCurrentThreadPriority();

// A pulse-only auto-reset event: a generation counter that moves on only while someone waits, so a
// pulse with nobody waiting is lost instead of kept. It can also carry a beat, pulses at fixed steps from
// its start with the same rule: the waiter's own timed wait ends at the beat, so a periodic wake-up costs
// one thread switch instead of two (a timer thread's and the waiter's).
class SdlWakeEvent final : public WakeEvent {
 public:
  void PulseEvent() override;
  uint32_t WaitForSingleObject(uint32_t milliseconds) override;
  void CloseHandle() override;

  bool InUse() const { return inUse_; }
  void Open(SdlFigures* figures) {
    inUse_ = true;
    figures_ = figures;
  }

  // Starts pulsing every period, the first pulse one period from now; false when a beat is running.
  bool StartBeat(std::chrono::milliseconds period);
  // Ends the beat: no beat pulse comes after this returns.
  void StopBeat();

 private:
  using Clock = std::chrono::steady_clock;

  // Moves the next beat past now; beats that passed with nobody waiting are lost.
  void SkipPassedBeats(Clock::time_point now);

  SdlFigures* figures_ = nullptr;
  std::mutex mutex_;
  std::condition_variable pulsed_;
  uint64_t generation_ = 0;   // moves on with every pulse that found a waiter
  uint32_t waiters_ = 0;
  Clock::duration beatPeriod_{0};   // zero: no beat
  Clock::time_point nextBeat_{};
  bool inUse_ = false;
};

// A thread that starts held back (suspended) and runs its routine once resumed.
class SdlThread final : public PlatformThread {
 public:
  PlatformResult SetThreadPriority(int32_t priority) override;
  void ResumeThread() override;
  uint32_t WaitForSingleObject(uint32_t milliseconds) override;
  void CloseHandle() override;

  // Starts the held-back thread; false when the system gives no thread.
  bool Start(ThreadRoutine routine, void* context);
  // A slot is free again once its handle is closed and its thread has left (a detached thread that
  // still runs keeps the slot).
  bool Free() const { return !inUse_ && !running_.load(std::memory_order_acquire); }
  // What the thread was granted when it started (kNotAsked until then, or when no raise was asked).
  GrantedPriority Granted() const { return granted_.load(std::memory_order_acquire); }
  uint32_t ExitCode() const { return exitCode_; }

 private:
  enum class State : uint8_t { kSuspended, kResumed, kDone, kAbandoned };
  void Body();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::kSuspended;
  ThreadRoutine routine_ = nullptr;
  void* context_ = nullptr;
  bool raise_ = false;
  uint32_t exitCode_ = 0;
  std::atomic<GrantedPriority> granted_{GrantedPriority::kNotAsked};
  std::atomic<bool> running_{false};
  bool inUse_ = false;
};

// The ThreadSystem of the SDL2 backend: a few fixed slots of each kind (the stream needs one of each).
class SdlThreadSystem final : public ThreadSystem {
 public:
  static constexpr int kSlots = 2;

  SdlThreadSystem() = default;
  SdlThreadSystem(const SdlThreadSystem&) = delete;
  SdlThreadSystem& operator=(const SdlThreadSystem&) = delete;
  ~SdlThreadSystem() override;

  WakeEvent* CreateEventA() override;
  PlatformThread* CreateThread(ThreadRoutine routine, void* context) override;
  uint32_t timeSetEvent(uint32_t delay, uint32_t resolution, WakeEvent& event) override;
  void timeKillEvent(uint32_t timerId) override;
  // Linux timers already wake within well under a millisecond: there is no resolution to ask for.
  void timeBeginPeriod(uint32_t milliseconds) override;
  void timeEndPeriod(uint32_t milliseconds) override;

  // Where the events note their wake-ups (null: nowhere).
  void SetFigures(SdlFigures* figures) { figures_ = figures; }

 private:
  SdlFigures* figures_ = nullptr;
  SdlWakeEvent events_[kSlots];
  SdlThread threads_[kSlots];
  SdlWakeEvent* beats_[kSlots] = {};   // the event of each timer slot, null when the slot is free
};

}  // namespace zelvo
