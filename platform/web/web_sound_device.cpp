// The sound device in a web page: the stream buffer's memory here, its playing copy in web_audio.js.
#include "platform/web/web_sound_device.h"

#include <emscripten.h>

namespace zelvo {

namespace {

// Also 0 when the page never set up window.zelvoAudio, which makes DirectSoundCreate fail.
EM_JS(int, zelvo_audio_running, (), { return (window.zelvoAudio && window.zelvoAudio.running()) ? 1 : 0; });
EM_JS(int, zelvo_audio_create, (int bytes), { return window.zelvoAudio.create(bytes) ? 1 : 0; });
EM_JS(void, zelvo_audio_close, (), { window.zelvoAudio.close(); });
EM_JS(void, zelvo_audio_play, (int looping), { window.zelvoAudio.play(looping !== 0); });
EM_JS(void, zelvo_audio_stop, (), { window.zelvoAudio.stop(); });
EM_JS(void, zelvo_audio_set_position, (int offset), { window.zelvoAudio.setPosition(offset); });
EM_JS(int, zelvo_audio_position, (), { return window.zelvoAudio.position(); });
// Copies the bytes out of the page's memory at once: the view is made afresh (memory may have grown).
EM_JS(void, zelvo_audio_write, (int offset, const void* bytes, int length), {
  window.zelvoAudio.write(offset, HEAP16.slice(bytes >> 1, (bytes + length) >> 1));
});

// Two channels of two bytes each.
constexpr uint32_t kFrameBytes = 4;   // 16-bit stereo

}  // namespace

bool WebSoundBuffer::Owns(const void* address, uint32_t bytes) const {
  const auto* at = static_cast<const uint8_t*>(address);
  // The range must lie wholly inside the buffer: with 1000 bytes, 4 bytes at offset 996 pass, 8 do
  // not.
  return at >= memory_ && at <= memory_ + bytes_ && bytes <= static_cast<uint32_t>(memory_ + bytes_ - at);
}

PlatformResult WebSoundBuffer::SetFormat(const WaveFormat& format) {
  // Only the primary takes a format; it is checked but not stored, since the stream buffer is
  // checked on its own at creation.
  if (!inUse_ || !primary_) return kGenericFailure;
  // The page's context mixes at 44100 Hz; the ring takes 16-bit stereo only.
  return format.wFormatTag == kWaveFormatPcm && format.nChannels == 2 && format.nSamplesPerSec == 44100 &&
                 format.wBitsPerSample == 16
             ? kOk
             : kGenericFailure;
}

PlatformResult WebSoundBuffer::SetCurrentPosition(uint32_t offset) {
  if (!inUse_ || primary_ || offset >= bytes_) return kGenericFailure;
  // Rounded down to a frame's start: offset 7 becomes 4.
  zelvo_audio_set_position(static_cast<int>(offset - offset % kFrameBytes));
  return kOk;
}

PlatformResult WebSoundBuffer::Play(uint32_t /*reserved*/, uint32_t /*priority*/, uint32_t flags) {
  if (!inUse_ || primary_) return kGenericFailure;
  // The looping flag is all that reaches the ring; reserved and priority are ignored.
  zelvo_audio_play((flags & kDsbplayLooping) != 0 ? 1 : 0);
  return kOk;
}

PlatformResult WebSoundBuffer::Stop() {
  if (!inUse_ || primary_) return kGenericFailure;
  zelvo_audio_stop();
  return kOk;
}

PlatformResult WebSoundBuffer::GetCurrentPosition(uint32_t* playCursor) {
  if (playCursor == nullptr || !inUse_ || primary_) return kGenericFailure;
  const int position = zelvo_audio_position();
  *playCursor = position >= 0 ? static_cast<uint32_t>(position) % bytes_ : 0;
  return kOk;
}

PlatformResult WebSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** audioPtr1, uint32_t* audioBytes1,
                                    void** audioPtr2, uint32_t* audioBytes2, uint32_t /*flags*/) {
  // The offset must be inside the buffer and the length between 1 and the whole buffer, so at most
  // one wrap is possible.
  if (audioPtr1 == nullptr || audioBytes1 == nullptr || !inUse_ || primary_ || offset >= bytes_ || bytes == 0 ||
      bytes > bytes_) {
    return kGenericFailure;
  }
  // The buffer's memory is never lost here. A range past the end wraps to the start.
  const uint32_t first = bytes < bytes_ - offset ? bytes : bytes_ - offset;
  *audioPtr1 = memory_ + offset;
  *audioBytes1 = first;
  // With 1000 bytes, offset 800 and 400 bytes: 200 bytes at 800, then 200 more from the start.
  if (audioPtr2 != nullptr) *audioPtr2 = first < bytes ? memory_ : nullptr;
  if (audioBytes2 != nullptr) *audioBytes2 = bytes - first;
  return kOk;
}

