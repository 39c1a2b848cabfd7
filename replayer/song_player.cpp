// The song player: the offline song mixed (with level meters when asked), then the output stage,
// handed out in any number of frames. Seeks render silently from the start, so they are exact.
#include "replayer/song_player.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/output_stage.h"
#include "audio/tick_mixer.h"
#include "replayer/offline_song.h"

namespace zelvo {

namespace {

constexpr uint64_t kFramesPerTick = kTickFrames;

// True when MixVoice would add frames for this voice (the same tests, in the same order).
bool VoiceSounds(const PaulaVoice& voice) {
  return voice.dmaOn != 0 && voice.volume != 0 && voice.currentLength != 0 && voice.rate != 0;
}

}  // namespace

struct SongPlayer::State {
  OfflineSong song;
  std::vector<uint8_t> image;          // the checked module, kept for the reloads of a seek
  bool loaded = false;
  uint64_t passTicks = 0;
  uint64_t stepStartTicks[kSequenceSlots] = {};

  SoundOptions options;
  SongLength length;
  uint64_t totalFrames = 0;
  OutputStage stage;

  bool meters = true;                  // measure each voice's level
  MixFrame before[kTickFrames];        // the sums before the second pair of voices, for its meters
  int16_t tick[2 * kTickFrames];       // the current tick as output frames
  int tickUsed = kTickFrames;          // frames of `tick` already handed out
  uint64_t ticksRendered = 0;          // ticks mixed since the start (the current one included)
  uint64_t frame = 0;                  // frames handed out since the start
  uint16_t levels[kVoiceCount] = {};

  void ApplyOptions() {
    ConfigureOutputStage(stage, OutputStageSettings{options.stereoPercent, options.filter, options.led,
                                                    GainTenthsDb(options.gainDb)});
    song.audio.muteMask = options.muteMask;
  }

  // Puts the song back to its first played tick, with the output stage's memory cleared (the clip
  // count stays).
  void Restart() {
    LoadOfflineSong(song, image.data(), image.size());
    StartOfflineSong(song);
    song.audio.muteMask = options.muteMask;
    const uint64_t clipped = stage.clipped;
    ResetOutputStage(stage);
    stage.clipped = clipped;
    tickUsed = kTickFrames;
    ticksRendered = 0;
    frame = 0;
    std::fill(std::begin(levels), std::end(levels), uint16_t{0});
  }

  // One tick as MixTick does it, with each voice's peak read off on the way. Paula's pans put voices 0
  // and 1 on either channel, and 3 and 2 likewise: after the first pair each channel of the sums is one
  // voice alone; the second pair's voices are what it adds to each channel.
  void MixTickWithMeters() {
    AudioState& audio = song.audio;
    std::memset(audio.MixAccumulator, 0, sizeof audio.MixAccumulator);
    if (audio.tickCallback != nullptr) audio.tickCallback(audio.tickContext);
    const int pairs[2][2] = {{0, 1}, {3, 2}};
    for (int p = 0; p < 2; ++p) {
      const int a = pairs[p][0];
      const int b = pairs[p][1];
      if (p == 1) std::memcpy(before, audio.MixAccumulator, sizeof before);
      bool heard[2] = {};
      for (int i = 0; i < 2; ++i) {
        const int v = pairs[p][i];
        heard[i] = VoiceSounds(audio.voices[v]) && ((uint32_t{audio.muteMask} >> v) & 1u) == 0;
        MixVoice(audio, audio.voices[v]);
      }
      // The peak of each channel's change; for the first pair there was nothing before.
      int32_t leftMax = 0, leftMin = 0, rightMax = 0, rightMin = 0;
      const MixFrame* now = audio.MixAccumulator;
      if (p == 0) {
        for (int f = 0; f < kTickFrames; ++f) {
          leftMax = std::max(leftMax, now[f].left);
          leftMin = std::min(leftMin, now[f].left);
          rightMax = std::max(rightMax, now[f].right);
          rightMin = std::min(rightMin, now[f].right);
        }
      } else {
        for (int f = 0; f < kTickFrames; ++f) {
          const int32_t l = now[f].left - before[f].left;
          const int32_t r = now[f].right - before[f].right;
          leftMax = std::max(leftMax, l);
          leftMin = std::min(leftMin, l);
          rightMax = std::max(rightMax, r);
          rightMin = std::min(rightMin, r);
        }
      }
      const uint32_t panA = audio.voices[a].pan;
      const uint32_t panB = audio.voices[b].pan;
      const uint16_t left = PeakLevel(leftMax, leftMin);
      const uint16_t right = PeakLevel(rightMax, rightMin);
      if ((panA == 255 && panB == 0) || (panA == 0 && panB == 255)) {
        levels[a] = panA == 255 ? left : right;
        levels[b] = panB == 255 ? left : right;
      } else {   // pans that no Paula voice has: the pair's peak for both
        levels[a] = levels[b] = std::max(left, right);
      }
      if (!heard[0]) levels[a] = 0;
      if (!heard[1]) levels[b] = 0;
    }
  }

