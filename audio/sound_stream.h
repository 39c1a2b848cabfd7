// The sound stream: one looping 70560-byte buffer of two halves (one StreamBlock each, 400 ms in all),
// a stream thread woken every 40 ms that reads the play cursor and, once the cursor has entered the half
// filled last, has the other half rendered and written again. Platform-free: the looping buffer, the
// wake, the thread and the timer resolution come from the platform seam.
#pragma once

#include <cstdint>

#include "audio/paula_voice.h"
#include "platform/looping_sound.h"
#include "platform/stream_timing.h"

namespace zelvo {

constexpr uint32_t kHalfBytes = kBlockBytes;                // 35280: one half holds one StreamBlock
constexpr uint32_t kStreamBufferBytes = 2 * kHalfBytes;     // 70560: 17640 frames, 400 ms
constexpr uint32_t kStreamTimerPeriod = 40;                 // ms between wake-ups; also the timer resolution
constexpr uint32_t kWakeTimeout = 500;                      // ms the thread waits before looking at quit again
constexpr uint32_t kStopJoinTimeout = 2000;                 // ms StreamStop waits for the thread to end
constexpr uint32_t kReopenPeriod = 1000;                    // ms between looks for a lost device
constexpr uint32_t kBeatsPerBlock = 5;   // 200 ms of sound in one block / 40 ms per beat

// The routine that renders one block and writes it into the half named by filledHalf.
using FillRoutine = void (*)(void* context);

// One per program. quitRequested, initialised, holdRequested and polling cross the threads: they are
// touched only through LoadFlag and StoreFlag, so the record stays plain bytes that StreamInit can clear.
struct SoundStream {
  LoopingSound* sound;           // the open device and its looping buffer; none while there is none
  StreamTiming* timing;          // the wake, the stream thread and the timer resolution
  uint32_t timerPeriod;          // 40 ms: the wake's period and the timer resolution asked for
  uint32_t quitRequested;        // set by StreamStop; the stream thread ends when it sees it
  uint32_t playCursor;           // play position as last read, bytes
  uint32_t filledHalf;           // 0 or 1: the half the latest fill wrote
  FillRoutine fillCallback;
  void* fillContext;
  uint32_t initialised;          // 1 from a successful StreamInit until StreamStop
  uint32_t holdRequested;        // set by StreamHold: the stream thread polls no more until StreamPlayOn
  uint32_t polling;              // 1 while the stream thread polls (and refills); read by StreamHold
  uint32_t silent;               // 1 while no device plays (lost, or none at the start): blocks are rendered
                                 // into nothing on the beat
  uint32_t silentBeats;          // stream thread: beats since the last block rendered into nothing
  uint32_t lookedAtMs;           // main thread: when a device was last looked for
  uint32_t deviceClosed;         // main thread: 1 while no device is open (a start or a look that found none)
};

// What StreamInit does when no sound device opens.
enum class WithoutDevice : uint8_t {
  kNoStream,    // nothing is set up: the stream does nothing (for a player that will not play unheard)
  kLookLater,   // the stream runs silent as after a loss, and StreamKeepUp looks for a device once a second
};

// Clears the record and sets up the looping buffer, the wake, the held-back thread and the 40 ms beat.
// Without a device, as withoutDevice says. On any other failure everything made so far is undone and
// initialised stays 0: the program then runs silent.
void StreamInit(SoundStream& stream, LoopingSound& sound, StreamTiming& timing, FillRoutine fill, void* fillContext,
                WithoutDevice withoutDevice = WithoutDevice::kNoStream);

// If initialised: renders half 0 then half 1, rewinds, resumes the thread, asks for the 40 ms timer
// resolution and starts looping playback (without a device: the halves go nowhere and nothing plays).
void StreamStart(SoundStream& stream);

// If initialised: stops playback, gives the resolution back, asks the thread to quit and waits for it
// (2000 ms at most), stops the beat, gives the thread back and closes the device. If the thread has not
// ended by then, the device and the wake are left alone so that it never touches them closed.
void StreamStop(SoundStream& stream);

// If initialised and started: stops playback at once and keeps the stream thread from polling; when it
// returns no refill runs, and none starts until StreamPlayOn. The halves and the cursor stay as they are.
void StreamHold(SoundStream& stream);

// After StreamHold: with refill, renders half 0 then half 1 anew and rewinds (as StreamStart does);
// then lets the stream thread poll again and plays on from the cursor.
void StreamPlayOn(SoundStream& stream, bool refill);

// Closes the device with its buffer (unless none is open) and clears the reference; without one nothing.
void StreamRelease(SoundStream& stream);

// If initialised: writes one StreamBlock (35280 bytes) into the half named by filledHalf. A lost buffer is
// restored and written again, until the write succeeds or a quit is requested; any other failure drops
// the block (the half plays its previous sound once more).
void StreamWriteBlock(SoundStream& stream, const uint8_t* block);

// Main thread, now and then (nowMs: a millisecond clock): when the device has gone away, the stream plays
// on silent (a block rendered into nothing every fifth beat, so that the music keeps its pace); once a
// second the device is closed and the default one looked for anew (a backend may finish the look later,
// without waiting: its device is then taken on the first call after it was found), and when it opens
// both halves are rendered from where the music has reached and played from there. A stream that started without a device
// (WithoutDevice::kLookLater) is silent from the start and looked for in the same way.
void StreamKeepUp(SoundStream& stream, uint32_t nowMs);

// One wake-up's work: reads the play cursor and, when it lies in the half filled last, flips filledHalf
// and calls the fill routine for the other half.
void StreamPoll(SoundStream& stream);

// One wake-up's work (context: the SoundStream): unless a quit or a hold is asked for, polls; while
// silent, renders a block into nothing every kBeatsPerBlock beats instead. The stream
// thread runs it after every beat; a backend without threads calls it on every beat itself.
void StreamWake(void* context);

// The stream thread (context: the SoundStream): until quitRequested, waits for the wake (500 ms at most)
// and does one wake-up's work after each beat.
void StreamThread(void* context);

}  // namespace zelvo
