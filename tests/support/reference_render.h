// The reference render of a song for the tests that compare what the stream, the library or the
// recorded hashes give with it: the song played offline, tick after tick, on the test's thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zelvo::testing {

// Loads image, renders prefillTicks ticks before the song plays (as the intro's prefill does; they are
// not returned), starts the song and returns its next ticks ticks as 16-bit little-endian stereo bytes
// (3528 a tick). Empty when the image is rejected.
std::vector<uint8_t> ReferenceRender(std::span<const uint8_t> image, uint32_t ticks, uint32_t prefillTicks = 0);

}  // namespace zelvo::testing
