// What the sound stream needs besides the device: an auto-reset wake event whose pulses are not queued,
// a periodic timer that pulses it, the system timer resolution, and a thread created suspended at the
// highest priority the system grants, with a timed join (the shape of KERNEL32 and the WINMM timer).
#pragma once

#include <cstdint>

#include "platform/platform_types.h"

namespace zelvo {

constexpr int32_t kThreadPriorityTimeCritical = 15;   // THREAD_PRIORITY_TIME_CRITICAL

// An auto-reset event that is never left signalled (PulseEvent semantics).
class WakeEvent {
 public:
  virtual ~WakeEvent() = default;
  // Releases one thread that waits at this moment; when none waits the pulse is lost, not kept.
  virtual void PulseEvent() = 0;
  // Waits for the next pulse at most milliseconds: kWaitObject0 when pulsed, kWaitTimeout when not.
  virtual uint32_t WaitForSingleObject(uint32_t milliseconds) = 0;
  // Ends the caller's use of the event; no timer may pulse it afterwards (kill the timer first).
  virtual void CloseHandle() = 0;
};

// The routine a thread runs; its result is the thread's exit code.
using ThreadRoutine = uint32_t (*)(void* context);

// A thread made by ThreadSystem::CreateThread.
class PlatformThread {
 public:
  virtual ~PlatformThread() = default;
  // Asks for priority (kThreadPriorityTimeCritical): the backend grants the highest it can; it may take
  // effect only once the thread runs. 0 when asked for successfully.
  virtual PlatformResult SetThreadPriority(int32_t priority) = 0;
  // Lets a suspended thread run its routine; on a thread already running it does nothing. Everything
  // written before the call is visible to the routine.
  virtual void ResumeThread() = 0;
  // Waits at most milliseconds for the routine to return: kWaitObject0 when it has (everything it wrote is
  // then visible), kWaitTimeout when it still runs.
  virtual uint32_t WaitForSingleObject(uint32_t milliseconds) = 0;
  // Ends the caller's use of the handle; a thread that still runs goes on, detached. A thread that was
  // never resumed does not run its routine at all.
  virtual void CloseHandle() = 0;
};

// Events, threads and the multimedia timer.
class ThreadSystem {
 public:
  virtual ~ThreadSystem() = default;
  // An auto-reset event, not signalled; null on failure.
  virtual WakeEvent* CreateEventA() = 0;
  // A thread that will run routine(context), created suspended; null on failure.
  virtual PlatformThread* CreateThread(ThreadRoutine routine, void* context) = 0;
  // Pulses event every delay milliseconds (periodic, TIME_CALLBACK_EVENT_PULSE) until killed; the first
  // pulse comes delay ms after the call. Returns the timer's identifier, 0 on failure.
  virtual uint32_t timeSetEvent(uint32_t delay, uint32_t resolution, WakeEvent& event) = 0;
  // Stops the timer; when it returns, the timer pulses no more.
  virtual void timeKillEvent(uint32_t timerId) = 0;
  // Asks for a system timer resolution of milliseconds until the matching timeEndPeriod.
  virtual void timeBeginPeriod(uint32_t milliseconds) = 0;
  // Gives back what the matching timeBeginPeriod asked for.
  virtual void timeEndPeriod(uint32_t milliseconds) = 0;
};

}  // namespace zelvo
