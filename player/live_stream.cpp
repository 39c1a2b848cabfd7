// Live sound: the stream's fill routine over a SongPlayer, with the commands that come in and the
// snapshots that go out.
#include "player/live_stream.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace zelvo {

namespace {

uint32_t PackVoice(const VoiceView& voice) {
  return static_cast<uint32_t>(voice.note) | static_cast<uint32_t>(voice.instrument) << 8 |
         static_cast<uint32_t>(voice.level & 0x7FFF) << 16 | (voice.muted ? 1u << 31 : 0u);
}

VoiceView UnpackVoice(uint32_t packed) {
  VoiceView voice{};
  voice.note = static_cast<uint8_t>(packed);
  voice.instrument = static_cast<uint8_t>(packed >> 8);
  voice.level = static_cast<uint16_t>((packed >> 16) & 0x7FFF);
  voice.muted = (packed >> 31) != 0;
  return voice;
}

}  // namespace

bool LiveStream::Open(LoopingSound& sound, StreamTiming& timing) {
  if (open_) return true;
  sound_ = &sound;
  timing_ = &timing;
  StreamInit(stream_, sound, timing, FillRoutine, this);
  open_ = stream_.initialised != 0;
  return open_;
}

void LiveStream::Play(SongPlayer& player, uint32_t silentTicks) {
  if (!open_) return;
  // The stream thread is not running yet, or held: this thread owns everything the fill touches.
  player_ = &player;
  silentTicks_ = silentTicks;
  songEnded_ = false;
  appliedMute_ = player.Options().muteMask;
  player.SetVoiceSamples(samples_ != nullptr);
  if (!started_) {
    started_ = true;
    StreamStart(stream_);
  } else {
    StreamPlayOn(stream_, true);
  }
}

void LiveStream::Hold() {
  if (started_) StreamHold(stream_);
}

void LiveStream::PlayOn() {
  if (started_) StreamPlayOn(stream_, false);
}

void LiveStream::Close() {
  if (!open_) return;
  StreamStop(stream_);
  open_ = false;
  started_ = false;
}

void LiveStream::FillRoutine(void* self) { static_cast<LiveStream*>(self)->Fill(); }

// Runs on the stream thread (or on the main thread while the stream is held): renders ten ticks and
// writes them into the half that filledHalf names. No allocation, no lock, no wait.
void LiveStream::Fill() {
  const uint32_t mute = muteMask_.load(std::memory_order_relaxed);
  if (mute != appliedMute_) {
    SoundOptions options = player_->Options();
    options.muteMask = static_cast<uint8_t>(mute);
    player_->SetOptions(options);
    appliedMute_ = mute;
  }
  HalfRecord& half = halves_[stream_.filledHalf];
  const uint32_t sequence = half.sequence.load(std::memory_order_relaxed);
  // Odd while written. Each field store is a release, so that a reader who sees a new value also sees
  // the odd sequence number before it (the seqlock without fences).
  half.sequence.store(sequence + 1, std::memory_order_relaxed);

  uint32_t songBytes = songEnded_ ? 0 : kHalfBytes;
  const uint64_t firstFrame = player_->Position().frame;
  for (int tick = 0; tick < kTicksPerBlock; ++tick) {
    int16_t* out = block_ + static_cast<size_t>(tick) * kTickFrames * 2;
    TickRecord& record = half.ticks[tick];
    const SongPosition before = player_->Position();
    size_t frames = 0;
    if (silentTicks_ > 0) {
      --silentTicks_;   // the intro's silence in front: the song has not begun
    } else if (!songEnded_) {
      frames = player_->Render(out, kTickFrames);
      if (frames < static_cast<size_t>(kTickFrames)) {
        songEnded_ = true;
        songBytes = static_cast<uint32_t>(static_cast<size_t>(tick * kTickBytes) + frames * kOutputFrameBytes);
      }
    }
    std::memset(out + frames * 2, 0, (static_cast<size_t>(kTickFrames) - frames) * 2 * sizeof(int16_t));
    const SongPosition after = frames > 0 ? player_->Position() : before;
    record.frame.store(before.frame, std::memory_order_release);
    record.stepRow.store(after.sequenceStep << 8 | (after.row & 0xFF), std::memory_order_release);
    record.pass.store(after.pass, std::memory_order_release);
    for (int v = 0; v < 4; ++v) {
      VoiceView voice = frames > 0 ? player_->Voice(v) : VoiceView{};
      voice.muted = (mute >> v & 1) != 0;
      record.voices[v].store(PackVoice(voice), std::memory_order_release);
    }
    if (samples_ != nullptr) KeepTickSamples(stream_.filledHalf, tick, frames);
  }
  half.songBytes.store(songBytes, std::memory_order_release);
  half.sequence.store(sequence + 2, std::memory_order_release);
  if (halfRendered_ != nullptr) halfRendered_(halfRenderedContext_, firstFrame, mute);

  // The volume scales the finished samples: at 100 % they stay exactly as rendered.
  const uint32_t volume = volume_.load(std::memory_order_relaxed);
  if (volume < 100) {
    for (int16_t& sample : block_) sample = static_cast<int16_t>(sample * static_cast<int32_t>(volume) / 100);
  }
  if constexpr (std::endian::native == std::endian::big) {
    for (int16_t& sample : block_) {
      const auto bits = static_cast<uint16_t>(sample);
      sample = static_cast<int16_t>(static_cast<uint16_t>(bits << 8 | bits >> 8));
    }
  }
  StreamWriteBlock(stream_, reinterpret_cast<const uint8_t*>(block_));
}

