// DirectSound glue: translates the layer's records into the platform's (DSBUFFERDESC, WAVEFORMATEX) and
// passes every result through unchanged, so DSERR_BUFFERLOST reaches the stream as kBufferLost.
#include "platform/win32/win32_sound_device.h"

namespace zelvo {

namespace {

PlatformResult Result(HRESULT result) { return static_cast<PlatformResult>(result); }

WAVEFORMATEX ToWaveFormatEx(const WaveFormat& format) {
  WAVEFORMATEX platformFormat{};
  platformFormat.wFormatTag = format.wFormatTag;
  platformFormat.nChannels = format.nChannels;
  platformFormat.nSamplesPerSec = format.nSamplesPerSec;
  platformFormat.nAvgBytesPerSec = format.nAvgBytesPerSec;
  platformFormat.nBlockAlign = format.nBlockAlign;
  platformFormat.wBitsPerSample = format.wBitsPerSample;
  platformFormat.cbSize = format.cbSize;
  return platformFormat;
}

}  // namespace

PlatformResult Win32SoundBuffer::SetFormat(const WaveFormat& format) {
  WAVEFORMATEX platformFormat = ToWaveFormatEx(format);
  return Result(buffer_->SetFormat(&platformFormat));
}

PlatformResult Win32SoundBuffer::SetCurrentPosition(uint32_t offset) {
  return Result(buffer_->SetCurrentPosition(offset));
}

PlatformResult Win32SoundBuffer::Play(uint32_t reserved, uint32_t priority, uint32_t flags) {
  return Result(buffer_->Play(reserved, priority, flags));
}

PlatformResult Win32SoundBuffer::Stop() { return Result(buffer_->Stop()); }

PlatformResult Win32SoundBuffer::GetCurrentPosition(uint32_t* playCursor) {
  DWORD play = 0;
  const HRESULT result = buffer_->GetCurrentPosition(&play, nullptr);
  *playCursor = play;
  return Result(result);
}

PlatformResult Win32SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** audioPtr1, uint32_t* audioBytes1,
                                      void** audioPtr2, uint32_t* audioBytes2, uint32_t flags) {
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  *audioPtr1 = nullptr;
  *audioPtr2 = nullptr;
  const HRESULT result = buffer_->Lock(offset, bytes, audioPtr1, &bytes1, audioPtr2, &bytes2, flags);
  *audioBytes1 = bytes1;
  *audioBytes2 = bytes2;
  return Result(result);
}

PlatformResult Win32SoundBuffer::Unlock(void* audioPtr1, uint32_t audioBytes1, void* audioPtr2,
                                        uint32_t audioBytes2) {
  return Result(buffer_->Unlock(audioPtr1, audioBytes1, audioPtr2, audioBytes2));
}

PlatformResult Win32SoundBuffer::Restore() { return Result(buffer_->Restore()); }

void Win32SoundBuffer::Release() {
  if (buffer_ != nullptr) {
    buffer_->Release();
    buffer_ = nullptr;
  }
}

PlatformResult Win32SoundDevice::SetCooperativeLevel(WindowHandle window, uint32_t level) {
  return Result(device_->SetCooperativeLevel(static_cast<HWND>(window), level));
}

PlatformResult Win32SoundDevice::CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) {
  *buffer = nullptr;
  Win32SoundBuffer* slot = nullptr;
  for (Win32SoundBuffer& candidate : buffers_) {
    if (!candidate.InUse()) {
      slot = &candidate;
      break;
    }
  }
  if (slot == nullptr) {
    return Result(DSERR_OUTOFMEMORY);
  }
  // The layer's description is the DSBUFFERDESC without its 3D-algorithm field (dwSize 20 on 32-bit
  // Windows). Its size here is the platform's DSBUFFERDESC1: 24 bytes on x64, where the format pointer
  // is 8 bytes wide and DirectSound refuses 20 (DSERR_INVALIDPARAM).
  WAVEFORMATEX format{};
  DSBUFFERDESC platformDesc{};
  platformDesc.dwSize = sizeof(DSBUFFERDESC1);
  platformDesc.dwFlags = desc.dwFlags;
  platformDesc.dwBufferBytes = desc.dwBufferBytes;
  platformDesc.dwReserved = desc.dwReserved;
  if (desc.lpwfxFormat != nullptr) {
    format = ToWaveFormatEx(*desc.lpwfxFormat);
    platformDesc.lpwfxFormat = &format;   // DirectSound keeps its own copy
  }
  IDirectSoundBuffer* platformBuffer = nullptr;
  const HRESULT result = device_->CreateSoundBuffer(&platformDesc, &platformBuffer, nullptr);
  if (result != DS_OK || platformBuffer == nullptr) {
    return result != DS_OK ? Result(result) : kGenericFailure;
  }
  slot->Adopt(platformBuffer);
  *buffer = slot;
  return kOk;
}

void Win32SoundDevice::Release() {
  // Buffers still held go first, in the reverse order of their creation, then the device: no buffer
  // pointer outlives the device it belongs to.
  buffers_[1].Release();
  buffers_[0].Release();
  if (device_ != nullptr) {
    device_->Release();
    device_ = nullptr;
  }
}

PlatformResult Win32SoundSystem::DirectSoundCreate(SoundDevice** device) {
  *device = nullptr;
  if (device_.InUse()) {
    return Result(DSERR_ALLOCATED);
  }
  IDirectSound* platformDevice = nullptr;
  // Default device (null), no aggregation. The import is by ordinal 1 of dsound.dll.
  const HRESULT result = ::DirectSoundCreate(nullptr, &platformDevice, nullptr);
  if (result != DS_OK || platformDevice == nullptr) {
    return result != DS_OK ? Result(result) : kGenericFailure;
  }
  device_.Adopt(platformDevice);
  *device = &device_;
  return kOk;
}

}  // namespace zelvo
