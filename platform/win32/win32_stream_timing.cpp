// Win32 calls of the stream's timing: CreateEventA, CreateThread (suspended) with SetThreadPriority,
// timeSetEvent pulsing the event every period, ResumeThread, timeBeginPeriod / timeEndPeriod, the two
// timed WaitForSingleObject, timeKillEvent and CloseHandle.
#include "platform/win32/win32_stream_timing.h"

namespace zelvo {

DWORD WINAPI Win32StreamTiming::ThreadStart(LPVOID self) {
  auto* timing = static_cast<Win32StreamTiming*>(self);
  if (!timing->skipWork_) timing->work_.run(timing->work_.context);
  return 0;
}

bool Win32StreamTiming::OpenWake() {
  // No attributes, auto-reset, not signalled, no name.
  wake_ = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return wake_ != nullptr;
}

bool Win32StreamTiming::OpenThread(const StreamThreadWork& work) {
  work_ = work;
  started_ = false;
  skipWork_ = false;
  DWORD threadId = 0;
  // Default stack, held back until StartThread.
  thread_ = ::CreateThread(nullptr, 0, &ThreadStart, this, CREATE_SUSPENDED, &threadId);
  if (thread_ == nullptr) return false;
  ::SetThreadPriority(thread_, THREAD_PRIORITY_TIME_CRITICAL);
  return true;
}

bool Win32StreamTiming::StartBeat(uint32_t periodMs) {
  // With TIME_CALLBACK_EVENT_PULSE the callback argument is the event: the system pulses it itself,
  // every period, whether or not anyone waits (a pulse with no waiter is lost).
  beat_ = ::timeSetEvent(periodMs, periodMs, reinterpret_cast<LPTIMECALLBACK>(wake_), 0,
                         TIME_PERIODIC | TIME_CALLBACK_EVENT_PULSE);
  return beat_ != 0;
}

void Win32StreamTiming::StartThread() {
  ::ResumeThread(thread_);   // on a running thread: nothing
  started_ = true;
}

void Win32StreamTiming::HoldTimerResolution(uint32_t periodMs) { ::timeBeginPeriod(periodMs); }

void Win32StreamTiming::ReleaseTimerResolution(uint32_t periodMs) { ::timeEndPeriod(periodMs); }

WakeResult Win32StreamTiming::WaitForWake(uint32_t timeoutMs) {
  // A failed wait (a closed handle) counts as a timeout, so the waiter looks at its quit flag again.
  return ::WaitForSingleObject(wake_, timeoutMs) == WAIT_OBJECT_0 ? WakeResult::kWoken : WakeResult::kTimedOut;
}

bool Win32StreamTiming::JoinThread(uint32_t timeoutMs) {
  if (thread_ == nullptr) return true;
  if (!started_) {
    // Let go only to end: it runs none of its work.
    skipWork_ = true;
    StartThread();
  }
  return ::WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
}

void Win32StreamTiming::StopBeat() {
  if (beat_ != 0) ::timeKillEvent(beat_);
  beat_ = 0;
}

void Win32StreamTiming::CloseThread() {
  // A suspended thread stays suspended; a running one goes on, detached.
  if (thread_ != nullptr) ::CloseHandle(thread_);
  thread_ = nullptr;
}

void Win32StreamTiming::CloseWake() {
  if (wake_ != nullptr) ::CloseHandle(wake_);
  wake_ = nullptr;
}

}  // namespace zelvo
