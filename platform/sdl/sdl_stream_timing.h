// The stream's timing on SDL2: the beating wake and the held-back stream thread on standard threads,
// the thread at the highest priority SDL grants (time critical where the system allows it).
#pragma once

#include <cstdint>

#include "platform/sdl/beat_wake.h"
#include "platform/sdl/held_back_thread.h"
#include "platform/sdl/sdl_figures.h"
#include "platform/stream_timing.h"

namespace zelvo {

class SdlStreamTiming final : public StreamTiming {
 public:
  bool OpenWake() override;
  bool OpenThread(const StreamThreadWork& work) override;
  bool StartBeat(uint32_t periodMs) override;
  void StartThread() override;
  WakeResult WaitForWake(uint32_t timeoutMs) override;
  bool JoinThread(uint32_t timeoutMs) override;
  void StopBeat() override;
  void CloseThread() override;
  void CloseWake() override;

  // Where the wake notes its wake-ups (null: nowhere).
  void SetFigures(SdlFigures* figures) { wake_.SetFigures(figures); }
  // What the stream thread was granted when it was let go.
  GrantedPriority ThreadPriority() const { return thread_.Granted(); }

 private:
  BeatWake wake_;
  HeldBackThread thread_;
  bool wakeOpen_ = false;
};

}  // namespace zelvo
