// The sound stream: set-up, the prefill and start, the refill rule on the stream thread, the block
// write with its lost-buffer retry, and the stop that makes sure the thread is gone before the device is.
#include "audio/sound_stream.h"

#include "audio/thread_flag.h"

namespace zelvo {

void StreamInit(SoundStream& stream, LoopingSound& sound, StreamTiming& timing, FillRoutine fill, void* fillContext,
                WithoutDevice withoutDevice) {
  stream = SoundStream{};
  stream.fillCallback = fill;
  stream.fillContext = fillContext;
  stream.timing = &timing;
  if (!sound.Open(kStreamBufferBytes)) {
    if (withoutDevice == WithoutDevice::kNoStream) return;   // no device: silent
    // As if the device had been lost and looked for in vain: the music keeps its pace unheard, and a
    // device that turns up later (a sound server started after the program) is picked up.
    stream.deviceClosed = 1;
    stream.silent = 1;
  }
  stream.sound = &sound;

  // Without the wake, the thread or the beat the stream cannot run (with only the 500 ms fallback
  // wake-up a half would be refilled too late): undo and stay silent.
  const bool wake = timing.OpenWake();
  const bool thread = wake && timing.OpenThread(StreamThreadWork{StreamThread, StreamWake, &stream});
  if (thread) stream.timerPeriod = kStreamTimerPeriod;
  // The beat runs from here on, also while the thread is still held back; its beats are lost then.
  const bool beat = thread && timing.StartBeat(kStreamTimerPeriod);
  if (!beat) {
    if (thread) timing.CloseThread();   // never started: it runs nothing
    if (wake) timing.CloseWake();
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
  if (stream.deviceClosed == 0) stream.sound->Rewind();
  stream.timing->StartThread();
  stream.timing->HoldTimerResolution(stream.timerPeriod);
  if (stream.deviceClosed == 0) stream.sound->Play();
}

void StreamStop(SoundStream& stream) {
  if (LoadFlag(stream.initialised) == 0) return;
  if (stream.deviceClosed == 0) stream.sound->Stop();
  stream.timing->ReleaseTimerResolution(stream.timerPeriod);
  StoreFlag(stream.quitRequested, 1);
  // A thread that was never started runs only far enough to see the quit; a running one is unaffected.
  stream.timing->StartThread();
  // The beat keeps waking the thread until it has ended (or the wait gave up).
  const bool ended = stream.timing->JoinThread(kStopJoinTimeout);
  stream.timing->StopBeat();
  stream.timing->CloseThread();
  if (ended) {
    stream.timing->CloseWake();
    StreamRelease(stream);
  }
  // Otherwise the thread may still be inside a refill: the device and the wake stay as they are (the
  // process ends soon after), since closing them under it would have it write into freed memory.
  StoreFlag(stream.initialised, 0);
}

namespace {

// Keeps the stream thread from polling; when it returns no refill runs.
void HoldThread(SoundStream& stream) {
  // With the thread's store of polling: either the thread sees the hold before it polls, or this sees it
  // polling and waits for the poll (one refill at most, well under a millisecond) to end.
  StoreFlagOrdered(stream.holdRequested, 1);
  while (LoadFlagOrdered(stream.polling) != 0) {
  }
}

}  // namespace

void StreamHold(SoundStream& stream) {
  if (LoadFlag(stream.initialised) == 0) return;
  if (stream.deviceClosed == 0) stream.sound->Stop();
  HoldThread(stream);
}

void StreamPlayOn(SoundStream& stream, bool refill) {
  if (LoadFlag(stream.initialised) == 0) return;
  if (refill) {
    // The thread is held: rendering still never runs on two threads at once.
    stream.filledHalf = 0;
    stream.fillCallback(stream.fillContext);
    stream.filledHalf = 1;
    stream.fillCallback(stream.fillContext);
    stream.sound->Rewind();
  }
  StoreFlag(stream.holdRequested, 0);
  stream.sound->Play();
}

void StreamRelease(SoundStream& stream) {
  if (stream.sound == nullptr) return;
  if (stream.deviceClosed == 0) stream.sound->Close();
  stream.sound = nullptr;
}

void StreamWriteBlock(SoundStream& stream, const uint8_t* block) {
  if (LoadFlag(stream.initialised) == 0 || LoadFlag(stream.silent) != 0) return;
  const uint32_t offset = stream.filledHalf * kHalfBytes;
  // The retry is bounded by the quit: a buffer that stays lost must not keep StreamStop waiting.
  while (stream.sound->Write(offset, block, kHalfBytes) == WriteResult::kLost) {
    if (LoadFlag(stream.quitRequested) != 0) return;
    stream.sound->Restore();
  }
  // Any other failure drops the block: the half plays its previous sound once more.
}

void StreamPoll(SoundStream& stream) {
  stream.playCursor = stream.sound->PlayPosition();
  const uint32_t playingHalf = (stream.playCursor / kHalfBytes) & 1;
  if (playingHalf == stream.filledHalf) {
    // The cursor has entered the half written last: the other one has just been played.
    stream.filledHalf = 1 - stream.filledHalf;
    stream.fillCallback(stream.fillContext);
  }
}

void StreamKeepUp(SoundStream& stream, uint32_t nowMs) {
  if (LoadFlag(stream.initialised) == 0 || stream.sound == nullptr) return;
  if (LoadFlag(stream.silent) == 0) {
    if (!stream.sound->Lost()) return;
    StoreFlag(stream.silent, 1);   // from the next beat on the thread renders into nothing
    stream.lookedAtMs = nowMs;
    return;
  }
  if (nowMs - stream.lookedAtMs < kReopenPeriod && !stream.sound->DeviceFound()) return;
  stream.lookedAtMs = nowMs;
  // No render runs from here until the thread is let go again.
  if (stream.deviceClosed == 0) {
    stream.sound->Stop();
    HoldThread(stream);
    stream.sound->Close();
  } else {
    HoldThread(stream);
  }
  stream.deviceClosed = 1;
  if (stream.sound->LookForDevice(kStreamBufferBytes)) {
    stream.deviceClosed = 0;
    StoreFlag(stream.silent, 0);
    StreamPlayOn(stream, true);   // both halves from where the music has reached
  } else {
    StoreFlag(stream.holdRequested, 0);   // on silent
  }
}

void StreamWake(void* context) {
  SoundStream& stream = *static_cast<SoundStream*>(context);
  StoreFlagOrdered(stream.polling, 1);
  if (LoadFlagOrdered(stream.holdRequested) == 0 && LoadFlag(stream.quitRequested) == 0) {
    if (LoadFlag(stream.silent) == 0) {
      StreamPoll(stream);
    } else if (++stream.silentBeats >= kBeatsPerBlock) {
      stream.silentBeats = 0;
      stream.fillCallback(stream.fillContext);   // its write goes nowhere
    }
  }
  StoreFlag(stream.polling, 0);
}

void StreamThread(void* context) {
  SoundStream& stream = *static_cast<SoundStream*>(context);
  for (;;) {
    if (LoadFlag(stream.quitRequested) != 0) return;
    if (stream.timing->WaitForWake(kWakeTimeout) == WakeResult::kTimedOut) continue;
    StreamWake(context);
  }
}

}  // namespace zelvo
