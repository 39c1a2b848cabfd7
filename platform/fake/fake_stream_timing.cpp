// The test fakes of the wake event, the stream thread and the multimedia timer.
#include "platform/fake/fake_threads.h"

#include <chrono>
#include <string>

namespace zelvo {

namespace {
std::chrono::milliseconds Ms(uint32_t milliseconds) { return std::chrono::milliseconds(milliseconds); }
}  // namespace

FakeWakeEvent::FakeWakeEvent(FakeLog& log) : log_(log) {}

void FakeWakeEvent::PulseEvent() {
  std::lock_guard lock(mutex_);
  if (closed_) ++useAfterClose_;
  // Auto-reset and never left signalled: one waiting thread is released, or the pulse is lost.
  if (waiters_ > tickets_) {
    ++tickets_;
    changed_.notify_all();
  } else {
    ++lostPulses_;
  }
}

uint32_t FakeWakeEvent::WaitForSingleObject(uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  if (closed_) ++useAfterClose_;
  ++waits_;
  if (timeOuts_ > 0) {
    --timeOuts_;
    changed_.notify_all();
    return kWaitTimeout;
  }
  ++waiters_;
  changed_.notify_all();
  const bool pulsed = changed_.wait_for(lock, Ms(milliseconds), [this] { return tickets_ > 0; });
  --waiters_;
  if (!pulsed) return kWaitTimeout;
  --tickets_;
  return kWaitObject0;
}

void FakeWakeEvent::CloseHandle() {
  std::lock_guard lock(mutex_);
  if (closed_) ++useAfterClose_;
  closed_ = true;
  log_.Add("event.CloseHandle");
}

void FakeWakeEvent::TimeOutNextWaits(int count) {
  std::lock_guard lock(mutex_);
  timeOuts_ = count;
}

bool FakeWakeEvent::WaitForWaiter(uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, Ms(milliseconds), [this] { return waiters_ > tickets_; });
}

bool FakeWakeEvent::PulseWhenWaiting(uint32_t milliseconds) {
  if (!WaitForWaiter(milliseconds)) return false;
  PulseEvent();
  return true;
}

bool FakeWakeEvent::WaitForWaits(int count, uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, Ms(milliseconds), [this, count] { return waits_ >= count; });
}

int FakeWakeEvent::Waits() const {
  std::lock_guard lock(mutex_);
  return waits_;
}

int FakeWakeEvent::LostPulses() const {
  std::lock_guard lock(mutex_);
  return lostPulses_;
}

bool FakeWakeEvent::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

int FakeWakeEvent::UseAfterClose() const {
  std::lock_guard lock(mutex_);
  return useAfterClose_;
}

FakeThread::FakeThread(FakeLog& log) : log_(log) {}

FakeThread::~FakeThread() {
  if (thread_.joinable()) thread_.join();
}

void FakeThread::Prepare(ThreadRoutine routine, void* context) {
  std::lock_guard lock(mutex_);
  routine_ = routine;
  context_ = context;
}

PlatformResult FakeThread::SetThreadPriority(int32_t priority) {
  std::lock_guard lock(mutex_);
  priority_ = priority;
  log_.Add("thread.SetThreadPriority " + std::to_string(priority));
  return kOk;
}

void FakeThread::ResumeThread() {
  std::lock_guard lock(mutex_);
  log_.Add("thread.ResumeThread");
  if (started_ || closed_ || routine_ == nullptr) return;
  started_ = true;
  thread_ = std::thread([this] {
    const uint32_t code = routine_(context_);
    std::lock_guard done(mutex_);
    exitCode_ = code;
    ended_ = true;
    endedSignal_.notify_all();
  });
}

uint32_t FakeThread::WaitForSingleObject(uint32_t milliseconds) {
  log_.Add("thread.WaitForSingleObject " + std::to_string(milliseconds));
  std::unique_lock lock(mutex_);
  if (forceTimeout_) return kWaitTimeout;
  const bool ended = endedSignal_.wait_for(lock, Ms(milliseconds), [this] { return ended_; });
  return ended ? kWaitObject0 : kWaitTimeout;
}

void FakeThread::CloseHandle() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  log_.Add("thread.CloseHandle");
  // A routine that still runs goes on; the destructor joins it at the end of the test.
}

