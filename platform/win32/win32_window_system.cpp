// Win32 window system: one window class whose procedure forwards to the program shell, and thin calls
// into USER32/KERNEL32 for the queue, focus, pointer, message box and clock.
#include "platform/win32/win32_window_system.h"

namespace zelvo {

namespace {

HWND AsHwnd(WindowHandle window) { return static_cast<HWND>(window); }

}  // namespace

LRESULT CALLBACK Win32WindowSystem::WindowProcGlue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window system is attached to the window right after CreateWindowExA returns (the window is made
  // with no creation data). The few messages of the creation itself (WM_NCCREATE, WM_CREATE, sizing) come
  // before that and get the default handling, which is all the shell would give them.
  auto* self = reinterpret_cast<Win32WindowSystem*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr || self->procedure_ == nullptr) {
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
  return self->procedure_(self->context_, window, message, wParam, lParam);
}

void Win32WindowSystem::RegisterClassExA(const char* className, WindowProcedure procedure, void* context) {
  procedure_ = procedure;
  context_ = context;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &WindowProcGlue;
  windowClass.hInstance = module_;
  windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = className;
  ::RegisterClassExA(&windowClass);   // the result is not looked at: CreateWindowExA fails instead
}

int32_t Win32WindowSystem::GetSystemMetrics(int32_t index) { return ::GetSystemMetrics(index); }

WindowHandle Win32WindowSystem::CreateWindowExA(const char* className, const char* title, int32_t x, int32_t y,
                                                int32_t width, int32_t height) {
  HWND window = ::CreateWindowExA(WS_EX_TOPMOST, className, title, WS_POPUP, x, y, width, height, nullptr,
                                  nullptr, module_, nullptr);
  if (window != nullptr) {
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  return window;
}

void Win32WindowSystem::ShowWindow(WindowHandle window, int32_t showCommand) {
  ::ShowWindow(AsHwnd(window), showCommand);
}

void Win32WindowSystem::SetFocus(WindowHandle window) { ::SetFocus(AsHwnd(window)); }

WindowHandle Win32WindowSystem::GetFocus() { return ::GetFocus(); }

WindowHandle Win32WindowSystem::GetForegroundWindow() { return ::GetForegroundWindow(); }

bool Win32WindowSystem::PeekMessageA(WindowMessage& message) {
  if (::PeekMessageA(&last_, nullptr, 0, 0, PM_REMOVE) == 0) {
    return false;
  }
  message.hwnd = last_.hwnd;
  message.message = last_.message;
  message.wParam = last_.wParam;
  message.lParam = last_.lParam;
  return true;
}

namespace {

// The platform's MSG for message: the one PeekMessageA filled when it is that message, else rebuilt.
MSG ToMsg(const WindowMessage& message, const MSG& last) {
  if (last.hwnd == message.hwnd && last.message == message.message && last.wParam == message.wParam &&
      last.lParam == message.lParam) {
    return last;
  }
  MSG msg{};
  msg.hwnd = AsHwnd(message.hwnd);
  msg.message = message.message;
  msg.wParam = message.wParam;
  msg.lParam = message.lParam;
  return msg;
}

}  // namespace

void Win32WindowSystem::TranslateMessage(const WindowMessage& message) {
  const MSG msg = ToMsg(message, last_);
  ::TranslateMessage(&msg);
}

intptr_t Win32WindowSystem::DispatchMessageA(const WindowMessage& message) {
  const MSG msg = ToMsg(message, last_);
  return ::DispatchMessageA(&msg);
}

intptr_t Win32WindowSystem::DefWindowProcA(WindowHandle window, uint32_t message, uintptr_t wParam,
                                           intptr_t lParam) {
  return ::DefWindowProcA(AsHwnd(window), message, wParam, lParam);
}

void Win32WindowSystem::PostQuitMessage(int32_t exitCode) { ::PostQuitMessage(exitCode); }

void Win32WindowSystem::DestroyWindow(WindowHandle window) { ::DestroyWindow(AsHwnd(window)); }

void Win32WindowSystem::WaitMessage(uint32_t milliseconds) {
  // Returns on any input, sent or posted message, or when the time is up.
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

int32_t Win32WindowSystem::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

int32_t Win32WindowSystem::MessageBoxA(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  const int result = ::MessageBoxA(AsHwnd(owner), text, caption, type);
  if (result == 0) {
    // No box could be shown (no desktop, say): the text goes to the error output, where there is one.
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      ::WriteFile(error, text, static_cast<DWORD>(::lstrlenA(text)), &written, nullptr);
      ::WriteFile(error, "\n", 1, &written, nullptr);
    }
  }
  return result;
}

uint32_t Win32WindowSystem::GetTickCount() { return ::GetTickCount(); }

void Win32WindowSystem::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace zelvo
