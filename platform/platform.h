// The platform seam as one bundle: the window, the screen, the looping sound and the stream's timing.
// A backend (SDL2, Win32, the web page, the test fakes) provides one object of each.
#pragma once

#include "platform/looping_sound.h"
#include "platform/screen.h"
#include "platform/stream_timing.h"
#include "platform/window.h"

namespace zelvo {

struct Platform {
  Window& window;
  Screen& screen;
  LoopingSound& sound;
  StreamTiming& timing;
};

}  // namespace zelvo
