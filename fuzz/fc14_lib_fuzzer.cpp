// libFuzzer target for libzelvo-fc14's C API: any bytes are checked and opened as a module; what opens
// is rendered in uneven pieces with sound options, seeks and loops chosen from the input's size, so the
// library's boundary (argument checks, handle state, the player's seeks and output stage) meets every
// module the loader lets through.
#include <cstddef>
#include <cstdint>

#include "zelvo/fc14.h"

namespace {

constexpr size_t kPieces[] = {1, 881, 882, 4000};   // cut ticks anywhere
constexpr int kRendersPerInput = 60;                  // about 250 ticks of sound in all

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int16_t frames[2 * 4000];
  const char* reason = nullptr;
  const int checked = zelvo_fc14_check(data, size, &reason);
  zelvo_fc14* song = nullptr;
  const int opened = zelvo_fc14_open(data, size, &song, &reason);
  if ((checked == ZELVO_FC14_OK) != (opened == ZELVO_FC14_OK)) __builtin_trap();   // check and open agree
  if (song == nullptr) return 0;

  zelvo_fc14_info info;
  zelvo_fc14_get_info(song, &info);
  // Options from the size, so that the corpus's modules meet all of them.
  zelvo_fc14_set_stereo(song, static_cast<uint32_t>(size % 101));
  zelvo_fc14_set_filter(song, static_cast<int>(size / 101 % 3));
  zelvo_fc14_set_led(song, static_cast<int>(size / 303 % 2));
  zelvo_fc14_set_mute(song, static_cast<uint32_t>(size / 606 % 16));
  zelvo_fc14_set_gain(song, static_cast<double>(size % 7) * 4.0 - 12.0);
  zelvo_fc14_set_loops(song, static_cast<uint32_t>(size % 3));   // 0: endless
  for (int i = 0; i < kRendersPerInput; ++i) {
    const size_t piece = kPieces[(size + static_cast<size_t>(i)) % 4];
    if (zelvo_fc14_render(song, frames, piece) < 0) __builtin_trap();   // a loaded song always renders
    if (i == kRendersPerInput / 2) {
      // A seek renders silently up to its target: steps only in songs of short passes.
      if (info.pass_ticks <= 2000) zelvo_fc14_seek_step(song, static_cast<uint32_t>(size % 5));
      // Half a pass, kept within 500 ticks: a module can describe a pass of hours.
      zelvo_fc14_seek_frame(song, info.pass_frames / 2 % (500 * 882) + size % 882);
    }
  }
  zelvo_fc14_position position;
  zelvo_fc14_get_position(song, &position);
  zelvo_fc14_close(song);
  return 0;
}
