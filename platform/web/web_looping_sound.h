// The looping sound in a web page: the buffer plays in the page's Web Audio graph (web_audio.js) as a
// ring that loops and reports its play cursor back; a write hands the bytes over to it. Without a running
// AudioContext there is no device, and the program runs silent. The page's memory is never taken away:
// nothing is ever lost.
#pragma once

#include <cstdint>

#include "platform/looping_sound.h"

namespace zelvo {

class WebLoopingSound final : public LoopingSound {
 public:
  // The largest buffer: the stream's 70560 bytes.
  static constexpr uint32_t kCapacity = 70560;

  // False while open already, for a size that is not a whole number of frames up to kCapacity, or when
  // the page's audio does not run.
  bool Open(uint32_t bytes) override;
  void Rewind() override;
  void Play() override;
  void Stop() override;
  uint32_t PlayPosition() override;
  // Hands whole frames at a frame's offset to the ring; kFailed when not open or outside the buffer.
  WriteResult Write(uint32_t offset, const uint8_t* data, uint32_t count) override;
  void Close() override;

 private:
  uint32_t bytes_ = 0;   // the buffer's size, 0 while not open
};

}  // namespace zelvo
