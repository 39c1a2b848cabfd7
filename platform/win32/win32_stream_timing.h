// The stream's timing on Win32 (KERNEL32, WINMM): an auto-reset event that a periodic multimedia timer
// pulses itself, a time-critical thread created suspended, and the system timer resolution.
#pragma once

#include <cstdint>

#include "platform/stream_timing.h"
#include "platform/win32/win32_api.h"

namespace zelvo {

class Win32StreamTiming final : public StreamTiming {
 public:
  Win32StreamTiming() = default;
  Win32StreamTiming(const Win32StreamTiming&) = delete;
  Win32StreamTiming& operator=(const Win32StreamTiming&) = delete;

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

 private:
  // The thread's start routine: runs work_ unless the thread is let go only to end.
  static DWORD WINAPI ThreadStart(LPVOID self);

  HANDLE wake_ = nullptr;
  HANDLE thread_ = nullptr;
  UINT beat_ = 0;               // the timer's identifier; 0: none
  StreamThreadWork work_{};
  bool started_ = false;        // ResumeThread has let the thread run
  bool skipWork_ = false;       // set before a never started thread is let go, only to end
};

}  // namespace zelvo
