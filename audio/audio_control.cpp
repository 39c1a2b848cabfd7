// Audio control and the stream's fill routine.
#include "audio/audio_control.h"

#include "audio/tick_mixer.h"

namespace zelvo {

namespace {
void RenderBlockRoutine(void* context) { RenderBlock(*static_cast<SoundOutput*>(context)); }
}  // namespace

void AudioInit(SoundOutput& output, LoopingSound& sound, StreamTiming& timing, TickCallback tickCallback,
               void* tickContext) {
  AudioReset(output.audio);
  output.audio.tickCallback = tickCallback;
  output.audio.tickContext = tickContext;
  // Without a device the intro plays on silent, and picks one up when one turns up where the backend's
  // devices can come and go.
  StreamInit(output.stream, sound, timing, RenderBlockRoutine, &output,
             sound.DeviceMayTurnUp() ? WithoutDevice::kLookLater : WithoutDevice::kNoStream);
  // Set even when the stream failed: a failed stream is known by its own initialised flag.
  output.audio.audioOk = 1;
}

void AudioStart(SoundOutput& output) {
  if (output.audio.audioOk == 0) return;
  StreamStart(output.stream);
}

void AudioKeepUp(SoundOutput& output, uint32_t nowMs) {
  if (output.audio.audioOk == 0) return;
  StreamKeepUp(output.stream, nowMs);
}

void AudioStop(SoundOutput& output) {
  if (output.audio.audioOk == 0) return;
  StreamStop(output.stream);
}

void RenderBlock(SoundOutput& output) {
  AudioState& audio = output.audio;
  if (audio.audioOk == 0) return;
  audio.writePosition = audio.outputBlock;
  for (int tick = 0; tick < kTicksPerBlock; ++tick) {
    MixTick(audio);
    ConvertTick(audio);
    audio.writePosition += kTickBytes;
  }
  StreamWriteBlock(output.stream, audio.outputBlock);
}

}  // namespace zelvo
