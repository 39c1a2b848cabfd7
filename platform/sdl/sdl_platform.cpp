// The program's one SdlPlatform, kept alive until the process is gone.
#include "platform/sdl/sdl_platform.h"

#include <new>

namespace zelvo {

SdlPlatform& TheSdlPlatform() {
  alignas(SdlPlatform) static unsigned char storage[sizeof(SdlPlatform)];
  // Never destroyed on purpose: a destructor at exit would pull the event, the threads and the sound
  // buffer away under threads that still run (and std::thread ends the process if one is joinable).
  static SdlPlatform* const platform = new (storage) SdlPlatform;
  return *platform;
}

}  // namespace zelvo
