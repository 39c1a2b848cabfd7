// The window system in a web page: the page's canvas is the one window; key presses, the page's focus
// and its visibility become window messages in a small queue. The page has one thread that must give
// control back to the browser, so nothing here blocks: a sleep holds back the next loop pass instead.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

namespace zelvo {

class WebWindowSystem final : public WindowSystem {
 public:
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
  // Cannot wait on the page's thread: returns at once (the caller gives control back to the browser).
  void WaitMessage(uint32_t milliseconds) override;
  int32_t ShowCursor(bool show) override;
  // Shows the text over the page (and on the console); returns at once.
  int32_t MessageBoxA(WindowHandle owner, const char* text, const char* caption, uint32_t type) override;
  uint32_t GetTickCount() override;
  // The page's thread cannot pause: the next pass of the loop is held back until milliseconds have passed.
  void Sleep(uint32_t milliseconds) override;

  // The page clock (ms, emscripten_get_now) before which the loop should not run its next pass.
  double HeldUntil() const { return heldUntil_; }
  // Back to the state before RegisterClassExA, for a new run of the program in the same page.
  void Reset();

  // For the event handlers: queues a message for the window.
  void Queue(uint32_t message, uintptr_t wParam);
  // Whether the page is shown and holds the keyboard focus.
  static bool PageActive();

 private:
  static constexpr int kQueueSize = 64;   // messages waiting; older ones win when it is full

  WindowMessage queue_[kQueueSize] = {};
  int head_ = 0;
  int count_ = 0;
  bool quitPosted_ = false;
  int32_t quitCode_ = 0;
  WindowProcedure procedure_ = nullptr;
  void* context_ = nullptr;
  bool created_ = false;
  int32_t cursorCount_ = 0;
  double heldUntil_ = 0.0;
};

}  // namespace zelvo
