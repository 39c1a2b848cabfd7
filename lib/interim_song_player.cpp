// Interim SongPlayer over OfflineSong for default sound options only, until the full player lands on
// this branch (then this file goes). Seeks render silently from the start.
#include <cstring>
#include <vector>

#include "replayer/offline_song.h"
#include "replayer/song_player.h"

namespace zelvo {

struct SongPlayer::State {
  OfflineSong song;
  std::vector<uint8_t> image;
  bool loaded = false;
  uint64_t passTicks = 0;
  SoundOptions options;
  SongLength length;
  uint64_t frame = 0;
  uint8_t tick[kTickBytes];
  uint32_t tickUsed = kTickFrames;   // frames of `tick` already handed out
};

SongPlayer::SongPlayer() : state_(std::make_unique<State>()) {}
SongPlayer::~SongPlayer() = default;

// Any earlier song stops counting as loaded before the check, so a failed load leaves the handle
// empty. After the pass is measured, the image is loaded and started again so that playback begins
// from freshly loaded state whatever MeasurePass did to the song.
ModuleCheck SongPlayer::Load(const uint8_t* image, size_t size) {
  State& s = *state_;
  s.loaded = false;
  const ModuleCheck check = LoadOfflineSong(s.song, image, size);
  if (!check.ok) return check;
  s.image.assign(image, image + size);
  s.passTicks = MeasurePass(s.song);
  LoadOfflineSong(s.song, image, size);
  StartOfflineSong(s.song);
  s.loaded = true;
  s.frame = 0;
  s.tickUsed = kTickFrames;
  return check;
}

bool SongPlayer::Loaded() const { return state_->loaded; }
uint64_t SongPlayer::PassTicks() const { return state_->loaded ? state_->passTicks : 0; }
uint32_t SongPlayer::SequenceLength() const { return state_->loaded ? state_->song.replayer.sequenceCount : 0; }
void SongPlayer::SetOptions(const SoundOptions& options) { state_->options = options; }
const SoundOptions& SongPlayer::Options() const { return state_->options; }
void SongPlayer::SetLength(const SongLength& length) { state_->length = length; }

// An explicit tick length wins over the loop count, and loops 0 means endless. A pass of 0 ticks
// counts as 1 so a finite loop count never yields 0 frames. Example: passTicks 1000 and loops 2
// give 2000 x kTickFrames frames.
uint64_t SongPlayer::TotalFrames() const {
  const State& s = *state_;
  if (s.length.ticks != 0) return s.length.ticks * kTickFrames;
  if (s.length.loops == 0) return UINT64_MAX;
  const uint64_t pass = s.passTicks == 0 ? 1 : s.passTicks;
  return pass * s.length.loops * kTickFrames;
}

// There is no direct seek: the song is reloaded and rendered silently from the start up to the
// target, which is clamped to the total. Whole ticks are stepped over first. A remainder renders
// one more tick and marks that many frames as used, so Render continues mid-tick. With 882-frame
// ticks, target 1000 passes one tick, then sets tickUsed to 118.
void SongPlayer::SeekToFrame(uint64_t frame) {
  State& s = *state_;
  if (!s.loaded) return;
  LoadOfflineSong(s.song, s.image.data(), s.image.size());
  StartOfflineSong(s.song);
  s.frame = 0;
  s.tickUsed = kTickFrames;
  const uint64_t target = frame < TotalFrames() ? frame : TotalFrames();
  while (s.frame + kTickFrames <= target) {
    RenderOfflineTick(s.song, s.tick);
    s.frame += kTickFrames;
  }
  if (s.frame < target) {
    RenderOfflineTick(s.song, s.tick);
    s.tickUsed = static_cast<uint32_t>(target - s.frame);
    s.frame = target;
  }
}

void SongPlayer::SeekToStep(uint32_t step) {
  State& s = *state_;
  if (!s.loaded) return;
  const uint32_t last = s.song.replayer.sequenceCount - 1;
  if (step > last) step = last;
  auto scratch = std::make_unique<OfflineSong>();
  LoadOfflineSong(*scratch, s.image.data(), s.image.size());
  StartOfflineSong(*scratch);
  uint8_t tick[kTickBytes];
  uint64_t ticks = 0;
  for (; ticks < s.passTicks; ++ticks) {
    RenderOfflineTick(*scratch, tick);
    if (scratch->replayer.sequencePosition == step) break;
  }
  SeekToFrame(ticks * kTickFrames);
}

// Frames are copied out of the current tick, and a new tick is rendered only when the last one is
// used up. Each copy is bounded by what is left of the tick, of the request and of the song. A
// tick frame is 4 bytes, two int16 in out.
size_t SongPlayer::Render(int16_t* out, size_t frames) {
  State& s = *state_;
  if (!s.loaded) return 0;
  const uint64_t total = TotalFrames();
  size_t done = 0;
  while (done < frames && s.frame < total) {
    if (s.tickUsed == kTickFrames) {
      RenderOfflineTick(s.song, s.tick);
      s.tickUsed = 0;
    }
    uint64_t n = kTickFrames - s.tickUsed;
    if (n > frames - done) n = frames - done;
    if (n > total - s.frame) n = total - s.frame;
    std::memcpy(out + 2 * done, s.tick + 4 * s.tickUsed, static_cast<size_t>(n) * 4);
    s.tickUsed += static_cast<uint32_t>(n);
    s.frame += n;
    done += static_cast<size_t>(n);
  }
  return done;
}

// Only the sequence step and the frame are tracked here; the other two members are always 0.
SongPosition SongPlayer::Position() const {
  const State& s = *state_;
  return SongPosition{s.song.replayer.sequencePosition, 0, s.frame, 0};
}

// There is no per-voice or clipping data here: the view is empty and the count is 0.
VoiceView SongPlayer::Voice(int) const { return VoiceView{}; }
uint64_t SongPlayer::ClippedSamples() const { return 0; }

}  // namespace zelvo
