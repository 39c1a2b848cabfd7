// All test fakes together, sharing one call log, and the Platform bundle that hands them out.
#pragma once

#include "platform/fake/fake_display.h"
#include "platform/fake/fake_log.h"
#include "platform/fake/fake_sound.h"
#include "platform/fake/fake_threads.h"
#include "platform/fake/fake_window.h"
#include "platform/platform.h"

namespace zelvo {

struct FakePlatform {
  FakeLog log;
  FakeWindowSystem window{log};
  FakeDisplaySystem display{log};
  FakeSoundSystem sound{log};
  FakeThreadSystem threads{log};

  Platform platform() { return Platform{window, display, sound, threads}; }
};

}  // namespace zelvo
