// libFuzzer target for libzelvo-fc14's whole C API: any bytes are probed, checked and opened as a
// module; what opens is driven through a script of calls (renders of uneven pieces, seeks by frame and by
// step, every sound option with values in and out of range, the loop count, the song's lengths and loop
// point, reloads into the same handle) chosen by a generator seeded from the input, so that any change to
// the bytes also changes the calls. Each answer is checked against what the header promises.
#include <cstddef>
#include <cstdint>

#include "zelvo/fc14.h"

namespace {

constexpr int kCallsPerInput = 32;
constexpr size_t kMaxPiece = 2000;
// A seek renders silently up to its target: targets are kept within this many ticks of the start, as a
// module can describe a pass of hours.
constexpr uint64_t kSeekTicks = 16;

// Ends the run as a finding when an answer breaks the library's promises.
void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// A small generator (xorshift64*) for the script of calls.
class Script {
 public:
  explicit Script(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325u ^ size;   // FNV-1a over the input
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3u;
    state_ = h | 1u;
  }
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545f4914f6cdd1du;
  }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

 private:
  uint64_t state_;
};

// Every status the library returns has its text, and the handle its message.
void RequireTexts(const zelvo_fc14* song, int status) {
  Require(zelvo_fc14_status_text(status) != nullptr);
  Require(zelvo_fc14_error(song) != nullptr);
}

// A seek to a frame lands on it (or is refused past the end, without moving).
void SeekFrame(zelvo_fc14* song, Script& script) {
  uint64_t total = 0;
  Require(zelvo_fc14_total_frames(song, &total) == ZELVO_FC14_OK);
  zelvo_fc14_position before{};
  Require(zelvo_fc14_get_position(song, &before) == ZELVO_FC14_OK);
  uint64_t target = script.Next() % (kSeekTicks * ZELVO_FC14_FRAMES_PER_TICK);
  if (total != UINT64_MAX && script.Below(4) == 0) target = total + script.Below(3);   // the end, or past it
  const int status = zelvo_fc14_seek_frame(song, target);
  zelvo_fc14_position after{};
  Require(zelvo_fc14_get_position(song, &after) == ZELVO_FC14_OK);
  if (target > total) {
    Require(status == ZELVO_FC14_E_RANGE && after.frame == before.frame);
  } else {
    Require(status == ZELVO_FC14_OK && after.frame == target);
  }
  RequireTexts(song, status);
}

// A seek to a sequence step lands on the frame step_frame names (or both refuse a step past the end).
void SeekStep(zelvo_fc14* song, Script& script, const zelvo_fc14_info& info) {
  const uint32_t step = script.Below(info.sequence_entries + 2);
  uint64_t frame = 0;
  const int named = zelvo_fc14_step_frame(song, step, &frame);
  if (step >= info.sequence_entries) {
    Require(named == ZELVO_FC14_E_RANGE && zelvo_fc14_seek_step(song, step) == ZELVO_FC14_E_RANGE);
    return;
  }
  Require(named == ZELVO_FC14_OK);
  if (frame > kSeekTicks * ZELVO_FC14_FRAMES_PER_TICK) return;   // too far to render there silently
  uint64_t total = 0;
  zelvo_fc14_total_frames(song, &total);
  Require(zelvo_fc14_seek_step(song, step) == ZELVO_FC14_OK);
  zelvo_fc14_position after{};
  zelvo_fc14_get_position(song, &after);
  Require(after.frame == (frame < total ? frame : total));
}

// One sound option, with a value in or out of its range: the library takes exactly the valid ones.
void SetOption(zelvo_fc14* song, Script& script) {
  int status = ZELVO_FC14_OK;
  switch (script.Below(5)) {
    case 0: {
      const uint32_t percent = script.Below(120);
      status = zelvo_fc14_set_stereo(song, percent);
      Require((status == ZELVO_FC14_OK) == (percent <= 100));
      break;
    }
    case 1: {
      const int filter = static_cast<int>(script.Below(5)) - 1;
      status = zelvo_fc14_set_filter(song, filter);
      Require((status == ZELVO_FC14_OK) == (filter >= 0 && filter <= 2));
      break;
    }
    case 2:
      status = zelvo_fc14_set_led(song, static_cast<int>(script.Below(3)));
      Require(status == ZELVO_FC14_OK);
      break;
    case 3: {
      const double decibels = static_cast<double>(script.Below(1400)) / 10.0 - 110.0;   // -110 .. +29.9
      status = zelvo_fc14_set_gain(song, decibels);
      Require((status == ZELVO_FC14_OK) == (decibels >= -96.0 && decibels <= 24.0));
      break;
    }
    default: {
      const uint32_t mask = script.Below(20);
      status = zelvo_fc14_set_mute(song, mask);
      Require((status == ZELVO_FC14_OK) == (mask <= 15));
      break;
    }
  }
  RequireTexts(song, status);
}

