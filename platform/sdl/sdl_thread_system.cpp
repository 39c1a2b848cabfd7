// Events with their periodic beat, and held-back threads, on standard threads raised through SDL.
#include "platform/sdl/sdl_thread_system.h"

#include <SDL.h>

#include <system_error>

namespace zelvo {

GrantedPriority RaiseCurrentThreadPriority() {
  // On Linux SDL grants time-critical as the lowest nice value (-20), set directly or through
  // RealtimeKit. Its real-time variant (a hint) is left alone: without RealtimeKit it asks the kernel for
  // real-time priority 0, which fails, and it would fail SDL's own audio thread the same way.
  if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) == 0) {
    return GrantedPriority::kTimeCritical;
  }
  if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) == 0) {
    return GrantedPriority::kHigh;
  }
  return GrantedPriority::kNormal;
}

void SdlWakeEvent::PulseEvent() {
  {
    std::lock_guard lock(mutex_);
    if (waiters_ == 0) {
      return;   // nobody waits: the pulse is lost, as a pulsed event's is
    }
    ++generation_;
  }
  // After the unlock: the woken waiter finds the mutex free instead of blocking on it once more.
  pulsed_.notify_all();
}

uint32_t SdlWakeEvent::WaitForSingleObject(uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  const uint64_t seen = generation_;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  if (beatPeriod_ != Clock::duration::zero()) {
    SkipPassedBeats(Clock::now());
  }
  ++waiters_;
  bool woken = false;
  for (;;) {
    if (generation_ != seen) {
      woken = true;
      break;
    }
    const Clock::time_point now = Clock::now();
    const bool beating = beatPeriod_ != Clock::duration::zero();
    if (beating && now >= nextBeat_) {
      SkipPassedBeats(now);
      woken = true;
      break;
    }
    if (now >= deadline) {
      break;
    }
    // Woken early by a pulse, a change of the beat or spuriously: the loop looks again.
    pulsed_.wait_until(lock, beating && nextBeat_ < deadline ? nextBeat_ : deadline);
  }
  --waiters_;
  if (woken && figures_ != nullptr) {
    figures_->Woken();
  }
  return woken ? kWaitObject0 : kWaitTimeout;
}

void SdlWakeEvent::SkipPassedBeats(Clock::time_point now) {
  if (nextBeat_ > now) {
    return;
  }
  nextBeat_ += beatPeriod_;
  if (nextBeat_ <= now) {
    nextBeat_ = now + beatPeriod_;   // after a long stall, the beat from here, no burst
  }
}

bool SdlWakeEvent::StartBeat(std::chrono::milliseconds period) {
  std::lock_guard lock(mutex_);
  if (beatPeriod_ != Clock::duration::zero() || period <= std::chrono::milliseconds::zero()) {
    return false;
  }
  beatPeriod_ = period;
  nextBeat_ = Clock::now() + beatPeriod_;
  pulsed_.notify_all();   // a waiter already inside takes up the beat
  return true;
}

void SdlWakeEvent::StopBeat() {
  std::lock_guard lock(mutex_);
  beatPeriod_ = Clock::duration::zero();
  pulsed_.notify_all();
}

void SdlWakeEvent::CloseHandle() {
  StopBeat();
  inUse_ = false;
}

bool SdlThread::Start(ThreadRoutine routine, void* context) {
  routine_ = routine;
  context_ = context;
  state_ = State::kSuspended;
  raise_ = false;
  exitCode_ = 0;
  granted_.store(GrantedPriority::kNotAsked, std::memory_order_relaxed);
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread(&SdlThread::Body, this);
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  inUse_ = true;
  return true;
}

void SdlThread::Body() {
  State start;
  bool raise;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return state_ != State::kSuspended; });
    start = state_;
    raise = raise_;
  }
  if (start == State::kResumed) {
    if (raise) {
      granted_.store(RaiseCurrentThreadPriority(), std::memory_order_release);
    }
    const uint32_t code = routine_(context_);
    std::lock_guard lock(mutex_);
    exitCode_ = code;
    state_ = State::kDone;
    changed_.notify_all();
  }
  running_.store(false, std::memory_order_release);
}

PlatformResult SdlThread::SetThreadPriority(int32_t priority) {
  std::lock_guard lock(mutex_);
  // Taken up by the thread itself when it starts: SDL raises only the calling thread.
  raise_ = priority >= kThreadPriorityTimeCritical;
  return kOk;
}

void SdlThread::ResumeThread() {
  std::lock_guard lock(mutex_);
  if (state_ == State::kSuspended) {
    state_ = State::kResumed;
    changed_.notify_all();
  }
}

uint32_t SdlThread::WaitForSingleObject(uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  const bool done = changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                      [&] { return state_ == State::kDone; });
  return done ? kWaitObject0 : kWaitTimeout;
}

void SdlThread::CloseHandle() {
  if (!inUse_) {
    return;
  }
  bool finished;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::kSuspended) {
      state_ = State::kAbandoned;   // never resumed: leaves without running the routine
      changed_.notify_all();
    }
    finished = state_ != State::kResumed;
  }
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();   // still running: it goes on and frees its slot when it leaves
  }
  inUse_ = false;
}

SdlThreadSystem::~SdlThreadSystem() {
  for (int i = 1; i <= kSlots; ++i) {
    timeKillEvent(static_cast<uint32_t>(i));
  }
  for (SdlThread& thread : threads_) {
    thread.CloseHandle();
  }
}

WakeEvent* SdlThreadSystem::CreateEventA() {
  for (SdlWakeEvent& event : events_) {
    if (!event.InUse()) {
      event.Open(figures_);
      return &event;
    }
  }
  return nullptr;
}

PlatformThread* SdlThreadSystem::CreateThread(ThreadRoutine routine, void* context) {
  if (routine == nullptr) {
    return nullptr;
  }
  for (SdlThread& thread : threads_) {
    if (thread.Free()) {
      return thread.Start(routine, context) ? &thread : nullptr;
    }
  }
  return nullptr;
}

uint32_t SdlThreadSystem::timeSetEvent(uint32_t delay, uint32_t /*resolution*/, WakeEvent& event) {
  if (delay == 0) {
    return 0;
  }
  // The beat lives in the event itself, so only this system's own events can carry one.
  SdlWakeEvent* own = nullptr;
  for (SdlWakeEvent& candidate : events_) {
    if (&candidate == &event && candidate.InUse()) {
      own = &candidate;
    }
  }
  if (own == nullptr) {
    return 0;
  }
  for (int i = 0; i < kSlots; ++i) {
    if (beats_[i] == nullptr) {
      if (!own->StartBeat(std::chrono::milliseconds(delay))) {
        return 0;
      }
      beats_[i] = own;
      return static_cast<uint32_t>(i + 1);
    }
  }
  return 0;
}

void SdlThreadSystem::timeKillEvent(uint32_t timerId) {
  if (timerId >= 1 && timerId <= kSlots && beats_[timerId - 1] != nullptr) {
    beats_[timerId - 1]->StopBeat();
    beats_[timerId - 1] = nullptr;
  }
}

void SdlThreadSystem::timeBeginPeriod(uint32_t /*milliseconds*/) {}

void SdlThreadSystem::timeEndPeriod(uint32_t /*milliseconds*/) {}

}  // namespace zelvo
