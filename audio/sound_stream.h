// The sound stream: one looping 70560-byte buffer of two halves (one StreamBlock each, 400 ms in all),
// a stream thread woken every 40 ms that reads the play cursor and, once the cursor has entered the half
// filled last, has the other half rendered and written again. Platform-free: the device, the event, the
// timer and the thread come from the platform layer.
#pragma once

#include <cstdint>

#include "audio/paula_voice.h"
#include "platform/sound_device.h"
#include "platform/stream_timing.h"

namespace zelvo {

constexpr uint32_t kHalfBytes = kBlockBytes;                // 35280: one half holds one StreamBlock
constexpr uint32_t kStreamBufferBytes = 2 * kHalfBytes;     // 70560: 17640 frames, 400 ms
constexpr uint32_t kStreamTimerPeriod = 40;                 // ms between wake-ups; also the timer resolution
constexpr uint32_t kWakeTimeout = 500;                      // ms the thread waits before looking at quit again
constexpr uint32_t kStopJoinTimeout = 2000;                 // ms StreamStop waits for the thread to end

// The stream format: PCM, 2 channels, 44100 Hz, 16 bits, 4 bytes per frame.
constexpr WaveFormat kStreamFormat = {kWaveFormatPcm, 2, 44100, 176400, 4, 16, 0};

// The routine that renders one block and writes it into the half named by filledHalf.
using FillRoutine = void (*)(void* context);

// One per program. quitRequested and initialised are read by the stream thread while the main thread
// writes them: they are touched only through LoadFlag and StoreFlag, so the record stays plain bytes that
// StreamInit can clear.
struct SoundStream {
  SoundDevice* device;
  SoundBuffer* primaryBuffer;
  SoundBuffer* streamBuffer;
  uint32_t timerPeriod;          // 40 ms: the wake-up period and the timer resolution asked for
  PlatformThread* threadHandle;  // the stream thread (the handle names it; there is no separate id)
  uint32_t quitRequested;        // set by StreamStop; the stream thread ends when it sees it
  WakeEvent* wakeEvent;          // auto-reset, pulsed by the timer
  uint32_t playCursor;           // play position as last read, bytes
  uint32_t filledHalf;           // 0 or 1: the half the latest fill wrote
  FillRoutine fillCallback;
  void* fillContext;
  void* lockAddress1;            // the two regions of the latest lock
  uint32_t lockSize1;
  void* lockAddress2;
  uint32_t lockSize2;
  uint32_t initialised;          // 1 from a successful StreamInit until StreamStop
  WaveFormat formatCopy;         // the stream format as handed to the primary buffer
  uint32_t timerId;              // the wake-up timer, so that StreamStop can cancel it
  ThreadSystem* threads;         // where the event, thread and timer came from
  uint32_t holdRequested;        // set by StreamHold: the stream thread polls no more until StreamPlayOn
  uint32_t polling;              // 1 while the stream thread polls (and refills); read by StreamHold
};

// Clears the record and sets up device, buffers, event, suspended thread and the 40 ms timer. On any
// failure everything made so far is undone and initialised stays 0: the program then runs silent.
void StreamInit(SoundStream& stream, SoundSystem& sound, ThreadSystem& threads, FillRoutine fill, void* fillContext,
                WindowHandle window);

// If initialised: renders half 0 then half 1, rewinds, resumes the thread, asks for the 40 ms timer
// resolution and starts looping playback.
void StreamStart(SoundStream& stream);

// If initialised: stops playback, gives the resolution back, asks the thread to quit and waits for it
// (2000 ms at most), cancels the timer, closes the handles and releases the device. If the thread has
// not ended by then, the device and the event are left alone so that it never touches them released.
void StreamStop(SoundStream& stream);

// If initialised and started: stops playback at once and keeps the stream thread from polling; when it
// returns no refill runs, and none starts until StreamPlayOn. The halves and the cursor stay as they are.
void StreamHold(SoundStream& stream);

// After StreamHold: with refill, renders half 0 then half 1 anew and rewinds (as StreamStart does);
// then lets the stream thread poll again and plays on from the cursor.
void StreamPlayOn(SoundStream& stream, bool refill);

// Releases the device (its buffers go with it) and clears the references; without a device nothing.
void StreamRelease(SoundStream& stream);

// If initialised: writes one StreamBlock (35280 bytes) into the half named by filledHalf. A lost buffer is
// restored and locked again, until the lock succeeds or a quit is requested; any other lock failure
// drops the block.
void StreamWriteBlock(SoundStream& stream, const uint8_t* block);

// One wake-up's work: reads the play cursor and, when it lies in the half filled last, flips filledHalf
// and calls the fill routine for the other half.
void StreamPoll(SoundStream& stream);

// One wake-up's work (context: the SoundStream): unless a hold is asked for, polls, with polling set
// meanwhile for StreamHold to wait on. The stream thread does it after each pulse; a system without
// threads, which wakes the stream itself every 40 ms, does it in the thread's stead.
void StreamWakeUp(void* context);

// The stream thread (context: the SoundStream): until quitRequested, waits for the wake event (500 ms at
// most) and does a wake-up's work after each pulse. Returns 0.
uint32_t StreamThread(void* context);

}  // namespace zelvo
