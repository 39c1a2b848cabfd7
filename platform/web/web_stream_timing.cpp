// The stream's timing in a web page: a page interval as the beat, doing the wake-up's work itself.
#include "platform/web/web_stream_timing.h"

#include <emscripten/eventloop.h>

namespace zelvo {

namespace {

void OnInterval(void* timing) { static_cast<WebStreamTiming*>(timing)->Beat(); }

}  // namespace

bool WebStreamTiming::OpenWake() {
  if (wakeOpen_) return false;
  wakeOpen_ = true;
  return true;
}

bool WebStreamTiming::OpenThread(const StreamThreadWork& work) {
  if (threadOpen_) return false;
  work_ = work;
  threadOpen_ = true;
  threadStarted_ = false;
  return true;
}

bool WebStreamTiming::StartBeat(uint32_t periodMs) {
  if (!wakeOpen_ || interval_ != 0) return false;
  interval_ = emscripten_set_interval(OnInterval, periodMs, this);
  if (interval_ > 0) return true;
  interval_ = 0;
  return false;
}

void WebStreamTiming::StartThread() {
  if (threadOpen_) threadStarted_ = true;
}

WakeResult WebStreamTiming::WaitForWake(uint32_t /*timeoutMs*/) { return WakeResult::kTimedOut; }

bool WebStreamTiming::JoinThread(uint32_t /*timeoutMs*/) { return true; }

void WebStreamTiming::StopBeat() {
  if (interval_ == 0) return;
  emscripten_clear_interval(interval_);
  interval_ = 0;
}

void WebStreamTiming::CloseThread() {
  threadOpen_ = false;
  threadStarted_ = false;
  work_ = StreamThreadWork{};
}

void WebStreamTiming::CloseWake() { wakeOpen_ = false; }

void WebStreamTiming::Beat() {
  // A beat that finds no started thread is lost, as on the desktop.
  if (wakeOpen_ && threadStarted_ && work_.onWake != nullptr) work_.onWake(work_.context);
}

}  // namespace zelvo
