// Audio control and the stream's fill routine.
#include "audio/audio_control.h"

#include "audio/tick_mixer.h"

namespace zelvo {

namespace {
void RenderBlockRoutine(void* context) { RenderBlock(*static_cast<SoundOutput*>(context)); }
}  // namespace

void AudioInit(SoundOutput& output, SoundSystem& sound, ThreadSystem& threads, TickCallback tickCallback,
               void* tickContext, WindowHandle window) {
  AudioReset(output.audio);
  output.audio.tickCallback = tickCallback;
  output.audio.tickContext = tickContext;
  StreamInit(output.stream, sound, threads, RenderBlockRoutine, &output, window);
  // Set even when the stream failed: a failed stream is known by its own initialised flag.
  output.audio.audioOk = 1;
}

void AudioStart(SoundOutput& output) {
  if (output.audio.audioOk == 0) return;
  output.audio.running = 1;
  StreamStart(output.stream);
}

void AudioStop(SoundOutput& output) {
  if (output.audio.audioOk == 0) return;
  output.audio.running = 0;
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
