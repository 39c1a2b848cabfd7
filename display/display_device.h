// The display device and the presentation of frames: opens the 800 x 600 x 16 screen with a front and a
// back buffer, and once per frame composes, locks the back buffer, blows the FrameBuffer up 2 x 2 into
// it, unlocks and flips. Lost buffers are restored without a message; every other failure is shown in a
// message box and reported to the caller, which ends the program.
#pragma once

#include <cstdint>

#include "display/colour_table.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "visuals/frame_buffer.h"
#include "visuals/frame_composer.h"

namespace zelvo {

// One per program.
struct DisplayState {
  Screen* screen;      // none before InitDisplay and after ReleaseDisplay
  ScreenLock lock;     // after every lock: the first pixel and the pitch, for the blit
  Window* window;      // owns the message boxes; the clock and the pauses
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

// Opens the screen for the window. Returns true when it opened; otherwise shows the message of the step
// that failed (owned by the window, caption "Zelvo!") and returns false with the screen as far as it came.
bool InitDisplay(DisplayState& display, Screen& screen, Window& window);

// How a lock of the back buffer ended.
enum class LockOutcome {
  kLocked,    // locked: lock holds the first pixel and the pitch
  kLost,      // still lost after kLockTries restores: nothing locked, the frame is to be dropped
  kFailed,    // any other failure: "Couldn't lock surface" has been shown
};

// Locks the whole back buffer; a lost one is restored (with the front buffer when the back buffer alone
// cannot be) and locked again, at most kLockTries times.
LockOutcome LockBackBuffer(DisplayState& display);

// Unlocks the back buffer and flips. A lost flip restores the front buffer if it is still lost and
// drops the frame.
void FlipFrame(DisplayState& display);

// Composes (ComposeFrame with activeFlag and the millisecond clock), then hands the frame to a screen that
// draws it itself (Screen::ShowIndexedFrame) or else locks, blits and flips. Returns
// false only after a lock failure other than a lost buffer, whose message has then been shown.
bool PresentFrame(DisplayState& display, IntroVisuals& visuals, FrameBuffer& frame, const ColourTable& colours,
                  uint32_t activeFlag);

// If set up: closes the screen (the back buffer, the front buffer, the device, in that order) and clears
// the reference, then pauses 100 ms. Otherwise nothing.
void ReleaseDisplay(DisplayState& display);

}  // namespace zelvo
