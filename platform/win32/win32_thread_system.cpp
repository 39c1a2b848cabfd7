// Win32 events, threads and the periodic WINMM timer: thin calls, each made as the sound stream names it.
#include "platform/win32/win32_thread_system.h"

namespace zelvo {

namespace {

// WAIT_OBJECT_0 and WAIT_TIMEOUT are the layer's own values; a failed wait (a closed handle) counts as
// a timeout, so the waiter looks at its quit flag again instead of taking it for a pulse.
uint32_t WaitResult(DWORD result) { return result == WAIT_OBJECT_0 ? kWaitObject0 : kWaitTimeout; }

}  // namespace

bool Win32WakeEvent::Open() {
  handle_ = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return handle_ != nullptr;
}

void Win32WakeEvent::PulseEvent() { ::PulseEvent(handle_); }

uint32_t Win32WakeEvent::WaitForSingleObject(uint32_t milliseconds) {
  return WaitResult(::WaitForSingleObject(handle_, milliseconds));
}

void Win32WakeEvent::CloseHandle() {
  if (handle_ != nullptr) {
    ::CloseHandle(handle_);
    handle_ = nullptr;
  }
}

DWORD WINAPI Win32Thread::Body(LPVOID self) {
  auto* thread = static_cast<Win32Thread*>(self);
  return thread->routine_(thread->context_);
}

bool Win32Thread::Start(ThreadRoutine routine, void* context) {
  routine_ = routine;
  context_ = context;
  used_ = true;
  handle_ = ::CreateThread(nullptr, 0, &Body, this, CREATE_SUSPENDED, &threadId_);
  return handle_ != nullptr;
}

PlatformResult Win32Thread::SetThreadPriority(int32_t priority) {
  return ::SetThreadPriority(handle_, priority) != 0 ? kOk : kGenericFailure;
}

void Win32Thread::ResumeThread() { ::ResumeThread(handle_); }

uint32_t Win32Thread::WaitForSingleObject(uint32_t milliseconds) {
  return WaitResult(::WaitForSingleObject(handle_, milliseconds));
}

void Win32Thread::CloseHandle() {
  if (handle_ != nullptr) {
    ::CloseHandle(handle_);   // a suspended thread stays suspended; a running one goes on, detached
    handle_ = nullptr;
  }
}

WakeEvent* Win32ThreadSystem::CreateEventA() {
  for (Win32WakeEvent& event : events_) {
    if (!event.InUse()) {
      return event.Open() ? &event : nullptr;
    }
  }
  return nullptr;
}

PlatformThread* Win32ThreadSystem::CreateThread(ThreadRoutine routine, void* context) {
  for (Win32Thread& thread : threads_) {
    if (!thread.Used()) {
      return thread.Start(routine, context) ? &thread : nullptr;
    }
  }
  return nullptr;
}

uint32_t Win32ThreadSystem::timeSetEvent(uint32_t delay, uint32_t resolution, WakeEvent& event) {
  // With TIME_CALLBACK_EVENT_PULSE the callback argument is the event handle: the system pulses it
  // itself, every delay ms, whether or not anyone waits (a pulse with no waiter is lost).
  auto& wake = static_cast<Win32WakeEvent&>(event);
  return ::timeSetEvent(delay, resolution, reinterpret_cast<LPTIMECALLBACK>(wake.Handle()), 0,
                        TIME_PERIODIC | TIME_CALLBACK_EVENT_PULSE);
}

void Win32ThreadSystem::timeKillEvent(uint32_t timerId) { ::timeKillEvent(timerId); }

void Win32ThreadSystem::timeBeginPeriod(uint32_t milliseconds) { ::timeBeginPeriod(milliseconds); }

void Win32ThreadSystem::timeEndPeriod(uint32_t milliseconds) { ::timeEndPeriod(milliseconds); }

}  // namespace zelvo
