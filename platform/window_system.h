// The window system as the program shell uses it: one full-screen window whose messages reach a window
// procedure, a non-blocking message queue, focus, pointer, message box, a millisecond counter and a sleep
// (the shape of Win32 USER32/KERNEL32). Messages carry the Win32 numbers, so the shell's window procedure
// reads the same on every system; a backend translates its own events into them.
#pragma once

#include <cstdint>

#include "platform/platform_types.h"

namespace zelvo {

// Message numbers and values that the shell handles (Win32's).
constexpr uint32_t kWmDestroy = 0x0002;       // WM_DESTROY: the window is going; sent by DestroyWindow
constexpr uint32_t kWmClose = 0x0010;         // WM_CLOSE: the user (or the window manager) asks to close
constexpr uint32_t kWmQuit = 0x0012;          // WM_QUIT: wParam is the exit code
constexpr uint32_t kWmActivateApp = 0x001C;   // WM_ACTIVATEAPP: wParam non-zero on, 0 off
constexpr uint32_t kWmKeyDown = 0x0100;       // WM_KEYDOWN: wParam is the virtual key
constexpr uintptr_t kVkEscape = 0x1B;         // VK_ESCAPE
constexpr int32_t kSwShowNormal = 1;          // SW_SHOWNORMAL
constexpr int32_t kSmCxScreen = 0;            // SM_CXSCREEN: desktop width
constexpr int32_t kSmCyScreen = 1;            // SM_CYSCREEN: desktop height
constexpr uint32_t kMbOk = 0;                 // MB_OK

// MSG, the members the shell reads.
struct WindowMessage {
  WindowHandle hwnd;   // null for WM_QUIT
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// The window procedure of a class, with the context it was registered with.
using WindowProcedure = intptr_t (*)(void* context, WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Registers the window class className (black background, no cursor of its own); every message of
  // its windows reaches procedure(context, ...), also messages sent during other platform calls.
  virtual void RegisterClassExA(const char* className, WindowProcedure procedure, void* context) = 0;
  // kSmCxScreen / kSmCyScreen: the desktop's width / height in pixels.
  virtual int32_t GetSystemMetrics(int32_t index) = 0;
  // Creates the top-most borderless popup window of className at x, y of width x height, titled title
  // (the full-screen window); null on failure.
  virtual WindowHandle CreateWindowExA(const char* className, const char* title, int32_t x, int32_t y,
                                       int32_t width, int32_t height) = 0;
  // Shows window (kSwShowNormal).
  virtual void ShowWindow(WindowHandle window, int32_t showCommand) = 0;
  // Gives window the keyboard focus.
  virtual void SetFocus(WindowHandle window) = 0;
  // The window with the keyboard focus, or null.
  virtual WindowHandle GetFocus() = 0;
  // The window in the foreground now (any application's), or null.
  virtual WindowHandle GetForegroundWindow() = 0;
  // Never blocks: takes the next message out of the queue into message and returns true, or returns false
  // when none waits. A quit asked for by PostQuitMessage comes as kWmQuit once the queue is empty.
  virtual bool PeekMessageA(WindowMessage& message) = 0;
  // Turns key presses into character messages where the system does so; may do nothing.
  virtual void TranslateMessage(const WindowMessage& message) = 0;
  // Hands message to the procedure of its window and returns the procedure's result.
  virtual intptr_t DispatchMessageA(const WindowMessage& message) = 0;
  // The system's default handling of a message the procedure does not handle itself.
  virtual intptr_t DefWindowProcA(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  // Asks for a kWmQuit carrying exitCode in its wParam.
  virtual void PostQuitMessage(int32_t exitCode) = 0;
  // Destroys window; its procedure receives kWmDestroy before the call returns.
  virtual void DestroyWindow(WindowHandle window) = 0;
  // Returns as soon as a message waits in the queue, or after at most milliseconds.
  virtual void WaitMessage(uint32_t milliseconds) = 0;
  // Hides (show false) or shows (show true) the mouse pointer; returns the display count as Win32 does.
  virtual int32_t ShowCursor(bool show) = 0;
  // Shows text under caption, owned by owner (kMbOk); returns when the user dismisses it. Where no box
  // can be shown the backend writes the text to the error output instead.
  virtual int32_t MessageBoxA(WindowHandle owner, const char* text, const char* caption, uint32_t type) = 0;
  // Milliseconds since some fixed moment; wraps at 2^32.
  virtual uint32_t GetTickCount() = 0;
  // Pauses the calling thread for milliseconds.
  virtual void Sleep(uint32_t milliseconds) = 0;
};

}  // namespace zelvo
