// Events, threads and the multimedia timer on Win32 (KERNEL32, WINMM): an auto-reset event that the
// periodic timer pulses itself (TIME_CALLBACK_EVENT_PULSE), and a thread created suspended.
#pragma once

#include <cstdint>

#include "platform/stream_timing.h"
#include "platform/win32/win32_api.h"

namespace zelvo {

// CreateEventA(no attributes, auto-reset, not signalled, no name).
class Win32WakeEvent final : public WakeEvent {
 public:
  void PulseEvent() override;
  uint32_t WaitForSingleObject(uint32_t milliseconds) override;
  void CloseHandle() override;

  // Creates the event; false when the system gives none.
  bool Open();
  bool InUse() const { return handle_ != nullptr; }
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// CreateThread(default stack, the routine, CREATE_SUSPENDED).
class Win32Thread final : public PlatformThread {
 public:
  PlatformResult SetThreadPriority(int32_t priority) override;
  void ResumeThread() override;
  uint32_t WaitForSingleObject(uint32_t milliseconds) override;
  void CloseHandle() override;

  // Creates the suspended thread; false when the system gives none.
  bool Start(ThreadRoutine routine, void* context);
  // A slot serves one thread: once used it stays taken, so a detached thread keeps its routine's
  // record for as long as it runs.
  bool Used() const { return used_; }

 private:
  static DWORD WINAPI Body(LPVOID self);

  HANDLE handle_ = nullptr;
  DWORD threadId_ = 0;
  ThreadRoutine routine_ = nullptr;
  void* context_ = nullptr;
  bool used_ = false;
};

// The ThreadSystem of the Win32 backend: a few fixed slots (the stream needs one event and one thread).
class Win32ThreadSystem final : public ThreadSystem {
 public:
  static constexpr int kSlots = 2;

  WakeEvent* CreateEventA() override;
  PlatformThread* CreateThread(ThreadRoutine routine, void* context) override;
  uint32_t timeSetEvent(uint32_t delay, uint32_t resolution, WakeEvent& event) override;
  void timeKillEvent(uint32_t timerId) override;
  void timeBeginPeriod(uint32_t milliseconds) override;
  void timeEndPeriod(uint32_t milliseconds) override;

 private:
  Win32WakeEvent events_[kSlots];
  Win32Thread threads_[kSlots];
};

}  // namespace zelvo
