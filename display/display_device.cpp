// The display device: set-up with its five messages, the lock with its lost-surface retry, the flip,
// the presentation of one frame and the release.
#include "display/display_device.h"

#include "display/frame_blit.h"

namespace zelvo {

namespace {

constexpr uint32_t kReleasePause = 100;   // ms after the release

bool Fail(DisplayState& display, const char* message) {
  display.window->ShowMessage(message, kDisplayCaption);
  return false;
}

// The message for each step of opening the screen that can fail.
const char* OpenFailureMessage(ScreenOpen result) {
  switch (result) {
    case ScreenOpen::kNoDevice:
      return kInitDirectDrawFailed;
    case ScreenOpen::kNotExclusive:
      return kCooperativeLevelFailed;
    case ScreenOpen::kNoMode:
      return kDisplayModeFailed;
    case ScreenOpen::kNoFront:
      return kPrimarySurfaceFailed;
    case ScreenOpen::kNoBackBuffer:
    case ScreenOpen::kOpen:
      break;
  }
  return kSecondarySurfaceFailed;
}

}  // namespace

bool InitDisplay(DisplayState& display, Screen& screen, Window& window) {
  display.window = &window;
  display.screen = &screen;   // from here on ReleaseDisplay closes what the open made
  const ScreenOpen result = screen.Open();
  if (result != ScreenOpen::kOpen) return Fail(display, OpenFailureMessage(result));
  return true;
}

LockOutcome LockBackBuffer(DisplayState& display) {
  Screen& screen = *display.screen;
  for (int tries = 0; tries < kLockTries; ++tries) {
    switch (screen.Lock(display.lock)) {
      case LockResult::kReady:
        return LockOutcome::kLocked;
      case LockResult::kLost:
        // The back buffer was made together with the front one; when it cannot be restored on its own,
        // restoring the front buffer brings back both.
        if (!screen.RestoreBackBuffer()) screen.RestoreFront();
        break;
      case LockResult::kFailed:
        Fail(display, kLockSurfaceFailed);
        return LockOutcome::kFailed;
    }
  }
  return LockOutcome::kLost;
}

void FlipFrame(DisplayState& display) {
  Screen& screen = *display.screen;
  screen.Unlock();
  if (screen.Flip() == FlipResult::kLost) {
    // That frame is not shown; the next one flips as usual.
    if (screen.FrontLost()) screen.RestoreFront();
  }
}

bool PresentFrame(DisplayState& display, IntroVisuals& visuals, FrameBuffer& frame, const ColourTable& colours,
                  uint32_t activeFlag) {
  ComposeFrame(visuals, frame, activeFlag, display.window->Milliseconds());
  // A screen that draws the frame itself (a web page's) takes it as it is; the others get the blit.
  if (display.screen->ShowIndexedFrame(frame, colours)) return true;
  switch (LockBackBuffer(display)) {
    case LockOutcome::kLocked:
      break;
    case LockOutcome::kLost:
      // Without a flip nothing waits for the display: pause, so the loop does not spin while lost.
      display.window->Sleep(kLostFramePause);
      return true;
    case LockOutcome::kFailed:
      return false;
  }
  BlitFrame(frame, colours, display.lock.pixels, display.lock.pitch);
  FlipFrame(display);
  return true;
}

void ReleaseDisplay(DisplayState& display) {
  if (display.screen == nullptr) return;
  display.screen->Close();
  display.screen = nullptr;
  display.window->Sleep(kReleasePause);
}

}  // namespace zelvo
