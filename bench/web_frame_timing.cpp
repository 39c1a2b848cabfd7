// The intro page's frame benchmark: presented passes and plain copies timed with the page clock, and the
// functions the page reads the means through.
#include "bench/web_frame_timing.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kFramesPerCopyBatch = 120;   // every 120th frame (2 s): the copies cost the page too
constexpr uint32_t kCopiesPerBatch = 50;
constexpr size_t kPictureLineBytes = 472 * 1600;   // screen lines 64-535

double presentMs = 0.0;
uint32_t presentsTimed = 0;
double copyMs = 0.0;
uint32_t copiesTimed = 0;
uint8_t copyFrom[kPictureLineBytes];
uint8_t copyTo[kPictureLineBytes];
uint32_t copySink;   // read back, so the copies cannot be left out

// Copies the picture's screen lines count times; returns the milliseconds it took.
double TimePlainCopies(uint32_t count) {
  const double start = emscripten_get_now();
  for (uint32_t i = 0; i < count; ++i) {
    copyFrom[(i * 7919u) % kPictureLineBytes] = static_cast<uint8_t>(i);
    std::memcpy(copyTo, copyFrom, kPictureLineBytes);
    copySink += copyTo[(i * 104729u) % kPictureLineBytes];
  }
  return emscripten_get_now() - start;
}

}  // namespace

namespace zelvo {

void RecordPresentedPass(double passMs) {
  presentMs += passMs;
  if (++presentsTimed % kFramesPerCopyBatch == 0) {
    copyMs += TimePlainCopies(kCopiesPerBatch);
    copiesTimed += kCopiesPerBatch;
  }
}

}  // namespace zelvo

extern "C" {

// Mean milliseconds of a loop pass that presented a frame, 0 before the first.
EMSCRIPTEN_KEEPALIVE double zelvo_present_ms() { return presentsTimed == 0 ? 0.0 : presentMs / presentsTimed; }
// Loop passes that presented a frame so far.
EMSCRIPTEN_KEEPALIVE uint32_t zelvo_presents_timed() { return presentsTimed; }

// Mean milliseconds of a plain copy of the picture's screen lines (472 x 1600 bytes), timed among the
// frames; 0 before the first 120 frames.
EMSCRIPTEN_KEEPALIVE double zelvo_plain_copy_ms() {
  if (copiesTimed == 0 || copySink == 0xFFFFFFFFu) return 0.0;
  return copyMs / copiesTimed;
}

}  // extern "C"
