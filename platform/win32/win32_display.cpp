// DirectDraw glue: translates the layer's surface description into DDSURFACEDESC, passes results through
// unchanged (DDERR_SURFACELOST reaches the presentation as kSurfaceLost) and paces flips to the refresh.
#include "platform/win32/win32_display.h"

namespace zelvo {

namespace {

PlatformResult Result(HRESULT result) { return static_cast<PlatformResult>(result); }

int64_t PerformanceCounter() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// The platform's DDSURFACEDESC with the members the layer sets. dwSize is the record's own size: 108
// bytes on 32-bit Windows, 120 on x64, where lpSurface is 8 bytes wide.
DDSURFACEDESC ToPlatform(const SurfaceDesc& desc) {
  DDSURFACEDESC platformDesc{};
  platformDesc.dwSize = sizeof(DDSURFACEDESC);
  platformDesc.dwFlags = desc.dwFlags;
  platformDesc.dwBackBufferCount = desc.dwBackBufferCount;
  platformDesc.ddsCaps.dwCaps = desc.ddsCaps;
  return platformDesc;
}

}  // namespace

void Win32DisplaySurface::Adopt(IDirectDrawSurface* surface, Win32DisplaySurface* attachSlot, uint32_t refreshHz) {
  surface_ = surface;
  attachSlot_ = attachSlot;
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  pacer_.Init(frequency.QuadPart, refreshHz);
  ticksPerMillisecond_ = frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
}

PlatformResult Win32DisplaySurface::Lock(SurfaceDesc& desc, uint32_t flags) {
  DDSURFACEDESC platformDesc = ToPlatform(desc);
  const HRESULT result = surface_->Lock(nullptr, &platformDesc, flags, nullptr);
  if (result == DD_OK) {
    desc.lPitch = platformDesc.lPitch;
    desc.lpSurface = platformDesc.lpSurface;
  }
  return Result(result);
}

PlatformResult Win32DisplaySurface::Unlock(void* lpSurface) { return Result(surface_->Unlock(lpSurface)); }

PlatformResult Win32DisplaySurface::Flip(DisplaySurface* target, uint32_t flags) {
  IDirectDrawSurface* platformTarget =
      target != nullptr ? static_cast<Win32DisplaySurface*>(target)->surface_ : nullptr;
  const HRESULT result = surface_->Flip(platformTarget, flags);
  if (result == DD_OK && (flags & DDFLIP_WAIT) != 0) {
    // The caller counts on the flip to wait for the display; where the driver did not, wait here.
    const int64_t wait = pacer_.AfterFlip(PerformanceCounter());
    if (wait > 0) {
      ::Sleep(static_cast<DWORD>(wait / ticksPerMillisecond_));
    }
  }
  return Result(result);
}

PlatformResult Win32DisplaySurface::IsLost() { return Result(surface_->IsLost()); }

PlatformResult Win32DisplaySurface::Restore() { return Result(surface_->Restore()); }

PlatformResult Win32DisplaySurface::GetAttachedSurface(uint32_t caps, DisplaySurface** attached) {
  *attached = nullptr;
  if (attachSlot_ == nullptr || attachSlot_->InUse()) {
    return Result(DDERR_OUTOFMEMORY);
  }
  DDSCAPS platformCaps{};
  platformCaps.dwCaps = caps;
  IDirectDrawSurface* surface = nullptr;
  const HRESULT result = surface_->GetAttachedSurface(&platformCaps, &surface);
  if (result != DD_OK || surface == nullptr) {
    return result != DD_OK ? Result(result) : kGenericFailure;
  }
  attachSlot_->Adopt(surface, nullptr, 0);
  *attached = attachSlot_;
  return kOk;
}

void Win32DisplaySurface::Release() {
  if (surface_ != nullptr) {
    surface_->Release();
    surface_ = nullptr;
  }
}

PlatformResult Win32DisplayDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  return Result(directDraw_->SetCooperativeLevel(static_cast<HWND>(window), flags));
}

PlatformResult Win32DisplayDevice::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  return Result(directDraw_->SetDisplayMode(width, height, bitsPerPixel));
}

PlatformResult Win32DisplayDevice::CreateSurface(SurfaceDesc& desc, DisplaySurface** surface) {
  *surface = nullptr;
  if (primary_.InUse()) {
    return Result(DDERR_PRIMARYSURFACEALREADYEXISTS);
  }
  DDSURFACEDESC platformDesc = ToPlatform(desc);
  IDirectDrawSurface* platformSurface = nullptr;
  const HRESULT result = directDraw_->CreateSurface(&platformDesc, &platformSurface, nullptr);
  if (result != DD_OK || platformSurface == nullptr) {
    return result != DD_OK ? Result(result) : kGenericFailure;
  }
  DWORD refreshHz = 0;
  if (directDraw_->GetMonitorFrequency(&refreshHz) != DD_OK) {
    refreshHz = 0;   // unknown: the pacer takes 60 Hz
  }
  primary_.Adopt(platformSurface, &backBuffer_, refreshHz);
  *surface = &primary_;
  return kOk;
}

void Win32DisplayDevice::Release() {
  // Surfaces still held go first (back buffer, then primary), then the device, which leaves the mode.
  backBuffer_.Release();
  primary_.Release();
  if (directDraw_ != nullptr) {
    directDraw_->Release();
    directDraw_ = nullptr;
  }
}

PlatformResult Win32DisplaySystem::DirectDrawCreate(DisplayDevice** device) {
  *device = nullptr;
  if (device_.InUse()) {
    return Result(DDERR_DIRECTDRAWALREADYCREATED);
  }
  IDirectDraw* directDraw = nullptr;
  // No driver identifier (null: the default display), no outer object.
  const HRESULT result = ::DirectDrawCreate(nullptr, &directDraw, nullptr);
  if (result != DD_OK || directDraw == nullptr) {
    return result != DD_OK ? Result(result) : kGenericFailure;
  }
  device_.Adopt(directDraw);
  *device = &device_;
  return kOk;
}

}  // namespace zelvo
