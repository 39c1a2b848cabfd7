// Events, the thread and the periodic timer in a web page. The page has one thread, and it must give
// control back to the browser: a routine that waits in a loop cannot run on it. So a thread here is a
// slot that is resumed and closed, and the work of one wake-up is set by the program (for the sound
// stream: one poll of the play cursor); the periodic timer pulses the event, and a pulse does that work
// while the thread is resumed. The work always runs between two of the page's tasks, never during a call
// of the program, so a wait for the thread's end finds it ended.
#pragma once

#include <cstdint>

#include "platform/stream_timing.h"

namespace zelvo {

class WebThreadSystem;

// What one wake-up does on the page.
using WakeUpWork = void (*)(void* context);

class WebWakeEvent final : public WakeEvent {
 public:
  // Does the wake-up's work when the thread is resumed; otherwise the pulse is lost.
  void PulseEvent() override;
  // Nothing can pulse while the caller runs: the time-out at once.
  uint32_t WaitForSingleObject(uint32_t milliseconds) override;
  void CloseHandle() override;

  void Open(WebThreadSystem& system) {
    system_ = &system;
    inUse_ = true;
  }
  bool InUse() const { return inUse_; }

 private:
  WebThreadSystem* system_ = nullptr;
  bool inUse_ = false;
};

class WebThread final : public PlatformThread {
 public:
  PlatformResult SetThreadPriority(int32_t priority) override;
  void ResumeThread() override;
  // The wake-up's work never runs during this call: the thread counts as ended.
  uint32_t WaitForSingleObject(uint32_t milliseconds) override;
  void CloseHandle() override;

  void Open() {
    inUse_ = true;
    resumed_ = false;
  }
  bool InUse() const { return inUse_; }
  bool Resumed() const { return inUse_ && resumed_; }

 private:
  bool inUse_ = false;
  bool resumed_ = false;
};

class WebThreadSystem final : public ThreadSystem {
 public:
  WakeEvent* CreateEventA() override;
  // The routine is not run (see above); the slot stands for it. Null while the one slot is taken.
  PlatformThread* CreateThread(ThreadRoutine routine, void* context) override;
  uint32_t timeSetEvent(uint32_t delay, uint32_t resolution, WakeEvent& event) override;
  void timeKillEvent(uint32_t timerId) override;
  void timeBeginPeriod(uint32_t milliseconds) override;
  void timeEndPeriod(uint32_t milliseconds) override;

  // What a pulse does while the thread is resumed.
  void SetWakeUpWork(WakeUpWork work, void* context) {
    work_ = work;
    workContext_ = context;
  }
  // For the event: one wake-up.
  void WakeUp();

 private:
  WebWakeEvent event_;
  WebThread thread_;
  WakeUpWork work_ = nullptr;
  void* workContext_ = nullptr;
  long timer_ = 0;              // the page's interval, 0 when none
  WebWakeEvent* timed_ = nullptr;
};

}  // namespace zelvo
