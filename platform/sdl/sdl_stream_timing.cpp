// The stream's timing on SDL2: each operation handed to the wake or the thread.
#include "platform/sdl/sdl_stream_timing.h"

namespace zelvo {

// Only one open at a time: a second OpenWake fails until CloseWake clears the flag.
bool SdlStreamTiming::OpenWake() {
  if (wakeOpen_) {
    return false;
  }
  wakeOpen_ = true;
  return true;
}

bool SdlStreamTiming::OpenThread(const StreamThreadWork& work) {
  return thread_.Open(work.run, work.context);
}

// A beat starts only on an open wake; before OpenWake this returns false without touching the
// wake.
bool SdlStreamTiming::StartBeat(uint32_t periodMs) {
  return wakeOpen_ && wake_.StartBeat(std::chrono::milliseconds(periodMs));
}

void SdlStreamTiming::StartThread() {
  thread_.Start();
}

// A true from the wake's wait means woken; false means the timeout passed.
WakeResult SdlStreamTiming::WaitForWake(uint32_t timeoutMs) {
  return wake_.Wait(std::chrono::milliseconds(timeoutMs)) ? WakeResult::kWoken : WakeResult::kTimedOut;
}

bool SdlStreamTiming::JoinThread(uint32_t timeoutMs) {
  return thread_.Join(std::chrono::milliseconds(timeoutMs));
}

void SdlStreamTiming::StopBeat() {
  wake_.StopBeat();
}

void SdlStreamTiming::CloseThread() {
  thread_.Close();
}

// Stops any beat before the wake counts as closed, so a later OpenWake succeeds again.
void SdlStreamTiming::CloseWake() {
  wake_.StopBeat();
  wakeOpen_ = false;
}

}  // namespace zelvo
