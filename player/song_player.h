// A song as a listener's player sees it: the offline song with a length (passes, ticks, a fade), a
// position that can be moved exactly (a seek plays silently from the start up to its target), the
// sound options of the output (stereo separation, the Amiga's output filters, gain, muted voices) and
// the module's facts.
// fcplay, the C library and the web player all play through it. With default options its frames are
// the offline song's bytes, unchanged. It never allocates after Load and never prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/module_facts.h"
#include "player/output_filter.h"   // OutputFilter
#include "replayer/module_loader.h"

namespace zelvo {

struct SoundOptions {
  uint32_t stereoPercent = 100;         // 100: hard left/right as Paula pans; 0: mono (left = right)
  OutputFilter filter = OutputFilter::kNone;
  bool led = false;                     // adds the "LED" filter: a 2nd-order low-pass at about 3090 Hz
  double gainDb = 0.0;                  // 0: unchanged bytes; the output is clipped (and counted), never wrapped;
                                        // taken in steps of 0.1 dB from -96 to +24 dB
  uint8_t muteMask = 0;                 // bit v set: voice v is silent in the mix (it still plays on)
};

// How long a song plays before Render reports its end.
struct SongLength {
  uint32_t loops = 1;                   // passes through the sequence; 0: endless
  uint64_t ticks = 0;                   // when not 0, exactly this many ticks and loops is ignored
  uint64_t fadeFrames = 0;              // fade out over the last frames of the length (not when endless)
};

// Where the song is, as the last rendered tick left it.
struct SongPosition {
  uint32_t sequenceStep;                // the sequence entry being played
  uint32_t row;                         // 0..31 in that entry's patterns
  uint64_t frame;                       // frames rendered since the start (a seek moves it)
  uint32_t pass;                        // passes completed
};

// What a voice does, for a level meter and a note display.
struct VoiceView {
  uint8_t note;                         // last note started, 0 when none
  uint8_t instrument;                   // volume macro of that note
  uint16_t level;                       // peak of the voice's output over the last tick, 0..32767
  bool muted;
};

class SongPlayer {
 public:
  SongPlayer();
  ~SongPlayer();
  SongPlayer(const SongPlayer&) = delete;
  SongPlayer& operator=(const SongPlayer&) = delete;

  // Checks and copies the image, measures one pass and positions the song at its start. On a rejected
  // image the player holds no song and every Render returns 0.
  ModuleCheck Load(const uint8_t* image, size_t size);
  bool Loaded() const;

  // Ticks of one pass through the sequence (as fcplay --info reports it); 0 when nothing is loaded.
  uint64_t PassTicks() const;
  // What the loaded module holds, read on Load from the song this player plays (all 0 when nothing is
  // loaded).
  const ModuleFacts& Facts() const;
  uint32_t SequenceLength() const;
  // The first frame of sequence step `step` in pass 0 (a step past the sequence clamps to its last entry).
  uint64_t StepStartFrame(uint32_t step) const;

  // Takes effect from the next rendered frame. Filter memory is kept, so toggling a mute does not click.
  void SetOptions(const SoundOptions& options);
  const SoundOptions& Options() const;
  void SetLength(const SongLength& length);
  // Total frames the length gives, or UINT64_MAX when endless.
  uint64_t TotalFrames() const;

  // Moves to the first frame of sequence step `step` as an uninterrupted render from the start reaches
  // it (in pass 0); a step past the sequence clamps to its last entry. The frames after a seek equal
  // those of the uninterrupted render, filter state included.
  void SeekToStep(uint32_t step);
  // Moves to frame `frame` of the uninterrupted render; past the length it ends the song.
  void SeekToFrame(uint64_t frame);
  // As SeekToFrame, but always rendered from the start: after SetOptions changed the stereo or the
  // filters, the frames after it are those of an uninterrupted render with the new options.
  void ReplayTo(uint64_t frame);

  // Writes up to `frames` stereo frames (left, right, signed 16-bit, native order) and returns how many;
  // fewer only at the end of the length.
  size_t Render(int16_t* out, size_t frames);

  SongPosition Position() const;
  VoiceView Voice(int voice) const;
  // Samples clipped by the gain since Load.
  uint64_t ClippedSamples() const;
  // Whether Render measures the voices' levels for Voice() (on by default); a render that shows no
  // meters turns them off and runs a little faster. The frames are the same either way.
  void SetMeters(bool on);
  // Whether Render keeps each voice's own output (VoiceSamples in the mixer) for the frames it hands out,
  // for scopes; off by default, and then nothing is kept or copied. The frames are the same either way.
  void SetVoiceSamples(bool on);
  // Voice v's own output over the last `frames` frames handed out (at most one tick's), oldest first,
  // into out; frames not kept (before a seek, or while off) are 0.
  void LastVoiceSamples(int voice, int16_t* out, size_t frames) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zelvo
