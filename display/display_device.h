// The display device and the presentation of frames: sets up the exclusive 800 x 600 x 16 mode with a
// flipping primary and one back buffer, and once per frame composes, locks the back buffer, blows the
// FrameBuffer up 2 x 2 into it, unlocks and flips. Lost surfaces are restored without a message; every
// other failure is shown in a message box and reported to the caller, which ends the program.
#pragma once

#include <cstdint>

#include "display/colour_table.h"
#include "platform/display_surface.h"
#include "platform/window_system.h"
#include "visuals/frame_buffer.h"
#include "visuals/frame_composer.h"

namespace zelvo {

// One per program.
struct DisplayState {
  DisplayDevice* directDraw;     // none before InitDisplay and after ReleaseDisplay
  DisplaySurface* primary;       // the front of the flipping chain
  DisplaySurface* backBuffer;    // attached to primary; all drawing goes here
  SurfaceDesc surfaceDesc;       // creates the primary, and after every lock holds lPitch and lpSurface
  WindowHandle ownerWindow;      // owns the message boxes; the window of the cooperative level
  WindowSystem* windows;         // message boxes, clock and sleep
};

// Tries a lost back buffer this many times per frame before the frame is dropped.
constexpr int kLockTries = 16;
// Pause after a frame dropped for a surface that stays lost, so that the loop does not spin.
constexpr uint32_t kLostFramePause = 10;

// The six failure messages, shown under the caption "Zelvo!".
inline constexpr char kDisplayCaption[] = "Zelvo!";
inline constexpr char kInitDirectDrawFailed[] = "Couldn't init DirectDraw";
inline constexpr char kCooperativeLevelFailed[] = "Couldn't set DirectDraw cooperative level";
inline constexpr char kDisplayModeFailed[] = "Couldn't set display mode";
inline constexpr char kPrimarySurfaceFailed[] = "Couldn't create primary surface";
inline constexpr char kSecondarySurfaceFailed[] = "Couldn't create secondary surface";
inline constexpr char kLockSurfaceFailed[] = "Couldn't lock surface";

// Sets up the display for owner in five steps. Returns true when all succeeded; on the first failure
// shows its message (owner, "Zelvo!", MB_OK) and returns false with the state as far as it came.
bool InitDisplay(DisplayState& display, DisplaySystem& system, WindowSystem& windows, WindowHandle owner);

// How a lock of the back buffer ended.
enum class LockOutcome {
  kLocked,    // locked: surfaceDesc holds lPitch and lpSurface
  kLost,      // still lost after kLockTries restores: nothing locked, the frame is to be dropped
  kFailed,    // any other failure: "Couldn't lock surface" has been shown
};

// Locks the whole back buffer; a lost surface is restored (the whole chain when the back buffer alone
// cannot be) and locked again, at most kLockTries times.
LockOutcome LockBackBuffer(DisplayState& display);

// Unlocks the back buffer and flips. A lost flip restores the primary if it is still lost and drops
// the frame; other flip results are ignored.
void FlipFrame(DisplayState& display);

// Composes (ComposeFrame with activeFlag and the millisecond clock), locks, blits and flips. Returns
// false only after a lock failure other than a lost surface, whose message has then been shown.
bool PresentFrame(DisplayState& display, IntroVisuals& visuals, FrameBuffer& frame, const ColourTable& colours,
                  uint32_t activeFlag);

// If set up: releases the back buffer, the primary and the device, in that order, clearing each
// reference, then pauses 100 ms. Otherwise nothing.
void ReleaseDisplay(DisplayState& display);

}  // namespace zelvo
