// The web backend as one object: the four systems of the platform layer in a page. A page's entry
// keeps one in static storage and hands View() to the intro.
#pragma once

#include "platform/platform.h"
#include "platform/web/web_display.h"
#include "platform/web/web_sound_device.h"
#include "platform/web/web_thread_system.h"
#include "platform/web/web_window_system.h"

namespace zelvo {

struct WebPlatform {
  WebWindowSystem window;
  WebDisplaySystem display;
  WebSoundSystem sound;
  WebThreadSystem threads;

  // The platform layer's view of this backend.
  Platform View() { return Platform{window, display, sound, threads}; }
};

}  // namespace zelvo
