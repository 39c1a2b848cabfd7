// The platform layer as one bundle: the four systems the program shell hands down to the display, the
// sound stream and itself. A backend (SDL2, Win32, the test fakes) provides one object of each.
#pragma once

#include "platform/display_surface.h"
#include "platform/sound_device.h"
#include "platform/stream_timing.h"
#include "platform/window_system.h"

namespace zelvo {

struct Platform {
  WindowSystem& window;
  DisplaySystem& display;
  SoundSystem& sound;
  ThreadSystem& threads;
};

}  // namespace zelvo
