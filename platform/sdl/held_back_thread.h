// A standard thread that starts held back and runs its routine only once let go, raised to the highest
// priority SDL grants; it can be waited for with a time limit and given back while it still runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/sdl/sdl_thread_priority.h"

namespace zelvo {

class HeldBackThread {
 public:
  using Routine = void (*)(void* context);

  HeldBackThread() = default;
  HeldBackThread(const HeldBackThread&) = delete;
  HeldBackThread& operator=(const HeldBackThread&) = delete;
  ~HeldBackThread() { Close(); }

  // Starts the thread held back; once let go it raises itself and runs routine(context). False when
  // one is open, when a thread given back earlier still runs, or when the system gives no thread.
  bool Open(Routine routine, void* context);
  // Lets the held-back thread run; on a running or ended thread nothing.
  void Start();
  // Waits at most timeout for the thread to end: true when it has (what it wrote is then visible). A
  // thread still held back ends at once without running its routine.
  bool Join(std::chrono::milliseconds timeout);
  // Gives the thread back: one held back ends without running, one that ended is joined, one that still
  // runs goes on detached. Nothing when none is open.
  void Close();
  // What the thread was granted when it was let go (kNotAsked until then).
  GrantedPriority Granted() const { return granted_.load(std::memory_order_acquire); }

 private:
  enum class State : uint8_t { kHeld, kRunning, kDone, kAbandoned };
  void Body();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::kHeld;
  Routine routine_ = nullptr;
  void* context_ = nullptr;
  std::atomic<GrantedPriority> granted_{GrantedPriority::kNotAsked};
  std::atomic<bool> alive_{false};   // from Open until the thread has left its body
  bool open_ = false;
};

}  // namespace zelvo
