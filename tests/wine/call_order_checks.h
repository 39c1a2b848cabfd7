// The order and the arguments of zelvo.exe's calls into Windows, as a Wine trace of one run shows them:
// the window before the display, the display's set-up, the pointer, the sound tied to the window in
// front, the stream's timing, the start, the frames, the quit posted again and the shutdown; the stream
// thread's calls; the window procedure's hand-over to DefWindowProcA. Host-side test tool.
#pragma once

#include <vector>

#include "tests/wine/call_trace.h"

namespace zelvo::wine {

// One named check's outcome.
struct CallCheck {
  bool ok;
  const char* name;
  std::string details;
};

// Checks calls (ReadCalls of one run that ended with a quit carrying exitCode: Esc gives 0 after a key
// other than Esc was pressed, a WM_QUIT posted from elsewhere its own wParam).
std::vector<CallCheck> CheckCallOrder(const std::vector<TracedCall>& calls, int exitCode);

}  // namespace zelvo::wine
