// The looping sound in a web page: the calls into web_audio.js's ring.
#include "platform/web/web_looping_sound.h"

#include <emscripten.h>

namespace zelvo {

namespace {

EM_JS(int, zelvo_audio_running, (), { return (window.zelvoAudio && window.zelvoAudio.running()) ? 1 : 0; });
EM_JS(int, zelvo_audio_create, (int bytes), { return window.zelvoAudio.create(bytes) ? 1 : 0; });
EM_JS(void, zelvo_audio_close, (), { window.zelvoAudio.close(); });
EM_JS(void, zelvo_audio_play, (), { window.zelvoAudio.play(); });
EM_JS(void, zelvo_audio_stop, (), { window.zelvoAudio.stop(); });
EM_JS(void, zelvo_audio_set_position, (int offset), { window.zelvoAudio.setPosition(offset); });
EM_JS(int, zelvo_audio_position, (), { return window.zelvoAudio.position(); });
// Copies the bytes out of the page's memory at once (memory may grow later), into samples of their own
// whatever the alignment of bytes.
EM_JS(void, zelvo_audio_write, (int offset, const void* bytes, int length), {
  window.zelvoAudio.write(offset, new Int16Array(HEAPU8.slice(bytes, bytes + length).buffer));
});

}  // namespace

bool WebLoopingSound::Open(uint32_t bytes) {
  if (bytes_ != 0 || bytes < kStreamFrameBytes || bytes > kCapacity || bytes % kStreamFrameBytes != 0) return false;
  if (zelvo_audio_running() == 0 || zelvo_audio_create(static_cast<int>(bytes)) == 0) return false;
  bytes_ = bytes;
  return true;
}

void WebLoopingSound::Rewind() {
  if (bytes_ != 0) zelvo_audio_set_position(0);
}

void WebLoopingSound::Play() {
  if (bytes_ != 0) zelvo_audio_play();
}

void WebLoopingSound::Stop() {
  if (bytes_ != 0) zelvo_audio_stop();
}

uint32_t WebLoopingSound::PlayPosition() {
  if (bytes_ == 0) return 0;
  const int position = zelvo_audio_position();
  return position >= 0 ? static_cast<uint32_t>(position) % bytes_ : 0;
}

WriteResult WebLoopingSound::Write(uint32_t offset, const uint8_t* data, uint32_t count) {
  if (bytes_ == 0 || data == nullptr || offset >= bytes_ || count > bytes_ - offset) return WriteResult::kFailed;
  // Whole frames only: the ring plays stereo frames.
  if (offset % kStreamFrameBytes != 0 || count < kStreamFrameBytes) return WriteResult::kFailed;
  zelvo_audio_write(static_cast<int>(offset), data, static_cast<int>(count - count % kStreamFrameBytes));
  return WriteResult::kDone;
}

void WebLoopingSound::Close() {
  if (bytes_ == 0) return;
  zelvo_audio_close();
  bytes_ = 0;
}

}  // namespace zelvo
