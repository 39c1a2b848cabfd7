// The sound device as the stream uses it: one looping buffer in the stream format (PCM, 44100 Hz, 16-bit
// signed, two channels, left first) that plays round and round from its start, with an exact play
// position, written region by region while it plays. A buffer whose memory the system took away is
// reported lost and can be restored. A device that goes away while open (unplugged, its sound server
// gone or no longer serving it) is reported Lost: its play position stands still from then on, and it
// is closed and opened anew to play again. Open, Rewind, Play, Stop and Close come from the main thread;
// PlayPosition, Write and Restore from the stream thread while it runs, or from the main thread while
// it does not.
#pragma once

#include <cstdint>

namespace zelvo {

// The stream format.
constexpr uint32_t kStreamRate = 44100;        // frames per second
constexpr uint32_t kStreamChannels = 2;        // left first
constexpr uint32_t kStreamFrameBytes = 4;      // two 16-bit samples

enum class WriteResult : uint8_t {
  kDone,     // the bytes are in the buffer
  kLost,     // the buffer's memory was lost: nothing written; restore it, then write again
  kFailed,   // any other failure: nothing written
};

class LoopingSound {
 public:
  virtual ~LoopingSound() = default;
  // Opens the default sound device, tied to the window in front now, with a buffer of bytes (a whole
  // number of frames) in the stream format, silent and stopped at position 0. False when there is no
  // device or it refuses: nothing stays open and the program runs silent.
  virtual bool Open(uint32_t bytes) = 0;
  // Moves the play position to the buffer's start.
  virtual void Rewind() = 0;
  // Plays from the play position, round and round, until Stop.
  virtual void Play() = 0;
  // Stops playing; the play position stays where it is.
  virtual void Stop() = 0;
  // The byte offset (0 .. bytes - 1) of the sound being heard now.
  virtual uint32_t PlayPosition() = 0;
  // Writes count bytes from data at byte offset (offset + count within the buffer).
  virtual WriteResult Write(uint32_t offset, const uint8_t* data, uint32_t count) = 0;
  // Gives a lost buffer its memory back (contents undefined until written again). Nothing for a backend
  // whose buffer lives in the program's own memory, which is never lost.
  virtual void Restore() {}
  // Closes the device and its buffer. Nothing when not open. Bounded in time also when the device or its
  // server no longer answers (what is left over is then left to the end of the process).
  virtual void Close() = 0;
  // Main thread: true when the open device has gone away (removed, or not served for a few seconds
  // while playing); the play position no longer moves. Stays true until Close. A backend whose device cannot
  // go away never says so.
  virtual bool Lost() { return false; }
  // True when a device that is not there now (none at the open) may turn up later and be found by opening
  // again: the intro then looks for one once a second. A backend whose devices are fixed for the life of
  // the program says false, and a program that starts without a device stays silent.
  virtual bool DeviceMayTurnUp() const { return false; }
  // Main thread, once a second while there is no device: Open's work, for a backend whose opening is
  // quick enough to do between two frames. One whose opening may take long starts it here and finishes
  // it at a later look, never waiting; true when the device is open, as after Open.
  virtual bool LookForDevice(uint32_t bytes) { return Open(bytes); }
  // Main thread: true when such a look's open has ended with a device, which the next look takes at once.
  virtual bool DeviceFound() { return false; }
};

}  // namespace zelvo
