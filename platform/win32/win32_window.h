// The program's window on Win32 (USER32, GDI32, KERNEL32): the window class "Zelvo!" and one top-most
// popup window over the whole desktop, its message queue turned into window events, focus, pointer,
// message box, tick count and sleep.
#pragma once

#include <cstdint>

#include "platform/win32/win32_api.h"
#include "platform/window.h"
#include "platform/window_event_queue.h"

namespace zelvo {

class Win32Window final : public Window {
 public:
  // module is the program's own module handle (GetModuleHandleA(null)), the hInstance of class and window.
  explicit Win32Window(HINSTANCE module) : module_(module) {}
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  void Open(const char* title) override;
  bool NextEvent(WindowEvent& event) override;
  void WaitForEvent(uint32_t milliseconds) override;
  bool HasFocus() override;
  void AskQuit(int32_t exitCode) override;
  void Close() override;
  void ShowPointer(bool show) override;
  void ShowMessage(const char* text, const char* caption) override;
  uint32_t Milliseconds() override;
  void Sleep(uint32_t milliseconds) override;

  // The window Open made (null before, or when it could not be made): DirectDraw's window.
  HWND Handle() const { return window_; }

 private:
  // The class's window procedure: turns activation, Esc, the close request and the window's end into
  // events and hands every other message to DefWindowProcA.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE module_;
  HWND window_ = nullptr;
  // Events made by the window procedure, whether it ran inside DispatchMessageA or was called by the
  // system during another call (a message sent to the window), in the order they came.
  WindowEventQueue events_;
};

}  // namespace zelvo