void FakeThread::ForceJoinTimeout(bool timeout) {
  std::lock_guard lock(mutex_);
  forceTimeout_ = timeout;
}

bool FakeThread::WaitUntilEnded(uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  return endedSignal_.wait_for(lock, Ms(milliseconds), [this] { return ended_; });
}

bool FakeThread::Started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

bool FakeThread::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool FakeThread::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

int32_t FakeThread::Priority() const {
  std::lock_guard lock(mutex_);
  return priority_;
}

uint32_t FakeThread::ExitCode() const {
  std::lock_guard lock(mutex_);
  return exitCode_;
}

FakeThreadSystem::FakeThreadSystem(FakeLog& log) : event(log), thread(log), log_(log) {}

FakeThreadSystem::~FakeThreadSystem() { StopTimerThread(); }

WakeEvent* FakeThreadSystem::CreateEventA() {
  log_.Add("CreateEvent");
  return failEvent ? nullptr : &event;
}

PlatformThread* FakeThreadSystem::CreateThread(ThreadRoutine routine, void* context) {
  log_.Add("CreateThread");
  if (failThread) return nullptr;
  thread.Prepare(routine, context);
  return &thread;
}

uint32_t FakeThreadSystem::timeSetEvent(uint32_t delay, uint32_t resolution, WakeEvent& wake) {
  log_.Add("timeSetEvent " + std::to_string(delay) + " " + std::to_string(resolution));
  if (failTimer) return 0;
  StopTimerThread();   // one timer at a time
  std::lock_guard lock(mutex_);
  timerEvent_ = &wake;
  timerId_ = 7;
  timerDelay_ = delay;
  timerResolution_ = resolution;
  if (runEvery_ != 0) {
    stopTimer_ = false;
    timerThread_ = std::thread([this] {
      std::unique_lock timerLock(mutex_);
      while (!timerStop_.wait_for(timerLock, Ms(runEvery_), [this] { return stopTimer_; })) {
        if (timerEvent_ != nullptr) timerEvent_->PulseEvent();
      }
    });
  }
  return timerId_;
}

void FakeThreadSystem::timeKillEvent(uint32_t timerId) {
  log_.Add("timeKillEvent");
  StopTimerThread();
  std::lock_guard lock(mutex_);
  if (timerId == timerId_) {
    timerId_ = 0;
    timerEvent_ = nullptr;
  }
}

void FakeThreadSystem::StopTimerThread() {
  {
    std::lock_guard lock(mutex_);
    stopTimer_ = true;
    timerStop_.notify_all();
  }
  if (timerThread_.joinable()) timerThread_.join();
}

void FakeThreadSystem::timeBeginPeriod(uint32_t milliseconds) {
  std::lock_guard lock(mutex_);
  ++beginPeriods_;
  log_.Add("timeBeginPeriod " + std::to_string(milliseconds));
}

void FakeThreadSystem::timeEndPeriod(uint32_t milliseconds) {
  std::lock_guard lock(mutex_);
  ++endPeriods_;
  log_.Add("timeEndPeriod " + std::to_string(milliseconds));
}

void FakeThreadSystem::RunTimerEvery(uint32_t milliseconds) {
  std::lock_guard lock(mutex_);
  runEvery_ = milliseconds;
}

void FakeThreadSystem::TimerPulse() {
  std::lock_guard lock(mutex_);
  if (timerEvent_ != nullptr) timerEvent_->PulseEvent();
}

bool FakeThreadSystem::TimerActive() const {
  std::lock_guard lock(mutex_);
  return timerId_ != 0;
}

uint32_t FakeThreadSystem::TimerDelay() const {
  std::lock_guard lock(mutex_);
  return timerDelay_;
}

uint32_t FakeThreadSystem::TimerResolution() const {
  std::lock_guard lock(mutex_);
  return timerResolution_;
}

int FakeThreadSystem::BeginPeriods() const {
  std::lock_guard lock(mutex_);
  return beginPeriods_;
}

int FakeThreadSystem::EndPeriods() const {
  std::lock_guard lock(mutex_);
  return endPeriods_;
}

}  // namespace zelvo
