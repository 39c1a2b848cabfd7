// The C face of the engine: each zelvo_fc14 handle owns one SongPlayer. Every entry point checks its
// arguments, catches whatever the engine might throw and turns it into a status code and a message, so
// nothing crosses into C as an exception, and nothing prints or exits.
#include "zelvo/fc14.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/paula_voice.h"
#include "player/module_facts.h"
#include "player/song_player.h"
#include "replayer/module_loader.h"

namespace {

using zelvo::SongPlayer;

// Frame counts reported here are tick counts times this value, so a pass of 1000 ticks is 1000 *
// kFramesPerTick frames. The asserts below stop the build if the public header and the engine
// disagree on this or on the probe and largest-module sizes.
constexpr uint64_t kFramesPerTick = ZELVO_FC14_FRAMES_PER_TICK;
static_assert(kFramesPerTick == zelvo::kTickFrames, "the header's tick is the mixer's tick");
static_assert(ZELVO_FC14_PROBE_BYTES == zelvo::kModuleHeaderBytes, "a probe looks at the module's header");
static_assert(ZELVO_FC14_LARGEST_MODULE_BYTES == zelvo::kLargestModuleBytes, "the readers' largest module is the loader's");
// Stereo separation is accepted from 0 to this value, inclusive.
constexpr uint32_t kMaxStereoPercent = 100;
// One bit per voice. Bit v mutes voice v, so 15 sets all four bits, and a mask of 5 mutes voices 0
// and 2.
constexpr uint32_t kAllVoicesMask = 15;
constexpr double kMinGainDb = -96.0;   // the player's range of gains
constexpr double kMaxGainDb = 24.0;
// Loader problems longer than this are cut short by snprintf, which keeps 255 characters and the
// terminating NUL.
constexpr size_t kMessageBytes = 256;

}  // namespace

// The handle behind the C API. Besides the player, it keeps the options and loop count the caller
// set, so each load can apply them again. It also keeps the text of the last failure, which is
// empty after any call that succeeded.
struct zelvo_fc14 {
  SongPlayer player;
  zelvo::SoundOptions options;   // kept here too: a load keeps them whatever the player does on Load
  // Holds the loop count from zelvo_fc14_set_loops. It is reapplied after every Load, like the
  // options.
  zelvo::SongLength length;
  char message[kMessageBytes] = "";
};

namespace {

// Copies the text through "%s" so that a '%' in a loader message is never read as a format. It
// returns the status so callers can write `return Fail(...)`.
int Fail(zelvo_fc14* song, int status, const char* text) {
  std::snprintf(song->message, sizeof song->message, "%s", text);
  return status;
}

// Clearing the message means zelvo_fc14_error only ever describes the latest call's failure.
int Succeed(zelvo_fc14* song) {
  song->message[0] = '\0';
  return ZELVO_FC14_OK;
}

// Runs one entry point's body on a valid handle: a NULL handle, a thrown exception or a missing song
// (when `needsSong`) become status codes and messages.
template <typename Body>
int Guarded(zelvo_fc14* song, bool needsSong, Body body) {
  // A NULL handle has no buffer to hold a message, so only the status code reports it.
  if (song == nullptr) return ZELVO_FC14_E_ARGUMENT;
  try {
    // Setters pass needsSong false. Options and loops can then be set before any load and are
    // applied by the next one.
    if (needsSong && !song->player.Loaded()) {
      return Fail(song, ZELVO_FC14_E_NO_SONG, "no module: open or load one first");
    }
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(song, ZELVO_FC14_E_MEMORY, "out of memory");
  } catch (...) {
    return Fail(song, ZELVO_FC14_E_INTERNAL, "internal error in the engine");
  }
}

}  // namespace

