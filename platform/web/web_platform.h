// The web backend as one object: the window, the screen, the looping sound and the stream's timing of a
// page. A page's entry keeps one in static storage and hands View() to the program.
#pragma once

#include "platform/platform.h"
#include "platform/web/web_looping_sound.h"
#include "platform/web/web_screen.h"
#include "platform/web/web_stream_timing.h"
#include "platform/web/web_window.h"

namespace zelvo {

struct WebPlatform {
  WebWindow window;
  WebScreen screen;
  WebLoopingSound sound;
  WebStreamTiming timing;

  // The platform seam's view of this backend.
  Platform View() { return Platform{window, screen, sound, timing}; }
};

}  // namespace zelvo
