// A scriptable display for tests: a flipping chain of two surfaces in memory (the flip swaps them, as a
// real chain does), a line pitch of the test's choosing, and every set-up step, lock, restore and flip
// able to fail or report a lost surface. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display_surface.h"
#include "platform/fake/fake_log.h"

namespace zelvo {

class FakeDisplayDevice;

class FakeSurface final : public DisplaySurface {
 public:
  FakeSurface(FakeLog& log, FakeDisplayDevice& device, bool isPrimary);
  PlatformResult Lock(SurfaceDesc& desc, uint32_t flags) override;
  PlatformResult Unlock(void* lpSurface) override;
  PlatformResult Flip(DisplaySurface* target, uint32_t flags) override;
  PlatformResult IsLost() override;
  PlatformResult Restore() override;
  PlatformResult GetAttachedSurface(uint32_t caps, DisplaySurface** attached) override;
  void Release() override;

  // Script, back buffer: the next count locks report kSurfaceLost (a Restore in between does not help).
  int loseNextLocks = 0;
  // The surface's memory is lost: locks (back) report kSurfaceLost until it is restored.
  bool lost = false;
  // Restore on this surface fails (returns kGenericFailure) and leaves it lost. Restoring the primary
  // restores the whole chain, the back buffer included.
  bool restoreFails = false;
  // Every lock fails with this result (kOk: locks work).
  PlatformResult lockFailure = kOk;
  // Script, primary: the next count flips report kSurfaceLost and leave the primary lost.
  int loseNextFlips = 0;
  // GetAttachedSurface answers with this.
  PlatformResult attachResult = kOk;

  // Observation.
  int locks = 0;
  int unlocks = 0;
  int restores = 0;
  int flips = 0;
  int isLostCalls = 0;
  bool locked = false;
  bool released = false;
  uint32_t lastLockFlags = 0;
  uint32_t lastFlipFlags = 0;

 private:
  FakeLog& log_;
  FakeDisplayDevice& device_;
  bool isPrimary_;
};

class FakeDisplayDevice final : public DisplayDevice {
 public:
  explicit FakeDisplayDevice(FakeLog& log);
  PlatformResult SetCooperativeLevel(WindowHandle window, uint32_t flags) override;
  PlatformResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
  PlatformResult CreateSurface(SurfaceDesc& desc, DisplaySurface** surface) override;
  void Release() override;

  // Script: the results of the set-up steps; the line pitch of the surfaces (at least 1600).
  PlatformResult cooperativeResult = kOk;
  PlatformResult modeResult = kOk;
  PlatformResult surfaceResult = kOk;
  int32_t pitch = 1600;

  // Observation.
  FakeSurface primary;
  FakeSurface backBuffer;
  WindowHandle cooperativeWindow = nullptr;
  uint32_t cooperativeFlags = 0;
  uint32_t modeWidth = 0;
  uint32_t modeHeight = 0;
  uint32_t modeBits = 0;
  SurfaceDesc createDesc = {};
  bool primaryCreated = false;
  bool backAttached = false;
  bool released = false;
  // Calls on the device or its surfaces after their release, and flips or locks out of order (must stay 0).
  int misuse = 0;

  // The memory of the surface that is the back buffer now, and of the one being shown (pitch x 600 bytes).
  std::vector<uint8_t>& BackMemory();
  std::vector<uint8_t>& ShownMemory();
  // Swaps the two, as a flip does.
  void SwapChain();
  // Frames shown by a successful flip.
  int shownFrames = 0;

 private:
  FakeLog& log_;
  std::vector<uint8_t> memory_[2];
  int back_ = 1;
};

class FakeDisplaySystem final : public DisplaySystem {
 public:
  explicit FakeDisplaySystem(FakeLog& log);
  PlatformResult DirectDrawCreate(DisplayDevice** device) override;

  // Script: DirectDrawCreate answers with this.
  PlatformResult createResult = kOk;
  FakeDisplayDevice device;

 private:
  FakeLog& log_;
};

}  // namespace zelvo
