// A scriptable window system for tests: a message queue the test fills (activation, keys, close, a quit
// with any code), a focus and a foreground window of the test's choosing, a clock that only Sleep and
// WaitMessage move, and message boxes that are recorded instead of shown. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/fake/fake_log.h"
#include "platform/window_system.h"

namespace zelvo {

class FakeWindowSystem final : public WindowSystem {
 public:
  explicit FakeWindowSystem(FakeLog& log);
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

  // Script: queue messages for the main window (as the system would post them).
  void PostActivateApp(bool active);
  void PostKeyDown(uintptr_t virtualKey);
  void PostClose();
  void Post(uint32_t message, uintptr_t wParam);
  // Called each time the loop finds the queue empty, with the number of empty polls so far: the test
  // queues what comes next from here; it takes effect from the next poll on. After 1000 empty polls the
  // fake posts a quit with code 99 itself, so a loop that is never told to quit ends instead of hanging.
  std::function<void(FakeWindowSystem&, int emptyPolls)> onEmptyQueue;
  // Where the focus is: the main window unless the test says otherwise.
  bool focused = true;
  WindowHandle foreground = reinterpret_cast<WindowHandle>(0x5000);   // another application's window
  int32_t desktopWidth = 1920;
  int32_t desktopHeight = 1080;
  bool failCreateWindow = false;

  // Observation.
  WindowHandle mainWindow() const;
  std::string className;
  std::string title;
  int32_t createdWidth = 0;
  int32_t createdHeight = 0;
  int cursorCount = 0;   // the display count: 0 shown, -1 hidden
  int emptyPolls = 0;
  int dispatched = 0;
  int defaultHandled = 0;
  bool destroyed = false;
  struct Box {
    WindowHandle owner;
    std::string text;
    std::string caption;
    uint32_t type;
  };
  std::deque<Box> boxes;
  uint32_t clock = 1000;   // GetTickCount; moved by Sleep and WaitMessage

 private:
  FakeLog& log_;
  WindowProcedure procedure_ = nullptr;
  void* context_ = nullptr;
  WindowHandle window_ = nullptr;
  std::deque<WindowMessage> queue_;
  bool quitPosted_ = false;
  int32_t quitCode_ = 0;
};

}  // namespace zelvo
