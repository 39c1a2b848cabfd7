// The song player: the offline song mixed (with each voice's peak while the meters are on), then the
// output stage, handed out in any number of frames. Seeks render silently from the start, so they are exact.
#include "player/song_player.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/tick_mixer.h"
#include "player/offline_song.h"
#include "player/output_stage.h"

namespace zelvo {

namespace {

constexpr uint64_t kFramesPerTick = kTickFrames;

}  // namespace

struct SongPlayer::State {
  OfflineSong song;
  std::vector<uint8_t> image;          // the checked module, kept for the reloads of a seek
  bool loaded = false;
  uint64_t passTicks = 0;
  ModuleFacts facts = {};
  uint64_t stepStartTicks[kSequenceSlots] = {};

  SoundOptions options;
  SongLength length;
  uint64_t totalFrames = 0;
  OutputStage stage;

  bool meters = true;                  // measure each voice's level
  int16_t tick[2 * kTickFrames];       // the current tick as output frames
  int tickUsed = kTickFrames;          // frames of `tick` already handed out
  uint64_t ticksRendered = 0;          // ticks mixed since the start (the current one included)
  uint64_t frame = 0;                  // frames handed out since the start
  VoicePeaks peaks = {};               // each voice's level in the current tick
  bool keepSamples = false;            // keep each voice's output, for scopes
  VoiceSamples samples[2] = {};        // the current tick's (samples[current]) and the one before it
  int current = 0;
  bool currentKept = false;            // samples[current] holds tick ticksRendered - 1
  bool previousKept = false;           // samples[current ^ 1] holds the tick before the current one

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
    peaks = VoicePeaks{};
    currentKept = false;
    previousKept = false;
  }

  // Mixes the next tick and runs it through the output stage into `tick`.
  void RenderTick() {
    if (keepSamples) {
      previousKept = currentKept;
      current ^= 1;
      MixTick(song.audio, peaks, samples[current]);
      currentKept = true;
    } else if (meters) {
      MixTick(song.audio, peaks);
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
      currentKept = false;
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
  s.facts = ModuleFacts{};
  s.image.clear();
  const ModuleCheck check = CheckModule(image, size);
  if (!check.ok) {
    s.totalFrames = 0;
    return check;
  }
  s.image.assign(image, image + size);
  std::fill(std::begin(s.stepStartTicks), std::end(s.stepStartTicks), uint64_t{0});
  LoadOfflineSong(s.song, s.image.data(), s.image.size());
  s.facts = GatherModuleFacts(s.song.replayer);   // before the measuring plays the song
  s.passTicks = MeasurePass(s.song, s.stepStartTicks);
  s.facts.passTicks = s.passTicks;
  s.facts.moduleBytes = size;
  s.loaded = true;
  s.stage.clipped = 0;
  s.ApplyOptions();
  s.Restart();
  s.totalFrames = s.ComputeTotalFrames();
  return check;
}

bool SongPlayer::Loaded() const { return state_->loaded; }

uint64_t SongPlayer::PassTicks() const { return state_->passTicks; }

const ModuleFacts& SongPlayer::Facts() const { return state_->facts; }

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

void SongPlayer::ReplayTo(uint64_t frame) {
  State& s = *state_;
  if (!s.loaded) return;
  s.ticksRendered = 0;   // nothing rendered counts: SeekToFrame starts afresh
  SeekToFrame(frame);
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
  view.level = s.peaks.level[voice];
  return view;
}

uint64_t SongPlayer::ClippedSamples() const { return state_->stage.clipped; }

void SongPlayer::SetVoiceSamples(bool on) {
  State& s = *state_;
  s.keepSamples = on;
  s.currentKept = false;
  s.previousKept = false;
}

void SongPlayer::LastVoiceSamples(int voice, int16_t* out, size_t frames) const {
  const State& s = *state_;
  frames = std::min<size_t>(frames, kTickFrames);
  std::fill(out, out + frames, int16_t{0});
  if (voice < 0 || voice >= kVoiceCount) return;
  // The frames end at tickUsed in the current tick; those before it come from the end of the previous.
  const auto used = static_cast<size_t>(s.tickUsed);
  const size_t fromCurrent = std::min(frames, used);
  const size_t fromPrevious = frames - fromCurrent;
  if (s.currentKept) {
    const int16_t* current = s.samples[s.current].sample[voice];
    std::copy(current + used - fromCurrent, current + used, out + fromPrevious);
  }
  if (fromPrevious > 0 && s.previousKept) {
    const int16_t* previous = s.samples[s.current ^ 1].sample[voice];
    std::copy(previous + kTickFrames - fromPrevious, previous + kTickFrames, out);
  }
}

void SongPlayer::SetMeters(bool on) {
  state_->meters = on;
  if (!on) state_->peaks = VoicePeaks{};
}

}  // namespace zelvo