// Bytes written into memory_ reach playback only here, when they are handed to the ring.
PlatformResult WebSoundBuffer::Unlock(void* audioPtr1, uint32_t audioBytes1, void* audioPtr2, uint32_t audioBytes2) {
  if (!inUse_ || primary_) return kGenericFailure;
  // Whole frames only: the ring plays stereo frames.
  const auto hand = [this](const void* region, uint32_t bytes) {
    // Regions outside this buffer or shorter than a frame are skipped without failing the call.
    if (region == nullptr || bytes < kFrameBytes || !Owns(region, bytes)) return;
    const auto offset = static_cast<uint32_t>(static_cast<const uint8_t*>(region) - memory_);
    if (offset % kFrameBytes != 0) return;
    // A trailing part frame is dropped: 10 bytes send 8.
    zelvo_audio_write(static_cast<int>(offset), region, static_cast<int>(bytes - bytes % kFrameBytes));
  };
  hand(audioPtr1, audioBytes1);
  hand(audioPtr2, audioBytes2);
  return kOk;
}

// Restore succeeds while in use, since the buffer's memory is never lost here.
PlatformResult WebSoundBuffer::Restore() { return inUse_ ? kOk : kGenericFailure; }

// Only marks the buffer free; the page's ring is closed by WebSoundDevice::Release.
void WebSoundBuffer::Release() { inUse_ = false; }

PlatformResult WebSoundDevice::SetCooperativeLevel(WindowHandle window, uint32_t /*level*/) {
  // The level is ignored; only an open device and a non-null window are required.
  return open_ && window != nullptr ? kOk : kGenericFailure;
}

PlatformResult WebSoundDevice::CreateSoundBuffer(const SoundBufferDesc& desc, SoundBuffer** buffer) {
  if (buffer == nullptr) return kGenericFailure;
  *buffer = nullptr;
  if (!open_ || desc.dwSize != kSoundBufferDescBytes) return kGenericFailure;
  if ((desc.dwFlags & kDsbcapsPrimaryBuffer) != 0) {
    if (primary_.InUse()) return kGenericFailure;
    // The primary holds no memory (size 0); it exists to take SetFormat.
    primary_.Open(true, 0);
    *buffer = &primary_;
    return kOk;
  }
  const WaveFormat* format = desc.lpwfxFormat;
  if (stream_.InUse() || format == nullptr || format->wFormatTag != kWaveFormatPcm || format->nChannels != 2 ||
      format->nSamplesPerSec != 44100 || format->wBitsPerSample != 16 || desc.dwBufferBytes < kFrameBytes ||
      desc.dwBufferBytes > WebSoundBuffer::kCapacity || desc.dwBufferBytes % kFrameBytes != 0) {
    return kGenericFailure;
  }
  // The page's ring is made before the buffer is marked open, so a failure leaves the stream free.
  if (zelvo_audio_create(static_cast<int>(desc.dwBufferBytes)) == 0) return kGenericFailure;
  stream_.Open(false, desc.dwBufferBytes);
  *buffer = &stream_;
  return kOk;
}

void WebSoundDevice::Release() {
  // The buffers go with the device.
  if (stream_.InUse()) zelvo_audio_close();
  primary_.Release();
  stream_.Release();
  open_ = false;
}

PlatformResult WebSoundSystem::DirectSoundCreate(SoundDevice** device) {
  if (device == nullptr) return kGenericFailure;
  *device = nullptr;
  // Without a running AudioContext there is no device, and the program runs silent.
  if (device_.InUse() || zelvo_audio_running() == 0) return kGenericFailure;
  device_.Open();
  *device = &device_;
  return kOk;
}

}  // namespace zelvo
