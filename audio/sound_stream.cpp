// The sound stream: set-up, the prefill and start, the refill rule on the stream thread, the block
// write with its lost-buffer retry, and the stop that makes sure the thread is gone before the device is.
#include "audio/sound_stream.h"

#include <algorithm>
#include <cstring>

#include "audio/thread_flag.h"

namespace zelvo {

namespace {

constexpr SoundBufferDesc kPrimaryDesc = {kSoundBufferDescBytes, kDsbcapsPrimaryBuffer, 0, 0, nullptr};

// Undoes the steps of StreamInit that come after the device: timer, thread (never resumed), event.
void UndoTiming(SoundStream& stream) {
  if (stream.timerId != 0) stream.threads->timeKillEvent(stream.timerId);
  stream.timerId = 0;
  if (stream.threadHandle != nullptr) stream.threadHandle->CloseHandle();
  stream.threadHandle = nullptr;
  if (stream.wakeEvent != nullptr) stream.wakeEvent->CloseHandle();
  stream.wakeEvent = nullptr;
}

}  // namespace

void StreamInit(SoundStream& stream, SoundSystem& sound, ThreadSystem& threads, FillRoutine fill, void* fillContext,
                WindowHandle window) {
  stream = SoundStream{};
  stream.fillCallback = fill;
  stream.fillContext = fillContext;
  stream.threads = &threads;

  const SoundBufferDesc streamDesc = {kSoundBufferDescBytes, kDsbcapsGetCurrentPosition2 | kDsbcapsGlobalFocus,
                                      kStreamBufferBytes, 0, &kStreamFormat};
  if (sound.DirectSoundCreate(&stream.device) != kOk ||
      stream.device->SetCooperativeLevel(window, kDssclExclusive) != kOk ||
      stream.device->CreateSoundBuffer(kPrimaryDesc, &stream.primaryBuffer) != kOk ||
      stream.device->CreateSoundBuffer(streamDesc, &stream.streamBuffer) != kOk) {
    StreamRelease(stream);
    return;
  }

  stream.formatCopy = kStreamFormat;
  static_cast<void>(stream.primaryBuffer->SetFormat(stream.formatCopy));   // a refused format is not fatal

  // Without the event, the thread or the timer the stream cannot run (with only the 500 ms fallback
  // wake-up a half would be refilled too late): undo and stay silent.
  stream.wakeEvent = threads.CreateEventA();
  if (stream.wakeEvent != nullptr) stream.threadHandle = threads.CreateThread(StreamThread, &stream);
  if (stream.threadHandle != nullptr) {
    static_cast<void>(stream.threadHandle->SetThreadPriority(kThreadPriorityTimeCritical));
    stream.timerPeriod = kStreamTimerPeriod;
    // The timer runs from here on, also while the thread is still suspended; its pulses are lost then.
    stream.timerId = threads.timeSetEvent(kStreamTimerPeriod, kStreamTimerPeriod, *stream.wakeEvent);
  }
  if (stream.timerId == 0) {
    UndoTiming(stream);
    StreamRelease(stream);
    return;
  }
  StoreFlag(stream.initialised, 1);
}

void StreamStart(SoundStream& stream) {
  if (LoadFlag(stream.initialised) == 0) return;
  // Both halves are written before the thread runs, so rendering never runs on two threads at once.
  stream.filledHalf = 0;
  stream.fillCallback(stream.fillContext);
  stream.filledHalf = 1;
  stream.fillCallback(stream.fillContext);
  static_cast<void>(stream.streamBuffer->SetCurrentPosition(0));
  stream.threadHandle->ResumeThread();
  stream.threads->timeBeginPeriod(stream.timerPeriod);
  static_cast<void>(stream.streamBuffer->Play(0, 0, kDsbplayLooping));
}

void StreamStop(SoundStream& stream) {
  if (LoadFlag(stream.initialised) == 0) return;
  static_cast<void>(stream.streamBuffer->Stop());
  stream.threads->timeEndPeriod(stream.timerPeriod);
  StoreFlag(stream.quitRequested, 1);
  // A thread that was never started runs only far enough to see the quit; a running one is unaffected.
  stream.threadHandle->ResumeThread();
  // The timer keeps waking the thread until it has ended (or the wait gave up).
  const bool ended = stream.threadHandle->WaitForSingleObject(kStopJoinTimeout) == kWaitObject0;
  stream.threads->timeKillEvent(stream.timerId);
  stream.timerId = 0;
  stream.threadHandle->CloseHandle();
  stream.threadHandle = nullptr;
  if (ended) {
    stream.wakeEvent->CloseHandle();
    stream.wakeEvent = nullptr;
    StreamRelease(stream);
  }
  // Otherwise the thread may still be inside a refill: the device and the event stay as they are (the
  // process ends soon after), since releasing them under it would have it write into freed memory.
  StoreFlag(stream.initialised, 0);
}

void StreamHold(SoundStream& stream) {
  if (LoadFlag(stream.initialised) == 0) return;
  static_cast<void>(stream.streamBuffer->Stop());
  // With the thread's store of polling: either the thread sees the hold before it polls, or this sees it
  // polling and waits for the poll (one refill at most, well under a millisecond) to end.
  StoreFlagOrdered(stream.holdRequested, 1);
  while (LoadFlagOrdered(stream.polling) != 0) {
  }
}

void StreamPlayOn(SoundStream& stream, bool refill) {
  if (LoadFlag(stream.initialised) == 0) return;
  if (refill) {
    // The thread is held: rendering still never runs on two threads at once.
    stream.filledHalf = 0;
    stream.fillCallback(stream.fillContext);
    stream.filledHalf = 1;
    stream.fillCallback(stream.fillContext);
    static_cast<void>(stream.streamBuffer->SetCurrentPosition(0));
  }
  StoreFlag(stream.holdRequested, 0);
  static_cast<void>(stream.streamBuffer->Play(0, 0, kDsbplayLooping));
}

void StreamRelease(SoundStream& stream) {
  if (stream.device == nullptr) return;
  // The device takes its buffers with it.
  stream.device->Release();
  stream.device = nullptr;
  stream.primaryBuffer = nullptr;
  stream.streamBuffer = nullptr;
}

void StreamWriteBlock(SoundStream& stream, const uint8_t* block) {
  if (LoadFlag(stream.initialised) == 0) return;
  const uint32_t offset = stream.filledHalf * kHalfBytes;
  PlatformResult result;
  for (;;) {
    result = stream.streamBuffer->Lock(offset, kHalfBytes, &stream.lockAddress1, &stream.lockSize1,
                                       &stream.lockAddress2, &stream.lockSize2, 0);
    if (result != kBufferLost) break;
    // The retry is bounded by the quit: a buffer that stays lost must not keep StreamStop waiting.
    if (LoadFlag(stream.quitRequested) != 0) return;
    static_cast<void>(stream.streamBuffer->Restore());
  }
  if (result != kOk) return;   // the half plays its previous sound once more
  // A half never wraps past the end of the buffer, so the first region is the whole half; the copy
  // still stays within the regions the lock gave.
  const uint32_t first = std::min(stream.lockSize1, kHalfBytes);
  const uint32_t second = std::min(stream.lockSize2, kHalfBytes - first);
  if (stream.lockAddress1 != nullptr) std::memcpy(stream.lockAddress1, block, first);
  if (second != 0 && stream.lockAddress2 != nullptr) std::memcpy(stream.lockAddress2, block + first, second);
  static_cast<void>(
      stream.streamBuffer->Unlock(stream.lockAddress1, stream.lockSize1, stream.lockAddress2, stream.lockSize2));
}

void StreamPoll(SoundStream& stream) {
  static_cast<void>(stream.streamBuffer->GetCurrentPosition(&stream.playCursor));
  const uint32_t playingHalf = (stream.playCursor / kHalfBytes) & 1;
  if (playingHalf == stream.filledHalf) {
    // The cursor has entered the half written last: the other one has just been played.
    stream.filledHalf = 1 - stream.filledHalf;
    stream.fillCallback(stream.fillContext);
  }
}

void StreamWakeUp(void* context) {
  SoundStream& stream = *static_cast<SoundStream*>(context);
  StoreFlagOrdered(stream.polling, 1);
  if (LoadFlagOrdered(stream.holdRequested) == 0) StreamPoll(stream);
  StoreFlag(stream.polling, 0);
}

uint32_t StreamThread(void* context) {
  SoundStream& stream = *static_cast<SoundStream*>(context);
  for (;;) {
    if (LoadFlag(stream.quitRequested) != 0) return 0;
    if (stream.wakeEvent->WaitForSingleObject(kWakeTimeout) == kWaitTimeout) continue;
    StreamWakeUp(&stream);
  }
}

}  // namespace zelvo
