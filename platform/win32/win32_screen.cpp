// DirectDraw calls of the screen: the set-up in its five steps, the lock with DDLOCK_WAIT, the flip with
// DDFLIP_WAIT (then paced to the refresh, since Wine's flip does not wait), restore and release.
#include "platform/win32/win32_screen.h"

namespace zelvo {

namespace {

int64_t PerformanceCounter() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// A DDSURFACEDESC with its size set and everything else zero. dwSize is the record's own size: 108
// bytes on 32-bit Windows, 120 on x64, where lpSurface is 8 bytes wide.
DDSURFACEDESC EmptySurfaceDesc() {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof(DDSURFACEDESC);
  return desc;
}

}  // namespace

ScreenOpen Win32Screen::Open() {
  // No driver identifier (null: the default display), no outer object.
  if (::DirectDrawCreate(nullptr, &directDraw_, nullptr) != DD_OK || directDraw_ == nullptr) {
    directDraw_ = nullptr;
    return ScreenOpen::kNoDevice;
  }
  if (directDraw_->SetCooperativeLevel(window_.Handle(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) {
    return ScreenOpen::kNotExclusive;
  }
  if (directDraw_->SetDisplayMode(kScreenWidth, kScreenHeight, kScreenBitsPerPixel) != DD_OK) {
    return ScreenOpen::kNoMode;
  }
  DDSURFACEDESC desc = EmptySurfaceDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
  desc.dwBackBufferCount = 1;
  if (directDraw_->CreateSurface(&desc, &primary_, nullptr) != DD_OK || primary_ == nullptr) {
    primary_ = nullptr;
    return ScreenOpen::kNoFront;
  }
  DWORD refreshHz = 0;
  if (directDraw_->GetMonitorFrequency(&refreshHz) != DD_OK) refreshHz = 0;   // unknown: the pacer takes 60 Hz
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  pacer_.Init(frequency.QuadPart, refreshHz);
  ticksPerMillisecond_ = frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
  DDSCAPS caps{};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (primary_->GetAttachedSurface(&caps, &backBuffer_) != DD_OK || backBuffer_ == nullptr) {
    backBuffer_ = nullptr;
    return ScreenOpen::kNoBackBuffer;
  }
  return ScreenOpen::kOpen;
}

LockResult Win32Screen::Lock(ScreenLock& lock) {
  DDSURFACEDESC desc = EmptySurfaceDesc();
  desc.dwFlags = DDSD_PITCH;
  // The whole surface, waiting while the display is busy, no event.
  const HRESULT result = backBuffer_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
  if (result == DDERR_SURFACELOST) return LockResult::kLost;
  if (result != DD_OK) return LockResult::kFailed;
  lockedPixels_ = desc.lpSurface;
  lock.pixels = static_cast<uint8_t*>(desc.lpSurface);
  lock.pitch = desc.lPitch;
  return LockResult::kReady;
}

void Win32Screen::Unlock() { backBuffer_->Unlock(lockedPixels_); }

FlipResult Win32Screen::Flip() {
  const HRESULT result = primary_->Flip(nullptr, DDFLIP_WAIT);
  if (result == DDERR_SURFACELOST) return FlipResult::kLost;
  if (result == DD_OK) {
    // The flip is to wait for the display; where the driver did not, wait here.
    const int64_t wait = pacer_.AfterFlip(PerformanceCounter());
    if (wait > 0) ::Sleep(static_cast<DWORD>(wait / ticksPerMillisecond_));
  }
  return FlipResult::kDone;
}

bool Win32Screen::RestoreBackBuffer() { return backBuffer_->Restore() == DD_OK; }

bool Win32Screen::FrontLost() { return primary_->IsLost() != DD_OK; }

void Win32Screen::RestoreFront() { primary_->Restore(); }

void Win32Screen::Close() {
  // The back buffer, the primary, then the device, whose release ends the mode.
  if (backBuffer_ != nullptr) {
    backBuffer_->Release();
    backBuffer_ = nullptr;
  }
  if (primary_ != nullptr) {
    primary_->Release();
    primary_ = nullptr;
  }
  if (directDraw_ != nullptr) {
    directDraw_->Release();
    directDraw_ = nullptr;
  }
}

}  // namespace zelvo