  // The peak of a voice's sums as a 16-bit level.
  static uint16_t PeakLevel(int32_t max, int32_t min) {
    const int64_t peak = std::max<int64_t>(max, -int64_t{min});
    return static_cast<uint16_t>(std::min<int64_t>(peak >> 16, 32767));
  }

  // Mixes the next tick and runs it through the output stage into `tick`.
  void RenderTick() {
    if (meters) {
      MixTickWithMeters();
    } else {
      MixTick(song.audio);
    }
    const FadeWindow fade{totalFrames, totalFrames == UINT64_MAX ? 0 : std::min(length.fadeFrames, totalFrames)};
    ProcessOutput(stage, song.audio.MixAccumulator, kTickFrames, ticksRendered * kFramesPerTick, fade, tick);
    ++ticksRendered;
    tickUsed = 0;
  }

  // Renders until `tick` holds tick number `target`, without counting clips: those frames are not heard.
  // Ticks before the target only need to move the song and the filter memory: no meters, and no output
  // stage when no filter remembers anything.
  void RenderUpTo(uint64_t target) {
    const uint64_t clipped = stage.clipped;
    const bool filtered = FilterChainActive(stage.filters);
    while (ticksRendered < target) {
      MixTick(song.audio);
      if (filtered) ProcessOutput(stage, song.audio.MixAccumulator, kTickFrames, 0, FadeWindow{}, tick);
      ++ticksRendered;
    }
    if (ticksRendered == target) RenderTick();
    stage.clipped = clipped;
  }

