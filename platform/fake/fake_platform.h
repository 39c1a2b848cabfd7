// All test fakes together, sharing one call log, and the Platform bundle that hands them out.
#pragma once

#include "platform/fake/fake_log.h"
#include "platform/fake/fake_looping_sound.h"
#include "platform/fake/fake_screen.h"
#include "platform/fake/fake_stream_timing.h"
#include "platform/fake/fake_window.h"
#include "platform/platform.h"

namespace zelvo {

struct FakePlatform {
  FakeLog log;
  FakeWindow window{log};
  FakeScreen screen{log, window};
  FakeLoopingSound sound{log};
  // Last, so that it goes first: the stream thread is joined while the others still exist.
  FakeStreamTiming timing{log};

  // The seam over these fakes.
  Platform platform() { return Platform{window, screen, sound, timing}; }
};

}  // namespace zelvo
