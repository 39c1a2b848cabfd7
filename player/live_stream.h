// A SongPlayer played through the intro's sound stream: its two halves, its 40 ms wake-ups and its
// time-critical thread over the platform's sound device. The stream thread renders ten ticks per half;
// the main thread's mutes and volume reach it through atomics, and what each tick of a half played
// (position, voices, the song's end) comes back through a per-half snapshot read without locks.
// fcplay plays live through it, and so does the web player page, whose backend has no threads and
// does the stream thread's work itself on every beat.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/sound_stream.h"
#include "platform/looping_sound.h"
#include "platform/stream_timing.h"
#include "player/song_player.h"

namespace zelvo {

// What is being heard now: the tick under the play cursor.
struct HeardTick {
  bool known = false;       // false before anything was rendered
  bool ended = false;       // the cursor is past the song's last frame
  uint64_t frame = 0;       // the song's frame under the cursor (SongPosition::frame of the tick, and on)
  uint32_t step = 0;
  uint32_t row = 0;
  uint32_t pass = 0;
  VoiceView voices[4] = {};
};

class LiveStream {
 public:
  LiveStream() = default;
  LiveStream(const LiveStream&) = delete;
  LiveStream& operator=(const LiveStream&) = delete;
  ~LiveStream() { Close(); }

  // Opens the sound device and sets the stream up; false when there is no device. An open stream stays
  // as it is.
  bool Open(LoopingSound& sound, StreamTiming& timing);
  // Plays player from where it stands, after silentTicks ticks of silence: both halves are rendered on
  // this thread first. The first call starts the stream; any later one must come after Hold.
  void Play(SongPlayer& player, uint32_t silentTicks);
  // Stops the device at once and waits until no refill runs: the player may then be changed (a seek, a
  // new module) on this thread before Play, or left as it is before PlayOn.
  void Hold();
  // After Hold: plays on from where the sound stopped.
  void PlayOn();
  // Stops the stream and closes the device; Open and Play may then start it again.
  void Close();
  // True when the open stream's device has gone away: the sound and the Heard position stand still.
  bool Lost() const { return open_ && stream_.sound != nullptr && stream_.sound->Lost(); }
  // After Close: opens the device Open opened last once more; false when there is none (yet).
  bool Reopen() { return sound_ != nullptr && Open(*sound_, *timing_); }

  // Called on the filling thread after each half is rendered, with the song frame the half starts at and
  // the mute mask it was rendered with; it must not allocate, lock or wait (none by default).
  using HalfRendered = void (*)(void* context, uint64_t frame, uint32_t muteMask);
  void OnHalfRendered(HalfRendered routine, void* context) {
    halfRendered_ = routine;
    halfRenderedContext_ = context;
  }

  // Output volume in percent (0..100) of the player's own level, from the next rendered half on.
  void SetVolume(uint32_t percent) { volume_.store(percent, std::memory_order_relaxed); }
  // Voices with their bit set are silent in the mix, from the next rendered half on.
  void SetMuteMask(uint8_t mask) { muteMask_.store(mask, std::memory_order_relaxed); }

  // The tick under the play cursor, as the half that holds it was rendered.
  HeardTick Heard() const;

  // Whether each half keeps every voice's own output of each of its ticks, for scopes (off by default:
  // then nothing is kept, copied or held in memory). Set before Play or while held, on the main thread.
  void KeepVoiceSamples(bool on);
  // Each voice's output over the tick under the play cursor into out[voice][frame]; false (and out
  // untouched) while nothing is known or the samples are not kept.
  bool HeardVoiceSamples(int16_t (*out)[kTickFrames]) const;

 private:
  // One tick of a half as rendered, in atomics so that the main thread can read it while a refill
  // writes the other half; the half's sequence number tells a torn read.
  struct TickRecord {
    std::atomic<uint64_t> frame{0};
    std::atomic<uint32_t> stepRow{0};     // step << 8 | row
    std::atomic<uint32_t> pass{0};
    std::atomic<uint32_t> voices[4] = {};   // note | instrument << 8 | level << 16 | muted << 31
  };
  struct HalfRecord {
    std::atomic<uint32_t> sequence{0};    // odd while being written
    std::atomic<uint32_t> songBytes{0};   // bytes of the half that hold the song; the rest is after its end
    TickRecord ticks[kTicksPerBlock];
  };

  // Every voice's output of every tick of both halves, written with the half's sequence number.
  struct HalfSamples {
    std::atomic<int16_t> sample[2][kTicksPerBlock][kVoiceCount][kTickFrames];
  };

  static void FillRoutine(void* self);
  void Fill();
  void KeepTickSamples(uint32_t half, int tick, size_t frames);

  SoundStream stream_ = {};
  LoopingSound* sound_ = nullptr;
  StreamTiming* timing_ = nullptr;
  bool open_ = false;
  bool started_ = false;
  // Owned by whichever thread fills: the stream thread, or this one while the stream is held.
  SongPlayer* player_ = nullptr;
  uint32_t silentTicks_ = 0;
  bool songEnded_ = false;
  uint32_t appliedMute_ = 0;
  int16_t block_[kHalfBytes / 2] = {};
  HalfRendered halfRendered_ = nullptr;
  void* halfRenderedContext_ = nullptr;
  // Commands from the main thread.
  std::atomic<uint32_t> volume_{100};
  std::atomic<uint32_t> muteMask_{0};
  // Snapshots for the main thread.
  HalfRecord halves_[2];
  std::unique_ptr<HalfSamples> samples_;
  int16_t voiceScratch_[kTickFrames] = {};
};

}  // namespace zelvo