  uint64_t ComputeTotalFrames() const {
    if (!loaded) return 0;
    if (length.ticks != 0) return length.ticks * kFramesPerTick;
    if (length.loops == 0) return UINT64_MAX;
    return length.loops * std::max<uint64_t>(passTicks, 1) * kFramesPerTick;
  }
};

SongPlayer::SongPlayer() : state_(std::make_unique<State>()) {}
SongPlayer::~SongPlayer() = default;

ModuleCheck SongPlayer::Load(const uint8_t* image, size_t size) {
  State& s = *state_;
  s.loaded = false;
  s.passTicks = 0;
  s.image.clear();
  const ModuleCheck check = CheckModule(image, size);
  if (!check.ok) {
    s.totalFrames = 0;
    return check;
  }
  s.image.assign(image, image + size);
  std::fill(std::begin(s.stepStartTicks), std::end(s.stepStartTicks), uint64_t{0});
  LoadOfflineSong(s.song, s.image.data(), s.image.size());
  s.passTicks = MeasurePass(s.song, s.stepStartTicks);
  s.loaded = true;
  s.stage.clipped = 0;
  s.ApplyOptions();
  s.Restart();
  s.totalFrames = s.ComputeTotalFrames();
  return check;
}

bool SongPlayer::Loaded() const { return state_->loaded; }

uint64_t SongPlayer::PassTicks() const { return state_->passTicks; }

uint32_t SongPlayer::SequenceLength() const { return state_->loaded ? state_->song.replayer.sequenceCount : 0; }

uint64_t SongPlayer::StepStartFrame(uint32_t step) const {
  const State& s = *state_;
  if (!s.loaded) return 0;
  const uint32_t last = s.song.replayer.sequenceCount - 1;
  return s.stepStartTicks[std::min(step, last)] * kFramesPerTick;
}

void SongPlayer::SetOptions(const SoundOptions& options) {
  state_->options = options;
  state_->ApplyOptions();
}

const SoundOptions& SongPlayer::Options() const { return state_->options; }

void SongPlayer::SetLength(const SongLength& length) {
  state_->length = length;
  state_->totalFrames = state_->ComputeTotalFrames();
}

uint64_t SongPlayer::TotalFrames() const { return state_->totalFrames; }

void SongPlayer::SeekToStep(uint32_t step) { SeekToFrame(StepStartFrame(step)); }

void SongPlayer::SeekToFrame(uint64_t frame) {
  State& s = *state_;
  if (!s.loaded) return;
  if (frame >= s.totalFrames) {
    s.frame = s.totalFrames;
    s.tickUsed = kTickFrames;
    return;
  }
  const uint64_t tick = frame / kFramesPerTick;
  // The tick held in s.tick is ticksRendered - 1; anything before it needs a fresh start.
  if (s.ticksRendered == 0 || tick + 1 < s.ticksRendered) s.Restart();
  s.RenderUpTo(tick);
  s.tickUsed = static_cast<int>(frame % kFramesPerTick);
  s.frame = frame;
}

size_t SongPlayer::Render(int16_t* out, size_t frames) {
  State& s = *state_;
  if (!s.loaded) return 0;
  const uint64_t left = s.totalFrames - s.frame;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(frames, left));
  size_t done = 0;
  while (done < wanted) {
    if (s.tickUsed == kTickFrames) s.RenderTick();
    const size_t n = std::min(wanted - done, static_cast<size_t>(kTickFrames - s.tickUsed));
    std::memcpy(out + 2 * done, s.tick + 2 * s.tickUsed, n * 2 * sizeof(int16_t));
    s.tickUsed += static_cast<int>(n);
    done += n;
  }
  s.frame += done;
  return done;
}

SongPosition SongPlayer::Position() const {
  const State& s = *state_;
  SongPosition p{0, 0, s.frame, 0};
  if (!s.loaded || s.ticksRendered == 0) return p;
  const Replayer& r = s.song.replayer;
  p.sequenceStep = r.sequencePosition < r.sequenceCount ? r.sequencePosition : 0;
  const int32_t next = r.voices[0].patternPosition;   // the row after the one being played
  p.row = next >= 2 ? static_cast<uint32_t>((next - 2) / 2) : 0;
  if (s.passTicks != 0) p.pass = static_cast<uint32_t>(s.frame / (s.passTicks * kFramesPerTick));
  return p;
}

VoiceView SongPlayer::Voice(int voice) const {
  const State& s = *state_;
  VoiceView view{0, 0, 0, false};
  if (voice < 0 || voice >= kVoiceCount) return view;
  view.muted = ((uint32_t{s.options.muteMask} >> voice) & 1u) != 0;
  if (!s.loaded || s.ticksRendered == 0) return view;
  const VoiceState& v = s.song.replayer.voices[voice];
  view.note = v.note;
  view.instrument = static_cast<uint8_t>(v.volumeMacro / kMacroBytes);
  view.level = s.levels[voice];
  return view;
}

uint64_t SongPlayer::ClippedSamples() const { return state_->stage.clipped; }

void SongPlayer::SetMeters(bool on) {
  state_->meters = on;
  if (!on) std::fill(std::begin(state_->levels), std::end(state_->levels), uint16_t{0});
}

}  // namespace zelvo
