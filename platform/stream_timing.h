// What the sound stream needs besides the device: a wake that beats at a fixed period (a beat that
// finds nobody waiting is lost, not kept), a timed wait for it, one thread of the highest priority the
// system grants that starts held back, a timed wait for that thread to end, and a finer system timer
// for the time of playback. One stream uses it at a time.
#pragma once

#include <cstdint>

namespace zelvo {

// What the stream thread does: run is its whole life (until the stream asks it to quit); onWake is one
// wake-up's work, for a backend without threads that calls it on every beat instead of running run.
struct StreamThreadWork {
  void (*run)(void* context);
  void (*onWake)(void* context);
  void* context;
};

enum class WakeResult : uint8_t {
  kWoken,      // a beat came
  kTimedOut,   // the time ran out first
};

class StreamTiming {
 public:
  virtual ~StreamTiming() = default;
  // Makes the wake, not beating yet. False on failure.
  virtual bool OpenWake() = 0;
  // Makes the stream thread for work, held back, at the highest priority the system grants (time
  // critical where there is such a thing). False on failure.
  virtual bool OpenThread(const StreamThreadWork& work) = 0;
  // Starts the beat: the wake beats every periodMs, the first beat periodMs from now. False on failure.
  virtual bool StartBeat(uint32_t periodMs) = 0;
  // Lets the held-back thread run; on a running thread nothing. What was written before is visible to it.
  virtual void StartThread() = 0;
  // Asks the system for a timer resolution of periodMs for the time of playback / gives it back. Nothing
  // where the timers have no resolution to ask for (Linux's wake well within a millisecond; a browser's).
  virtual void HoldTimerResolution(uint32_t /*periodMs*/) {}
  virtual void ReleaseTimerResolution(uint32_t /*periodMs*/) {}
  // On the stream thread: waits for the next beat, at most timeoutMs.
  virtual WakeResult WaitForWake(uint32_t timeoutMs) = 0;
  // Waits at most timeoutMs for the stream thread to end: true when it has (everything it wrote is then
  // visible), false when it still runs. A thread never started ends at once without running its work.
  virtual bool JoinThread(uint32_t timeoutMs) = 0;
  // Stops the beat: when it returns, no beat comes any more.
  virtual void StopBeat() = 0;
  // Gives back the thread (one that still runs goes on, detached) and the wake (only when no thread
  // can still wait for it). Nothing of what was never made.
  virtual void CloseThread() = 0;
  virtual void CloseWake() = 0;
};

}  // namespace zelvo
