// The test fake of the stream's wake, thread and beat.
#include "platform/fake/fake_stream_timing.h"

#include <chrono>
#include <string>

namespace zelvo {

namespace {
std::chrono::milliseconds Ms(uint32_t milliseconds) { return std::chrono::milliseconds(milliseconds); }
}  // namespace

FakeStreamTiming::FakeStreamTiming(FakeLog& log) : log_(log) {}

// The beat thread is stopped first. The join then waits for work_.run to return however long it
// takes, whatever JoinThread answered before.
FakeStreamTiming::~FakeStreamTiming() {
  StopBeatThread();
  // A thread given back while it still ran has been going on by itself: it ends here at the latest.
  if (thread_.joinable()) thread_.join();
}

bool FakeStreamTiming::OpenWake() {
  log_.Add("timing.OpenWake");
  // A scripted failure leaves the wake not open, so a later WaitForWake counts as misuse.
  if (failWake) return false;
  std::lock_guard lock(mutex_);
  wakeOpen_ = true;
  return true;
}

bool FakeStreamTiming::OpenThread(const StreamThreadWork& work) {
  log_.Add("timing.OpenThread");
  if (failThread) return false;
  std::lock_guard lock(mutex_);
  // The work is only stored; nothing runs until StartThread.
  work_ = work;
  threadMade_ = true;
  return true;
}

bool FakeStreamTiming::StartBeat(uint32_t periodMs) {
  log_.Add("timing.StartBeat " + std::to_string(periodMs));
  if (failBeat) return false;
  // Done before the lock is taken: StopBeatThread joins the beat thread, which needs mutex_ to
  // leave its wait.
  StopBeatThread();   // one beat at a time
  std::lock_guard lock(mutex_);
  beating_ = true;
  period_ = periodMs;
  // The recorded period is only observed. The self-running beat uses runEvery_, and with 0 beats
  // come from Beat alone.
  if (runEvery_ != 0) {
    stopBeat_ = false;
    // The thread holds mutex_ except inside wait_for; each time-out without a stop gives one beat
    // under the lock.
    beatThread_ = std::thread([this] {
      std::unique_lock beatLock(mutex_);
      while (!changed_.wait_for(beatLock, Ms(runEvery_), [this] { return stopBeat_; })) BeatLocked();
    });
  }
  return true;
}

void FakeStreamTiming::StartThread() {
  log_.Add("timing.StartThread");
  std::lock_guard lock(mutex_);
  // Starts at most once, only after a successful OpenThread and before CloseThread; other calls
  // are only logged.
  if (!threadMade_ || started_ || threadClosed_) return;
  started_ = true;
  thread_ = std::thread([this] {
    // The work runs without the lock, then ended_ is set and announced to JoinThread and
    // WaitUntilEnded.
    work_.run(work_.context);
    std::lock_guard done(mutex_);
    ended_ = true;
    changed_.notify_all();
  });
}

void FakeStreamTiming::HoldTimerResolution(uint32_t periodMs) {
  log_.Add("timing.HoldTimerResolution " + std::to_string(periodMs));
  std::lock_guard lock(mutex_);
  ++holds_;
  resolution_ = periodMs;
}

void FakeStreamTiming::ReleaseTimerResolution(uint32_t periodMs) {
  log_.Add("timing.ReleaseTimerResolution " + std::to_string(periodMs));
  std::lock_guard lock(mutex_);
  // Only a hold records a period; the release's period is only logged.
  ++releases_;
}

WakeResult FakeStreamTiming::WaitForWake(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  // Misuse is counted, but the wait still goes on.
  if (!wakeOpen_ || wakeClosed_) ++misuse_;
  // Counted before the scripted time-outs, so those waits show in Waits and WaitForWaits too. The
  // notify wakes a test blocked there.
  ++waits_;
  if (timeOuts_ > 0) {
    --timeOuts_;
    changed_.notify_all();
    return WakeResult::kTimedOut;
  }
  // Announcing the waiter lets WaitForWaiter and BeatWhenWaiting see it. The predicate is checked
  // once more at the deadline, so a ticket handed over just then still counts as woken.
  ++waiters_;
  changed_.notify_all();
  const bool woken = changed_.wait_for(lock, Ms(timeoutMs), [this] { return tickets_ > 0; });
  --waiters_;
  if (!woken) return WakeResult::kTimedOut;
  --tickets_;
  return WakeResult::kWoken;
}

bool FakeStreamTiming::JoinThread(uint32_t timeoutMs) {
  log_.Add("timing.JoinThread " + std::to_string(timeoutMs));
  std::unique_lock lock(mutex_);
  if (!started_) return true;   // never started: it runs nothing
  // A forced time-out answers at once and leaves the thread running; the destructor joins it
  // later.
  if (forceJoinTimeout_) return false;
  return changed_.wait_for(lock, Ms(timeoutMs), [this] { return ended_; });
}

void FakeStreamTiming::StopBeat() {
  log_.Add("timing.StopBeat");
  StopBeatThread();
  std::lock_guard lock(mutex_);
  // Once cleared, Beat does nothing and the skipped beat is not counted as lost.
  beating_ = false;
}

void FakeStreamTiming::CloseThread() {
  log_.Add("timing.CloseThread");
  std::lock_guard lock(mutex_);
  // Only stops a later StartThread; a thread already running is not joined here.
  threadClosed_ = true;
}

void FakeStreamTiming::CloseWake() {
  log_.Add("timing.CloseWake");
  std::lock_guard lock(mutex_);
  if (started_ && !ended_) ++misuse_;   // the thread may still wait for it
  wakeClosed_ = true;
}

void FakeStreamTiming::RunBeatEvery(uint32_t milliseconds) {
  std::lock_guard lock(mutex_);
  // A beat thread already running reads the new interval at its next wait; otherwise it takes
  // effect when StartBeat makes one.
  runEvery_ = milliseconds;
}

void FakeStreamTiming::TimeOutNextWaits(int count) {
  std::lock_guard lock(mutex_);
  // Replaces any count not yet used up rather than adding to it.
  timeOuts_ = count;
}

void FakeStreamTiming::ForceJoinTimeout(bool timeout) {
  std::lock_guard lock(mutex_);
  forceJoinTimeout_ = timeout;
}

void FakeStreamTiming::BeatLocked() {
  // Callers hold mutex_.
  if (!beating_) return;
  // A beat releases one waiting thread, or is lost: it is never kept for a later wait.
  if (waiters_ > tickets_) {
    ++tickets_;
    changed_.notify_all();
  } else {
    ++lostBeats_;
  }
}

void FakeStreamTiming::Beat() {
  std::lock_guard lock(mutex_);
  BeatLocked();
}

void FakeStreamTiming::StopBeatThread() {
  {
    // The lock is dropped before the join, since the beat thread needs mutex_ to see stopBeat_ and
    // leave. stopBeat_ stays set until a StartBeat makes a new beat thread.
    std::lock_guard lock(mutex_);
    stopBeat_ = true;
    changed_.notify_all();
  }
  if (beatThread_.joinable()) beatThread_.join();
}

bool FakeStreamTiming::WaitForWaiter(uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  // Same test as BeatLocked, so true means a beat now would be handed over, not lost.
  return changed_.wait_for(lock, Ms(milliseconds), [this] { return waiters_ > tickets_; });
}

bool FakeStreamTiming::BeatWhenWaiting(uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  // The check and the beat share one hold of mutex_, so the waiter cannot leave in between.
  if (!changed_.wait_for(lock, Ms(milliseconds), [this] { return waiters_ > tickets_; })) return false;
  BeatLocked();
  return true;
}

bool FakeStreamTiming::WaitForWaits(int count, uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, Ms(milliseconds), [this, count] { return waits_ >= count; });
}

