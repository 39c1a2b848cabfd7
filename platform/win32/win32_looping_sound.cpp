// DirectSound calls of the looping sound: the device (imported by ordinal 1) at the exclusive level for
// the foreground window, the primary buffer set to the stream format, the looping stream buffer, its
// play cursor, and a write as lock, copy and unlock.
#include "platform/win32/win32_looping_sound.h"

#include <cstring>

namespace zelvo {

namespace {

// The stream format: PCM, 44100 Hz, 16-bit signed, two channels.
WAVEFORMATEX StreamFormat() {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kStreamChannels;
  format.nSamplesPerSec = kStreamRate;
  format.nAvgBytesPerSec = kStreamRate * kStreamFrameBytes;
  format.nBlockAlign = kStreamFrameBytes;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  return format;
}

// A DSBUFFERDESC without its 3D-algorithm field: dwSize 20 on 32-bit Windows. On x64, where the format
// pointer is 8 bytes wide, that record (DSBUFFERDESC1) is 24 bytes and DirectSound refuses 20.
DSBUFFERDESC BufferDesc(DWORD flags, DWORD bytes, WAVEFORMATEX* format) {
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC1);
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = format;
  return desc;
}

}  // namespace

bool Win32LoopingSound::Open(uint32_t bytes) {
  // The window in front now: the one the sound is tied to (not necessarily the program's).
  const HWND window = ::GetForegroundWindow();
  // Default device, no aggregation.
  if (::DirectSoundCreate(nullptr, &device_, nullptr) != DS_OK || device_ == nullptr) {
    device_ = nullptr;
    return false;
  }
  WAVEFORMATEX format = StreamFormat();   // DirectSound keeps its own copy
  DSBUFFERDESC primaryDesc = BufferDesc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
  DSBUFFERDESC streamDesc = BufferDesc(DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS, bytes, &format);
  if (device_->SetCooperativeLevel(window, DSSCL_EXCLUSIVE) != DS_OK ||
      device_->CreateSoundBuffer(&primaryDesc, &primary_, nullptr) != DS_OK ||
      device_->CreateSoundBuffer(&streamDesc, &stream_, nullptr) != DS_OK) {
    Close();
    return false;
  }
  primary_->SetFormat(&format);   // not looked at: the stream buffer plays in its own format anyway
  return true;
}

void Win32LoopingSound::Rewind() { stream_->SetCurrentPosition(0); }

void Win32LoopingSound::Play() { stream_->Play(0, 0, DSBPLAY_LOOPING); }

void Win32LoopingSound::Stop() { stream_->Stop(); }

uint32_t Win32LoopingSound::PlayPosition() {
  DWORD play = 0;
  stream_->GetCurrentPosition(&play, nullptr);   // the play cursor only
  return play;
}

WriteResult Win32LoopingSound::Write(uint32_t offset, const uint8_t* data, uint32_t count) {
  void* region1 = nullptr;
  void* region2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  const HRESULT result = stream_->Lock(offset, count, &region1, &bytes1, &region2, &bytes2, 0);
  if (result == DSERR_BUFFERLOST) return WriteResult::kLost;
  if (result != DS_OK) return WriteResult::kFailed;
  // A write within the buffer comes back as one region; a second one would hold the rest.
  const uint32_t first = bytes1 < count ? bytes1 : count;
  std::memcpy(region1, data, first);
  if (region2 != nullptr && count > first) {
    std::memcpy(region2, data + first, bytes2 < count - first ? bytes2 : count - first);
  }
  stream_->Unlock(region1, bytes1, region2, bytes2);
  return WriteResult::kDone;
}

void Win32LoopingSound::Restore() { stream_->Restore(); }

void Win32LoopingSound::Close() {
  // The device's release gives back its buffers with it.
  if (device_ != nullptr) device_->Release();
  device_ = nullptr;
  primary_ = nullptr;
  stream_ = nullptr;
}

}  // namespace zelvo
