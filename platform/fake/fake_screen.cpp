// The test fakes of the display device and its flipping chain.
#include "platform/fake/fake_display.h"

#include <string>

namespace zelvo {

FakeSurface::FakeSurface(FakeLog& log, FakeDisplayDevice& device, bool isPrimary)
    : log_(log), device_(device), isPrimary_(isPrimary) {}

PlatformResult FakeSurface::Lock(SurfaceDesc& desc, uint32_t flags) {
  if (released || device_.released) ++device_.misuse;
  ++locks;
  lastLockFlags = flags;
  log_.Add(isPrimary_ ? "primary.Lock" : "back.Lock");
  if (isPrimary_ || locked) {
    ++device_.misuse;
    return kGenericFailure;
  }
  if (loseNextLocks > 0) {
    --loseNextLocks;
    lost = true;
    return kSurfaceLost;
  }
  if (lost) return kSurfaceLost;
  if (lockFailure != kOk) return lockFailure;
  desc.lPitch = device_.pitch;
  desc.lpSurface = device_.BackMemory().data();
  locked = true;
  return kOk;
}

PlatformResult FakeSurface::Unlock(void* lpSurface) {
  if (released || device_.released) ++device_.misuse;
  ++unlocks;
  log_.Add(isPrimary_ ? "primary.Unlock" : "back.Unlock");
  if (!locked || lpSurface != device_.BackMemory().data()) {
    ++device_.misuse;
    return kGenericFailure;
  }
  locked = false;
  return kOk;
}

PlatformResult FakeSurface::Flip(DisplaySurface* target, uint32_t flags) {
  if (released || device_.released) ++device_.misuse;
  ++flips;
  lastFlipFlags = flags;
  log_.Add("primary.Flip");
  if (!isPrimary_ || target != nullptr || device_.backBuffer.locked) {
    ++device_.misuse;
    return kGenericFailure;
  }
  if (loseNextFlips > 0) {
    --loseNextFlips;
    lost = true;
    return kSurfaceLost;
  }
  if (lost) return kSurfaceLost;
  device_.SwapChain();
  ++device_.shownFrames;
  return kOk;
}

PlatformResult FakeSurface::IsLost() {
  ++isLostCalls;
  return lost ? kSurfaceLost : kOk;
}

PlatformResult FakeSurface::Restore() {
  if (released || device_.released) ++device_.misuse;
  ++restores;
  log_.Add(isPrimary_ ? "primary.Restore" : "back.Restore");
  if (restoreFails) return kGenericFailure;
  lost = false;
  if (isPrimary_) device_.backBuffer.lost = false;   // the chain comes back as a whole
  return kOk;
}

PlatformResult FakeSurface::GetAttachedSurface(uint32_t caps, DisplaySurface** attached) {
  log_.Add("primary.GetAttachedSurface " + std::to_string(caps));
  *attached = nullptr;
  if (!isPrimary_) ++device_.misuse;
  if (attachResult != kOk) return attachResult;
  *attached = &device_.backBuffer;
  device_.backAttached = true;
  return kOk;
}

void FakeSurface::Release() {
  if (released || device_.released) ++device_.misuse;
  released = true;
  log_.Add(isPrimary_ ? "primary.Release" : "back.Release");
}

FakeDisplayDevice::FakeDisplayDevice(FakeLog& log)
    : primary(log, *this, true), backBuffer(log, *this, false), log_(log) {}

PlatformResult FakeDisplayDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  cooperativeWindow = window;
  cooperativeFlags = flags;
  log_.Add("display.SetCooperativeLevel " + std::to_string(flags));
  return cooperativeResult;
}

PlatformResult FakeDisplayDevice::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  modeWidth = width;
  modeHeight = height;
  modeBits = bitsPerPixel;
  log_.Add("display.SetDisplayMode " + std::to_string(width) + " " + std::to_string(height) + " " +
           std::to_string(bitsPerPixel));
  return modeResult;
}

PlatformResult FakeDisplayDevice::CreateSurface(SurfaceDesc& desc, DisplaySurface** surface) {
  createDesc = desc;
  log_.Add("display.CreateSurface");
  *surface = nullptr;
  if (surfaceResult != kOk) return surfaceResult;
  const size_t bytes = static_cast<size_t>(pitch) * kDisplayModeHeight;
  memory_[0].assign(bytes, 0);
  memory_[1].assign(bytes, 0);
  *surface = &primary;
  primaryCreated = true;
  return kOk;
}

void FakeDisplayDevice::Release() {
  // Surfaces go before their device.
  if (released || (primaryCreated && !primary.released) || (backAttached && !backBuffer.released)) ++misuse;
  released = true;
  log_.Add("display.Release");
}

std::vector<uint8_t>& FakeDisplayDevice::BackMemory() { return memory_[back_]; }

std::vector<uint8_t>& FakeDisplayDevice::ShownMemory() { return memory_[1 - back_]; }

void FakeDisplayDevice::SwapChain() { back_ = 1 - back_; }

FakeDisplaySystem::FakeDisplaySystem(FakeLog& log) : device(log), log_(log) {}

PlatformResult FakeDisplaySystem::DirectDrawCreate(DisplayDevice** result) {
  log_.Add("display.DirectDrawCreate");
  *result = nullptr;
  if (createResult != kOk) return createResult;
  *result = &device;
  return kOk;
}

}  // namespace zelvo
