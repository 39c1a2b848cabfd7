// SDL's sound output opened without the sound libraries' noise: with no sound server and no sound card,
// PulseAudio and ALSA write a dozen lines of their own to the error output; the caller says it once,
// in its own words, instead.
#pragma once

#include <SDL.h>

namespace zelvo {

// Starts SDL's audio subsystem with the libraries' messages kept off the error output; true when a
// driver started (else SDL_GetError tells why).
bool SdlInitAudioQuietly();

// SDL_OpenAudioDevice on the default device (no format changes allowed) with the libraries' messages
// kept off the error output: the device id, or 0 when no device opens (SDL_GetError tells why).
SDL_AudioDeviceID SdlOpenAudioQuietly(const SDL_AudioSpec& want, SDL_AudioSpec& have);

}  // namespace zelvo
