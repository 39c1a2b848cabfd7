// The events of a window waiting to be taken, for the backends that gather them themselves: a fixed ring
// in arrival order, and a quit asked for that comes out only once nothing else waits (as a quit comes
// last on every system). A full ring drops the newest event; the quit is never dropped.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace zelvo {

class WindowEventQueue {
 public:
  static constexpr int kCapacity = 64;

  // Appends event; false (dropped) when the ring is full.
  bool Push(WindowEvent event) {
    if (count_ == kCapacity) return false;
    ring_[(head_ + count_) % kCapacity] = event;
    ++count_;
    return true;
  }
  // Asks for a kQuit with exitCode behind everything that waits; a later ask replaces the code.
  void AskQuit(int32_t exitCode) {
    quitAsked_ = true;
    quitCode_ = exitCode;
  }
  // Takes the oldest event, or the quit once the ring is empty; false when nothing waits.
  bool Take(WindowEvent& event) {
    if (count_ > 0) {
      event = ring_[head_];
      head_ = (head_ + 1) % kCapacity;
      --count_;
      return true;
    }
    if (!quitAsked_) return false;
    quitAsked_ = false;
    event = WindowEvent{WindowEventKind::kQuit, quitCode_};
    return true;
  }
  bool Empty() const { return count_ == 0 && !quitAsked_; }
  // Forgets everything that waits, the quit too.
  void Clear() {
    head_ = 0;
    count_ = 0;
    quitAsked_ = false;
    quitCode_ = 0;
  }

 private:
  WindowEvent ring_[kCapacity] = {};
  int head_ = 0;
  int count_ = 0;
  bool quitAsked_ = false;
  int32_t quitCode_ = 0;
};

}  // namespace zelvo