extern "C" {

const char* zelvo_fc14_version(void) { return ZELVO_FC14_VERSION_STRING; }

// Codes not listed here, including positive ones, fall to "unknown status".
const char* zelvo_fc14_status_text(int status) {
  switch (status) {
    case ZELVO_FC14_OK: return "ok";
    case ZELVO_FC14_E_ARGUMENT: return "invalid argument";
    case ZELVO_FC14_E_REJECTED: return "not a playable FC14 module";
    case ZELVO_FC14_E_NO_SONG: return "no module loaded";
    case ZELVO_FC14_E_RANGE: return "position past the end of the song";
    case ZELVO_FC14_E_MEMORY: return "out of memory";
    case ZELVO_FC14_E_INTERNAL: return "internal error";
    default: return "unknown status";
  }
}

// NULL data with a size of 0 is not refused here. The empty input goes to CheckModule, whose
// verdict and problem text are returned. *reason is written on success too.
int zelvo_fc14_check(const void* data, size_t size, const char** reason) {
  if (data == nullptr && size > 0) {
    if (reason != nullptr) *reason = "no data";
    return ZELVO_FC14_E_ARGUMENT;
  }
  const zelvo::ModuleCheck check = zelvo::CheckModule(static_cast<const uint8_t*>(data), size);
  if (reason != nullptr) *reason = check.problem;
  return check.ok ? ZELVO_FC14_OK : ZELVO_FC14_E_REJECTED;
}

// Gives only a yes or no, with no reason. The GStreamer type finder uses it on the header bytes
// alone.
int zelvo_fc14_probe(const void* data, size_t size) {
  if (data == nullptr && size > 0) return ZELVO_FC14_E_ARGUMENT;
  return zelvo::ProbeModuleHeader(static_cast<const uint8_t*>(data), size) ? ZELVO_FC14_OK : ZELVO_FC14_E_REJECTED;
}

zelvo_fc14* zelvo_fc14_new(void) {
  try {
    // nothrow covers only the allocation of the handle itself. If a member's constructor throws,
    // the catch below turns that into NULL.
    zelvo_fc14* song = new (std::nothrow) zelvo_fc14;
    if (song != nullptr) song->player.SetMeters(false);   // the C API shows no voice levels
    return song;
  } catch (...) {
    return nullptr;   // the player's own allocation failed
  }
}

int zelvo_fc14_load(zelvo_fc14* song, const void* data, size_t size) {
  // needsSong is false here, because loading is how a song arrives.
  return Guarded(song, false, [&] {
    if (data == nullptr && size > 0) return Fail(song, ZELVO_FC14_E_ARGUMENT, "no data");
    const auto* image = static_cast<const uint8_t*>(data);
    const zelvo::ModuleCheck check = song->player.Load(image, size);
    if (!check.ok) return Fail(song, ZELVO_FC14_E_REJECTED, check.problem);
    // The stored options and length are applied again after Load. Settings made before or between
    // loads therefore survive a new module.
    song->player.SetOptions(song->options);
    song->player.SetLength(song->length);
    return Succeed(song);
  });
}

// On any failure, the half-built handle is closed and *out becomes NULL. When reason is non-NULL
// it is always set, to "ok" on success.
int zelvo_fc14_open(const void* data, size_t size, zelvo_fc14** out, const char** reason) {
  const char* why = "ok";
  int status = ZELVO_FC14_OK;
  zelvo_fc14* song = nullptr;
  if (out == nullptr) {
    why = "no place for the handle";
    status = ZELVO_FC14_E_ARGUMENT;
  } else if ((song = zelvo_fc14_new()) == nullptr) {
    why = "out of memory";
    status = ZELVO_FC14_E_MEMORY;
  } else if ((status = zelvo_fc14_check(data, size, &why)) == ZELVO_FC14_OK &&
             (status = zelvo_fc14_load(song, data, size)) != ZELVO_FC14_OK) {
    why = zelvo_fc14_status_text(status);   // the check passed: only memory or the engine can fail here
  }
  if (status != ZELVO_FC14_OK) {
    // Deleting NULL does nothing, so this also covers the paths where no handle was made.
    zelvo_fc14_close(song);
    song = nullptr;
  }
  if (out != nullptr) *out = song;
  if (reason != nullptr) *reason = why;
  return status;
}

void zelvo_fc14_close(zelvo_fc14* song) { delete song; }

// Returns the handle's own buffer. It stays valid until the next call on that handle or its close.
const char* zelvo_fc14_error(const zelvo_fc14* song) {
  return song == nullptr ? "no handle (NULL)" : song->message;
}

int zelvo_fc14_get_info(zelvo_fc14* song, zelvo_fc14_info* info) {
  return Guarded(song, true, [&] {
    if (info == nullptr) return Fail(song, ZELVO_FC14_E_ARGUMENT, "info is NULL");
    const zelvo::ModuleFacts& f = song->player.Facts();
    *info = zelvo_fc14_info{};
    info->module_bytes = f.moduleBytes;
    info->sequence_entries = f.sequenceEntries;
    info->patterns = f.patterns;
    info->frequency_macros = f.frequencyMacros;
    info->volume_macros = f.volumeMacros;
    // These two counts are narrowed to uint32_t for the C struct.
    info->samples_used = static_cast<uint32_t>(f.samplesUsed);
    info->sample_bytes = f.sampleBytes;
    info->wavetables_used = static_cast<uint32_t>(f.wavetablesUsed);
    info->wavetable_bytes = f.wavetableBytes;
    info->sample_data_bytes = f.sampleDataBytes;
    info->speed = f.ticksPerRow;
    info->pass_ticks = f.passTicks;
    // Derived, not stored. For example, 2000 pass ticks gives 2000 * kFramesPerTick frames.
    info->pass_frames = info->pass_ticks * kFramesPerTick;
    return Succeed(song);
  });
}

int zelvo_fc14_pass_length(zelvo_fc14* song, uint64_t* ticks, uint64_t* frames) {
  return Guarded(song, true, [&] {
    // Either output may be NULL. Only the ones given are written.
    const uint64_t passTicks = song->player.PassTicks();
    if (ticks != nullptr) *ticks = passTicks;
    if (frames != nullptr) *frames = passTicks * kFramesPerTick;
    return Succeed(song);
  });
}

int zelvo_fc14_loop_point(zelvo_fc14* song, uint64_t* loop_start, uint64_t* loop_frames) {
  return Guarded(song, true, [&] {
    // Both outputs get the same value: the frame count of one pass.
    const uint64_t passFrames = song->player.PassTicks() * kFramesPerTick;
    if (loop_start != nullptr) *loop_start = passFrames;
    if (loop_frames != nullptr) *loop_frames = passFrames;
    return Succeed(song);
  });
}

int zelvo_fc14_step_frame(zelvo_fc14* song, uint32_t step, uint64_t* frame) {
  return Guarded(song, true, [&] {
    if (frame == nullptr) return Fail(song, ZELVO_FC14_E_ARGUMENT, "no place for the frame (NULL)");
    // Valid steps run from 0 to length - 1. With 10 entries, step 10 is out of range.
    if (step >= song->player.SequenceLength()) {
      return Fail(song, ZELVO_FC14_E_RANGE, "sequence step past the end of the sequence");
    }
    *frame = song->player.StepStartFrame(step);
    return Succeed(song);
  });
}

int zelvo_fc14_set_loops(zelvo_fc14* song, uint32_t loops) {
  return Guarded(song, false, [&] {
    // Stored first so the count also outlives the next load. It can be set before a song exists.
    song->length.loops = loops;
    song->player.SetLength(song->length);
    return Succeed(song);
  });
}

int zelvo_fc14_total_frames(zelvo_fc14* song, uint64_t* frames) {
  return Guarded(song, true, [&] {
    if (frames == nullptr) return Fail(song, ZELVO_FC14_E_ARGUMENT, "frames is NULL");
    *frames = song->player.TotalFrames();
    return Succeed(song);
  });
}

int64_t zelvo_fc14_render(zelvo_fc14* song, int16_t* out, size_t frames) {
  int64_t rendered = 0;
  const int status = Guarded(song, true, [&] {
    if (out == nullptr && frames > 0) return Fail(song, ZELVO_FC14_E_ARGUMENT, "out is NULL");
    // The count is returned as int64_t: larger requests are served in part, as at the song's end.
    const size_t limit = static_cast<size_t>(INT64_MAX / 2);
    rendered = static_cast<int64_t>(song->player.Render(out, frames < limit ? frames : limit));
    return Succeed(song);
  });
  // One return value carries both results: the frame count on success, the status code otherwise.
  return status == ZELVO_FC14_OK ? rendered : status;
}

int zelvo_fc14_seek_step(zelvo_fc14* song, uint32_t step) {
  return Guarded(song, true, [&] {
    if (step >= song->player.SequenceLength()) {
      return Fail(song, ZELVO_FC14_E_RANGE, "sequence step past the end of the sequence");
    }
    song->player.SeekToStep(step);
    return Succeed(song);
  });
}

int zelvo_fc14_seek_frame(zelvo_fc14* song, uint64_t frame) {
  return Guarded(song, true, [&] {
    // Seeking to exactly TotalFrames, the end, is allowed. Only frames beyond it are rejected.
    if (frame > song->player.TotalFrames()) return Fail(song, ZELVO_FC14_E_RANGE, "frame past the end of the song");
    song->player.SeekToFrame(frame);
    return Succeed(song);
  });
}

int zelvo_fc14_get_position(zelvo_fc14* song, zelvo_fc14_position* position) {
  return Guarded(song, true, [&] {
    if (position == nullptr) return Fail(song, ZELVO_FC14_E_ARGUMENT, "position is NULL");
    const zelvo::SongPosition p = song->player.Position();
    *position = zelvo_fc14_position{p.frame, p.sequenceStep, p.row, p.pass};
    return Succeed(song);
  });
}

int zelvo_fc14_set_stereo(zelvo_fc14* song, uint32_t percent) {
  return Guarded(song, false, [&] {
    if (percent > kMaxStereoPercent) return Fail(song, ZELVO_FC14_E_ARGUMENT, "stereo separation is 0..100 percent");
    song->options.stereoPercent = percent;
    song->player.SetOptions(song->options);
    return Succeed(song);
  });
}

int zelvo_fc14_set_filter(zelvo_fc14* song, int filter) {
  return Guarded(song, false, [&] {
    // An unknown value returns before SetOptions, so the stored filter stays as it was.
    switch (filter) {
      case ZELVO_FC14_FILTER_NONE: song->options.filter = zelvo::OutputFilter::kNone; break;
      case ZELVO_FC14_FILTER_A500: song->options.filter = zelvo::OutputFilter::kA500; break;
      case ZELVO_FC14_FILTER_A1200: song->options.filter = zelvo::OutputFilter::kA1200; break;
      default: return Fail(song, ZELVO_FC14_E_ARGUMENT, "filter is NONE, A500 or A1200");
    }
    song->player.SetOptions(song->options);
    return Succeed(song);
  });
}

int zelvo_fc14_set_led(zelvo_fc14* song, int on) {
  return Guarded(song, false, [&] {
    // Any nonzero value counts as on.
    song->options.led = on != 0;
    song->player.SetOptions(song->options);
    return Succeed(song);
  });
}

int zelvo_fc14_set_gain(zelvo_fc14* song, double decibels) {
  return Guarded(song, false, [&] {
    // isfinite is needed because NaN makes both comparisons false and would otherwise pass as a
    // valid gain.
    if (!std::isfinite(decibels) || decibels < kMinGainDb || decibels > kMaxGainDb) {
      return Fail(song, ZELVO_FC14_E_ARGUMENT, "gain is -96..+24 dB");
    }
    song->options.gainDb = decibels;
    song->player.SetOptions(song->options);
    return Succeed(song);
  });
}

int zelvo_fc14_set_mute(zelvo_fc14* song, uint32_t mask) {
  return Guarded(song, false, [&] {
    // Values above 15 are rejected, so the narrowing cast below never drops bits.
    if (mask > kAllVoicesMask) return Fail(song, ZELVO_FC14_E_ARGUMENT, "mute mask is 0..15 (bit v: voice v)");
    song->options.muteMask = static_cast<uint8_t>(mask);
    song->player.SetOptions(song->options);
    return Succeed(song);
  });
}

}  // extern "C"
