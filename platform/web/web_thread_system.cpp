// Events, the thread slot and the periodic timer in a web page: a page interval pulses the event.
#include "platform/web/web_thread_system.h"

#include <emscripten/eventloop.h>

namespace zelvo {

namespace {

void OnInterval(void* event) { static_cast<WebWakeEvent*>(event)->PulseEvent(); }

}  // namespace

void WebWakeEvent::PulseEvent() {
  if (inUse_ && system_ != nullptr) system_->WakeUp();
}

uint32_t WebWakeEvent::WaitForSingleObject(uint32_t /*milliseconds*/) { return kWaitTimeout; }

void WebWakeEvent::CloseHandle() { inUse_ = false; }

PlatformResult WebThread::SetThreadPriority(int32_t /*priority*/) { return inUse_ ? kOk : kGenericFailure; }

void WebThread::ResumeThread() {
  if (inUse_) resumed_ = true;
}

uint32_t WebThread::WaitForSingleObject(uint32_t /*milliseconds*/) { return kWaitObject0; }

void WebThread::CloseHandle() {
  inUse_ = false;
  resumed_ = false;
}

WakeEvent* WebThreadSystem::CreateEventA() {
  if (event_.InUse()) return nullptr;
  event_.Open(*this);
  return &event_;
}

PlatformThread* WebThreadSystem::CreateThread(ThreadRoutine /*routine*/, void* /*context*/) {
  if (thread_.InUse()) return nullptr;
  thread_.Open();
  return &thread_;
}

uint32_t WebThreadSystem::timeSetEvent(uint32_t delay, uint32_t /*resolution*/, WakeEvent& event) {
  if (timer_ != 0 || &event != &event_) return 0;
  timed_ = &event_;
  timer_ = emscripten_set_interval(OnInterval, delay, timed_);
  return timer_ > 0 ? static_cast<uint32_t>(timer_) : 0;
}

void WebThreadSystem::timeKillEvent(uint32_t timerId) {
  if (timer_ == 0 || timerId != static_cast<uint32_t>(timer_)) return;
  emscripten_clear_interval(timer_);
  timer_ = 0;
  timed_ = nullptr;
}

// The browser's timers have no resolution to ask for.
void WebThreadSystem::timeBeginPeriod(uint32_t /*milliseconds*/) {}
void WebThreadSystem::timeEndPeriod(uint32_t /*milliseconds*/) {}

void WebThreadSystem::WakeUp() {
  if (thread_.Resumed() && work_ != nullptr) work_(workContext_);
}

}  // namespace zelvo
