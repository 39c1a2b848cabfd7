// What every part of the platform layer shares: result codes as the Windows platform reports them, the
// window handle, and the wait results. The program's logic reads these like the platform's own values, so
// a backend on another system translates its failures into the same numbers.
#pragma once

#include <cstdint>

namespace zelvo {

// A platform result: 0 is success, anything else a failure. The named failures are the ones the logic
// reacts to; every other failure is "not 0". Constants are spelled kName because the Windows headers
// define the platform's own spellings (DD_OK, WAIT_TIMEOUT...) as macros.
using PlatformResult = uint32_t;

constexpr PlatformResult kOk = 0;                        // DD_OK, DS_OK
constexpr PlatformResult kSurfaceLost = 0x887601C2;      // DDERR_SURFACELOST: the surface's memory was lost
constexpr PlatformResult kBufferLost = 0x88780096;       // DSERR_BUFFERLOST: the sound buffer's memory was lost
constexpr PlatformResult kGenericFailure = 0x80004005;   // E_FAIL: any other failure

// Results of a timed wait on an event or a thread.
constexpr uint32_t kWaitObject0 = 0;       // WAIT_OBJECT_0: the event was pulsed / the thread ended
constexpr uint32_t kWaitTimeout = 0x102;   // WAIT_TIMEOUT: the time ran out first

// A window of the window system (HWND on Windows). Null is "no window".
using WindowHandle = void*;

}  // namespace zelvo
