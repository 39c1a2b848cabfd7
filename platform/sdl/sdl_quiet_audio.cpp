// The SDL sound set-up with the error output diverted while drivers probe and devices open.
#include "platform/sdl/sdl_quiet_audio.h"

#include "platform/sdl/quiet_error_output.h"

namespace zelvo {

bool SdlInitAudioQuietly() {
  const QuietErrorOutput quiet;
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SDL_AudioDeviceID SdlOpenAudioQuietly(const SDL_AudioSpec& want, SDL_AudioSpec& have) {
  const QuietErrorOutput quiet;
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

}  // namespace zelvo
