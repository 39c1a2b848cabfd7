// The display device: set-up with its five messages, the lock with its lost-surface retry, the flip,
// the presentation of one frame and the release.
#include "display/display_device.h"

#include "display/frame_blit.h"

namespace zelvo {

namespace {

constexpr uint32_t kPrimaryCaps = kDdscapsPrimarySurface | kDdscapsFlip | kDdscapsComplex | kDdscapsVideoMemory;
constexpr uint32_t kReleasePause = 100;   // ms after the release

bool Fail(DisplayState& display, const char* message) {
  display.windows->MessageBoxA(display.ownerWindow, message, kDisplayCaption, kMbOk);
  return false;
}

}  // namespace

bool InitDisplay(DisplayState& display, DisplaySystem& system, WindowSystem& windows, WindowHandle owner) {
  display.ownerWindow = owner;
  display.windows = &windows;
  if (system.DirectDrawCreate(&display.directDraw) != kOk) return Fail(display, kInitDirectDrawFailed);
  if (display.directDraw->SetCooperativeLevel(owner, kDdsclExclusive | kDdsclFullscreen) != kOk) {
    return Fail(display, kCooperativeLevelFailed);
  }
  if (display.directDraw->SetDisplayMode(kDisplayModeWidth, kDisplayModeHeight, kDisplayModeBitsPerPixel) != kOk) {
    return Fail(display, kDisplayModeFailed);
  }
  SurfaceDesc& desc = display.surfaceDesc;
  desc = SurfaceDesc{};
  desc.dwSize = kSurfaceDescBytes;
  desc.dwFlags = kDdsdCaps | kDdsdBackBufferCount;
  desc.ddsCaps = kPrimaryCaps;
  desc.dwBackBufferCount = 1;
  if (display.directDraw->CreateSurface(desc, &display.primary) != kOk) return Fail(display, kPrimarySurfaceFailed);
  desc.dwSize = kSurfaceDescBytes;
  desc.ddsCaps = kDdscapsBackBuffer;
  if (display.primary->GetAttachedSurface(desc.ddsCaps, &display.backBuffer) != kOk) {
    return Fail(display, kSecondarySurfaceFailed);
  }
  return true;
}

LockOutcome LockBackBuffer(DisplayState& display) {
  for (int tries = 0; tries < kLockTries; ++tries) {
    const PlatformResult result = display.backBuffer->Lock(display.surfaceDesc, kDdlockWait);
    if (result == kOk) return LockOutcome::kLocked;
    if (result != kSurfaceLost) {
      Fail(display, kLockSurfaceFailed);
      return LockOutcome::kFailed;
    }
    // The back buffer was made together with the primary as one chain; when it cannot be restored on
    // its own, restoring the primary brings back the whole chain.
    if (display.backBuffer->Restore() != kOk) static_cast<void>(display.primary->Restore());
  }
  return LockOutcome::kLost;
}

void FlipFrame(DisplayState& display) {
  static_cast<void>(display.backBuffer->Unlock(display.surfaceDesc.lpSurface));
  if (display.primary->Flip(nullptr, kDdflipWait) == kSurfaceLost) {
    // That frame is not shown; the next one flips as usual.
    if (display.primary->IsLost() != kOk) static_cast<void>(display.primary->Restore());
  }
}

bool PresentFrame(DisplayState& display, IntroVisuals& visuals, FrameBuffer& frame, const ColourTable& colours,
                  uint32_t activeFlag) {
  ComposeFrame(visuals, frame, activeFlag, display.windows->GetTickCount());
  display.surfaceDesc.dwSize = kSurfaceDescBytes;
  display.surfaceDesc.dwFlags = kDdsdPitch;
  switch (LockBackBuffer(display)) {
    case LockOutcome::kLocked:
      break;
    case LockOutcome::kLost:
      // Without a flip nothing waits for the display: pause, so the loop does not spin while lost.
      display.windows->Sleep(kLostFramePause);
      return true;
    case LockOutcome::kFailed:
      return false;
  }
  BlitFrame(frame, colours, static_cast<uint8_t*>(display.surfaceDesc.lpSurface), display.surfaceDesc.lPitch);
  FlipFrame(display);
  return true;
}

void ReleaseDisplay(DisplayState& display) {
  if (display.directDraw == nullptr) return;
  if (display.backBuffer != nullptr) {
    display.backBuffer->Release();
    display.backBuffer = nullptr;
  }
  if (display.primary != nullptr) {
    display.primary->Release();
    display.primary = nullptr;
  }
  display.directDraw->Release();
  display.directDraw = nullptr;
  display.windows->Sleep(kReleasePause);
}

}  // namespace zelvo
