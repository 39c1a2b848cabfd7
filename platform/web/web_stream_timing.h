// The stream's timing in a web page. The page has one thread, and it must give control back to the
// browser: a thread that waits in a loop cannot run on it. So the stream thread is a slot that is started
// and closed, and the beat (a page interval) does one wake-up's work (the work's onWake) itself while the
// slot is started. The work always runs between two of the page's tasks, never during a call of the
// program, so the thread always counts as ended when waited for.
#pragma once

#include <cstdint>

#include "platform/stream_timing.h"

namespace zelvo {

class WebStreamTiming final : public StreamTiming {
 public:
  // False while made already.
  bool OpenWake() override;
  // The slot for work (whose run is never called); false while taken.
  bool OpenThread(const StreamThreadWork& work) override;
  // False without a wake, while beating already, or when the page gives no interval.
  bool StartBeat(uint32_t periodMs) override;
  void StartThread() override;
  // Nothing can beat while the caller runs: times out at once.
  WakeResult WaitForWake(uint32_t timeoutMs) override;
  // The work never runs during this call: true at once.
  bool JoinThread(uint32_t timeoutMs) override;
  void StopBeat() override;
  void CloseThread() override;
  void CloseWake() override;

  // One beat: the wake-up's work, while the slot is started.
  void Beat();

 private:
  StreamThreadWork work_ = {};
  long interval_ = 0;   // the page's interval, 0 when none
  bool wakeOpen_ = false;
  bool threadOpen_ = false;
  bool threadStarted_ = false;
};

}  // namespace zelvo
