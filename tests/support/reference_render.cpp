// The reference render of a song.
#include "tests/support/reference_render.h"

#include <memory>

#include "player/offline_song.h"

namespace zelvo::testing {

std::vector<uint8_t> ReferenceRender(std::span<const uint8_t> image, uint32_t ticks, uint32_t prefillTicks) {
  auto song = std::make_unique<OfflineSong>();
  if (!LoadOfflineSong(*song, image.data(), image.size()).ok) return {};
  // Sized from the 64-bit product, so a large tick count cannot overflow 32-bit arithmetic; each
  // tick is then written in place at tick * kTickBytes.
  std::vector<uint8_t> out(static_cast<size_t>(ticks) * kTickBytes);
  std::vector<uint8_t> prefill(kTickBytes);
  // Prefill ticks go into one scratch buffer that each tick overwrites; they only advance the song
  // before StartOfflineSong and are then discarded.
  for (uint32_t tick = 0; tick < prefillTicks; ++tick) RenderOfflineTick(*song, prefill.data());
  StartOfflineSong(*song);
  for (uint32_t tick = 0; tick < ticks; ++tick) {
    RenderOfflineTick(*song, out.data() + static_cast<size_t>(tick) * kTickBytes);
  }
  return out;
}

}  // namespace zelvo::testing
