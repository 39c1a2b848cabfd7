// A Windows program for the Wine test: takes the activation from the intro as another application's
// window does, for "take_focus.exe MS" milliseconds: a small window of its own in the black border above
// the picture, brought to the foreground, then closed. Exit code 0 when its window was in the foreground.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const DWORD ms = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "take_focus";
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowExA(WS_EX_TOPMOST, "take_focus", "take_focus", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64,
                                      nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return 1;
  SetForegroundWindow(window);
  const DWORD until = GetTickCount() + ms;
  bool foreground = false;
  MSG message;
  while (static_cast<LONG>(until - GetTickCount()) > 0) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    foreground = foreground || GetForegroundWindow() == window;
    Sleep(10);
  }
  DestroyWindow(window);
  return foreground ? 0 : 1;
}
