// The window system on SDL2: one borderless full-screen window, SDL's events turned into the messages
// the shell's window procedure reads (focus as activation, Esc, close), pointer, message box and clock.
#pragma once

#include <cstdint>

#include <SDL.h>

#include "platform/window_system.h"

namespace zelvo {

class SdlWindowSystem final : public WindowSystem {
 public:
  SdlWindowSystem() = default;
  SdlWindowSystem(const SdlWindowSystem&) = delete;
  SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;
  ~SdlWindowSystem() override;

  void RegisterClassExA(const char* className, WindowProcedure procedure, void* context) override;
  int32_t GetSystemMetrics(int32_t index) override;
  WindowHandle CreateWindowExA(const char* className, const char* title, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
  void ShowWindow(WindowHandle window, int32_t showCommand) override;
  void SetFocus(WindowHandle window) override;
  WindowHandle GetFocus() override;
  WindowHandle GetForegroundWindow() override;
  bool PeekMessageA(WindowMessage& message) override;
  void TranslateMessage(const WindowMessage& message) override;
  intptr_t DispatchMessageA(const WindowMessage& message) override;
  intptr_t DefWindowProcA(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void PostQuitMessage(int32_t exitCode) override;
  void DestroyWindow(WindowHandle window) override;
  void WaitMessage(uint32_t milliseconds) override;
  int32_t ShowCursor(bool show) override;
  int32_t MessageBoxA(WindowHandle owner, const char* text, const char* caption, uint32_t type) override;
  uint32_t GetTickCount() override;
  void Sleep(uint32_t milliseconds) override;

  // Makes the window an ordinary resizable 800 x 600 window instead of the full-screen popup (whatever
  // size CreateWindowExA asks for). Call before the window is created.
  void SetWindowed(bool windowed) { windowed_ = windowed; }

  // Destroys what DestroyWindow only hid and ends SDL's video. Call after the display is released.
  void Close();

 private:
  // Starts SDL's video once, on a driver that shows a picture unless the user named one in
  // SDL_VIDEODRIVER; false when there is no display to talk to (videoFailure_ says why).
  bool StartVideo();
  // Turns pending SDL events into queued messages until one is queued or SDL has none.
  void PumpEvents();
  void Queue(uint32_t message, uintptr_t wParam);
  bool OurWindow(WindowHandle window) const;

  static constexpr int kQueueSize = 64;   // messages; SDL's own queue holds the rest meanwhile

  WindowProcedure procedure_ = nullptr;
  void* procedureContext_ = nullptr;
  SDL_Window* window_ = nullptr;
  bool windowDestroyed_ = false;   // DestroyWindow hides it; the display may still present into it
  bool videoStarted_ = false;
  bool videoFailed_ = false;
  char videoFailure_[256] = {};   // why video could not start, for the message that ends the program
  bool windowed_ = false;
  WindowMessage queue_[kQueueSize] = {};
  int queueHead_ = 0;
  int queueCount_ = 0;
  bool quitPosted_ = false;
  int32_t quitCode_ = 0;
  int32_t cursorCount_ = 0;   // Win32's display count: the pointer shows while it is >= 0
};

}  // namespace zelvo
