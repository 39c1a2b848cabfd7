// The window on Win32: the class and window of the program, the message loop's one step (PeekMessageA,
// the quit posted again, TranslateMessage and DispatchMessageA) and the window procedure's events.
#include "platform/win32/win32_window.h"

namespace zelvo {

namespace {

// The class name, also the window's: the program's one window class.
constexpr char kClassName[] = "Zelvo!";

// The window whose procedure runs: the program has one. Set by Open before the class exists, so that
// every message of the window, from its creation on, reaches it.
Win32Window* openWindow = nullptr;

}  // namespace

LRESULT CALLBACK Win32Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowEvent event{WindowEventKind::kOther, 0};
  switch (message) {
    case WM_ACTIVATEAPP:
      event = wParam != 0 ? WindowEvent{WindowEventKind::kActivated, static_cast<int32_t>(wParam)}
                          : WindowEvent{WindowEventKind::kDeactivated, 0};
      break;
    case WM_KEYDOWN:
      if (wParam != VK_ESCAPE) return ::DefWindowProcA(window, message, wParam, lParam);
      event.kind = WindowEventKind::kEscape;
      break;
    case WM_CLOSE:
      event.kind = WindowEventKind::kCloseAsked;
      break;
    case WM_DESTROY:
      event.kind = WindowEventKind::kClosed;
      break;
    default:
      return ::DefWindowProcA(window, message, wParam, lParam);
  }
  if (openWindow != nullptr) openWindow->events_.Push(event);
  return 0;
}

void Win32Window::Open(const char* title) {
  openWindow = this;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &Procedure;
  windowClass.hInstance = module_;
  windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kClassName;
  ::RegisterClassExA(&windowClass);   // not looked at: the window, and then the screen, fail instead
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  window_ = ::CreateWindowExA(WS_EX_TOPMOST, kClassName, title, WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                              module_, nullptr);
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::SetFocus(window_);
}

bool Win32Window::NextEvent(WindowEvent& event) {
  if (events_.Take(event)) return true;
  MSG message;
  if (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) == 0) {
    // Messages sent to the window during the peek may have made events.
    return events_.Take(event);
  }
  if (message.message == WM_QUIT) {
    // Posted again, so that the quit stays for any message loop that follows (a message box's).
    const auto exitCode = static_cast<int32_t>(message.wParam);
    ::PostQuitMessage(exitCode);
    // A quit comes last: events the peek made go first, and the quit comes again after them.
    if (events_.Take(event)) return true;
    event = WindowEvent{WindowEventKind::kQuit, exitCode};
    return true;
  }
  ::TranslateMessage(&message);
  ::DispatchMessageA(&message);
  if (!events_.Take(event)) event = WindowEvent{WindowEventKind::kOther, 0};
  return true;
}

void Win32Window::WaitForEvent(uint32_t milliseconds) {
  if (!events_.Empty()) return;
  // Returns on any input, sent or posted message, or when the time is up.
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

bool Win32Window::HasFocus() { return ::GetFocus() == window_; }

void Win32Window::AskQuit(int32_t exitCode) { ::PostQuitMessage(exitCode); }

void Win32Window::Close() { ::DestroyWindow(window_); }

void Win32Window::ShowPointer(bool show) { ::ShowCursor(show ? TRUE : FALSE); }

void Win32Window::ShowMessage(const char* text, const char* caption) {
  if (::MessageBoxA(window_, text, caption, MB_OK) != 0) return;
  // No box could be shown (no desktop, say): the text goes to the error output, where there is one.
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error != nullptr && error != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    ::WriteFile(error, text, static_cast<DWORD>(::lstrlenA(text)), &written, nullptr);
    ::WriteFile(error, "\n", 1, &written, nullptr);
  }
}

uint32_t Win32Window::Milliseconds() { return ::GetTickCount(); }

void Win32Window::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace zelvo
