// The held-back thread: a state under a mutex that the thread waits on before and after its routine.
#include "platform/sdl/held_back_thread.h"

#include <system_error>

namespace zelvo {

bool HeldBackThread::Open(Routine routine, void* context) {
  if (open_ || routine == nullptr || alive_.load(std::memory_order_acquire)) {
    return false;
  }
  routine_ = routine;
  context_ = context;
  state_ = State::kHeld;
  granted_.store(GrantedPriority::kNotAsked, std::memory_order_relaxed);
  alive_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread(&HeldBackThread::Body, this);
  } catch (const std::system_error&) {
    alive_.store(false, std::memory_order_release);
    return false;
  }
  open_ = true;
  return true;
}

void HeldBackThread::Body() {
  State start;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return state_ != State::kHeld; });
    start = state_;
  }
  if (start == State::kRunning) {
    // SDL raises only the calling thread: the thread raises itself before its routine.
    granted_.store(RaiseCurrentThreadPriority(), std::memory_order_release);
    routine_(context_);
    std::lock_guard lock(mutex_);
    state_ = State::kDone;
    changed_.notify_all();
  }
  alive_.store(false, std::memory_order_release);
}

void HeldBackThread::Start() {
  std::lock_guard lock(mutex_);
  if (open_ && state_ == State::kHeld) {
    state_ = State::kRunning;
    changed_.notify_all();
  }
}

bool HeldBackThread::Join(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!open_) {
    return true;
  }
  if (state_ == State::kHeld) {
    state_ = State::kAbandoned;   // never let go: it leaves without running its routine
    changed_.notify_all();
  }
  return changed_.wait_for(lock, timeout, [&] { return state_ != State::kRunning; });
}

void HeldBackThread::Close() {
  if (!open_) {
    return;
  }
  bool finished;
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::kHeld) {
      state_ = State::kAbandoned;
      changed_.notify_all();
    }
    finished = state_ != State::kRunning;
  }
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();   // still running: it goes on, and Open can make a new thread once it has left
  }
  open_ = false;
}

}  // namespace zelvo
