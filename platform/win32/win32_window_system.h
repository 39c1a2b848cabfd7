// The window system on Win32 (USER32, GDI32, KERNEL32): the window class and the one top-most popup
// window, the message queue, focus, pointer, message box, tick count and sleep, each call made as the
// program shell names it.
#pragma once

#include <cstdint>

#include "platform/window_system.h"
#include "platform/win32/win32_api.h"

namespace zelvo {

class Win32WindowSystem final : public WindowSystem {
 public:
  // module is the program's own module handle (GetModuleHandleA(null)), the hInstance of class and window.
  explicit Win32WindowSystem(HINSTANCE module) : module_(module) {}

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

 private:
  // The class's window procedure: hands every message of a window created here to procedure_.
  static LRESULT CALLBACK WindowProcGlue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE module_;
  WindowProcedure procedure_ = nullptr;
  void* context_ = nullptr;
  MSG last_{};   // the message PeekMessageA took last, handed on whole (time and pointer position too)
};

}  // namespace zelvo