// The song's lengths agree with each other and with the facts.
void CheckLengths(zelvo_fc14* song, const zelvo_fc14_info& info) {
  uint64_t ticks = 0, frames = 0, loopStart = 0, loopFrames = 0;
  Require(zelvo_fc14_pass_length(song, &ticks, &frames) == ZELVO_FC14_OK);
  Require(ticks == info.pass_ticks && frames == ticks * ZELVO_FC14_FRAMES_PER_TICK);
  Require(zelvo_fc14_loop_point(song, &loopStart, &loopFrames) == ZELVO_FC14_OK);
  Require(loopStart == frames && loopFrames == frames);
  Require(zelvo_fc14_pass_length(song, nullptr, nullptr) == ZELVO_FC14_OK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int16_t frames[2 * kMaxPiece];
  const char* reason = nullptr;
  const int checked = zelvo_fc14_check(data, size, &reason);
  Require(reason != nullptr);
  // The probe only looks at the header: whatever the whole check takes, it lets through.
  if (checked == ZELVO_FC14_OK) {
    Require(zelvo_fc14_probe(data, ZELVO_FC14_PROBE_BYTES) == ZELVO_FC14_OK);
  }
  zelvo_fc14* song = nullptr;
  const int opened = zelvo_fc14_open(data, size, &song, &reason);
  Require((checked == ZELVO_FC14_OK) == (opened == ZELVO_FC14_OK));   // check and open agree
  if (song == nullptr) return 0;

  Script script(data, size);
  zelvo_fc14_info info{};
  Require(zelvo_fc14_get_info(song, &info) == ZELVO_FC14_OK);
  Require(info.module_bytes <= size && info.sequence_entries > 0);
  for (int call = 0; call < kCallsPerInput; ++call) {
    switch (script.Below(10)) {
      case 0: case 1: case 2: case 3: {   // most calls render
        const size_t pieces[] = {1, 881, 882, kMaxPiece, 1 + script.Below(kMaxPiece)};
        const size_t piece = pieces[script.Below(5)];
        const int64_t rendered = zelvo_fc14_render(song, frames, piece);
        Require(rendered >= 0 && static_cast<size_t>(rendered) <= piece);   // a loaded song always renders
        break;
      }
      case 4: SeekFrame(song, script); break;
      case 5: if (info.pass_ticks <= 2000) SeekStep(song, script, info); break;
      case 6: SetOption(song, script); break;
      case 7: {
        Require(zelvo_fc14_set_loops(song, script.Below(4)) == ZELVO_FC14_OK);   // 0: endless
        uint64_t total = 0;
        Require(zelvo_fc14_total_frames(song, &total) == ZELVO_FC14_OK);
        break;
      }
      case 8: CheckLengths(song, info); break;
      default: {
        // A reload: a cut copy (refused or not, as the check says), then the whole module again; the
        // options and loop count stay, the place goes back to the start.
        const size_t cut = script.Below(static_cast<uint32_t>(size) + 1);
        const int cutStatus = zelvo_fc14_load(song, data, cut);
        Require((cutStatus == ZELVO_FC14_OK) == (zelvo_fc14_check(data, cut, nullptr) == ZELVO_FC14_OK));
        if (cutStatus != ZELVO_FC14_OK) {
          Require(zelvo_fc14_render(song, frames, 1) == ZELVO_FC14_E_NO_SONG);
          RequireTexts(song, cutStatus);
        }
        Require(zelvo_fc14_load(song, data, size) == ZELVO_FC14_OK);
        zelvo_fc14_position position{};
        Require(zelvo_fc14_get_position(song, &position) == ZELVO_FC14_OK && position.frame == 0);
        break;
      }
    }
  }
  zelvo_fc14_close(song);
  return 0;
}
