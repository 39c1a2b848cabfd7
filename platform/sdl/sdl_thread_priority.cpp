// The calling thread raised through SDL, which knows what the system grants.
#include "platform/sdl/sdl_thread_priority.h"

#include <SDL.h>

namespace zelvo {

GrantedPriority RaiseCurrentThreadPriority() {
  // On Linux SDL grants time-critical as the lowest nice value (-20), set directly or through
  // RealtimeKit. Its real-time variant (a hint) is left alone: without RealtimeKit it asks the kernel for
  // real-time priority 0, which fails, and it would fail SDL's own audio thread the same way.
  if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) == 0) {
    return GrantedPriority::kTimeCritical;
  }
  if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) == 0) {
    return GrantedPriority::kHigh;
  }
  return GrantedPriority::kNormal;
}

}  // namespace zelvo