bool FakeStreamTiming::WaitUntilEnded(uint32_t milliseconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, Ms(milliseconds), [this] { return ended_; });
}

int FakeStreamTiming::Waits() const {
  // Each getter takes mutex_ because the stream thread changes these fields at the same time.
  std::lock_guard lock(mutex_);
  return waits_;
}

int FakeStreamTiming::LostBeats() const {
  std::lock_guard lock(mutex_);
  return lostBeats_;
}

bool FakeStreamTiming::WakeOpen() const {
  std::lock_guard lock(mutex_);
  // True only between a successful OpenWake and CloseWake.
  return wakeOpen_ && !wakeClosed_;
}

bool FakeStreamTiming::WakeClosed() const {
  std::lock_guard lock(mutex_);
  return wakeClosed_;
}

bool FakeStreamTiming::ThreadMade() const {
  std::lock_guard lock(mutex_);
  return threadMade_;
}

bool FakeStreamTiming::ThreadStarted() const {
  std::lock_guard lock(mutex_);
  return started_;
}

bool FakeStreamTiming::ThreadEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool FakeStreamTiming::ThreadClosed() const {
  std::lock_guard lock(mutex_);
  return threadClosed_;
}

bool FakeStreamTiming::Beating() const {
  std::lock_guard lock(mutex_);
  return beating_;
}

uint32_t FakeStreamTiming::BeatPeriod() const {
  std::lock_guard lock(mutex_);
  return period_;
}

int FakeStreamTiming::ResolutionHolds() const {
  std::lock_guard lock(mutex_);
  return holds_;
}

int FakeStreamTiming::ResolutionReleases() const {
  std::lock_guard lock(mutex_);
  return releases_;
}

uint32_t FakeStreamTiming::ResolutionPeriod() const {
  std::lock_guard lock(mutex_);
  return resolution_;
}

int FakeStreamTiming::Misuse() const {
  std::lock_guard lock(mutex_);
  return misuse_;
}

}  // namespace zelvo
