// The looping sound on DirectSound: the default device tied to the window in front, its primary buffer
// (only for its format) and the looping stream buffer with an exact play cursor that stays audible
// while another window is in front.
#pragma once

#include <cstdint>

#include "platform/looping_sound.h"
#include "platform/win32/win32_api.h"

namespace zelvo {

class Win32LoopingSound final : public LoopingSound {
 public:
  Win32LoopingSound() = default;
  Win32LoopingSound(const Win32LoopingSound&) = delete;
  Win32LoopingSound& operator=(const Win32LoopingSound&) = delete;

  bool Open(uint32_t bytes) override;
  void Rewind() override;
  void Play() override;
  void Stop() override;
  uint32_t PlayPosition() override;
  WriteResult Write(uint32_t offset, const uint8_t* data, uint32_t count) override;
  void Restore() override;
  void Close() override;

 private:
  IDirectSound* device_ = nullptr;
  IDirectSoundBuffer* primary_ = nullptr;   // the device's own buffer, held for its format
  IDirectSoundBuffer* stream_ = nullptr;    // the looping buffer the stream writes
};

}  // namespace zelvo