void LiveStream::KeepVoiceSamples(bool on) {
  if (on && samples_ == nullptr) {
    samples_ = std::make_unique<HalfSamples>();
  } else if (!on) {
    samples_.reset();
  }
}

// The voices' output of the tick just rendered (its first `frames` frames; the rest is silence).
void LiveStream::KeepTickSamples(uint32_t half, int tick, size_t frames) {
  for (int v = 0; v < kVoiceCount; ++v) {
    if (frames > 0) player_->LastVoiceSamples(v, voiceScratch_, frames);
    std::atomic<int16_t>* to = samples_->sample[half & 1][tick][v];
    for (size_t f = 0; f < static_cast<size_t>(kTickFrames); ++f) {
      // A release, as every field of the half: a reader who sees the sample sees the odd sequence number.
      to[f].store(f < frames ? voiceScratch_[f] : int16_t{0}, std::memory_order_release);
    }
  }
}

bool LiveStream::HeardVoiceSamples(int16_t (*out)[kTickFrames]) const {
  if (samples_ == nullptr || !started_ || stream_.sound == nullptr) return false;
  const uint32_t cursor = stream_.sound->PlayPosition();
  const uint32_t which = (cursor / kHalfBytes) & 1;
  const HalfRecord& half = halves_[which];
  const uint32_t tick = cursor % kHalfBytes / kTickBytes;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const uint32_t before = half.sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0) continue;
    for (int v = 0; v < kVoiceCount; ++v) {
      const std::atomic<int16_t>* from = samples_->sample[which][tick][v];
      for (int f = 0; f < kTickFrames; ++f) out[v][f] = from[f].load(std::memory_order_acquire);
    }
    if (half.sequence.load(std::memory_order_relaxed) == before) return true;   // after the acquires above
  }
  return false;
}

HeardTick LiveStream::Heard() const {
  HeardTick heard;
  if (!started_) return heard;
  if (stream_.sound == nullptr) return heard;
  const uint32_t cursor = stream_.sound->PlayPosition();
  const HalfRecord& half = halves_[(cursor / kHalfBytes) & 1];
  const uint32_t offset = cursor % kHalfBytes;
  const TickRecord& record = half.ticks[offset / kTickBytes];
  // A refill of this half can only start once the cursor has left it; if one did meanwhile, read again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const uint32_t before = half.sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0) continue;
    const uint32_t songBytes = half.songBytes.load(std::memory_order_acquire);
    heard.frame = record.frame.load(std::memory_order_acquire) + offset % kTickBytes / kOutputFrameBytes;
    const uint32_t stepRow = record.stepRow.load(std::memory_order_acquire);
    heard.step = stepRow >> 8;
    heard.row = stepRow & 0xFF;
    heard.pass = record.pass.load(std::memory_order_acquire);
    for (int v = 0; v < 4; ++v) heard.voices[v] = UnpackVoice(record.voices[v].load(std::memory_order_acquire));
    if (half.sequence.load(std::memory_order_relaxed) != before) continue;   // after the acquires above
    heard.known = true;
    heard.ended = offset >= songBytes;
    return heard;
  }
  return heard;
}

}  // namespace zelvo
