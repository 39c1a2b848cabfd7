// The window procedure: how activation, Esc and the closing of the window reach the intro.
#include "app/intro_shell.h"

namespace zelvo {

intptr_t WindowProc(Intro& intro, WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowSystem& windows = intro.platform->window;
  switch (message) {
    case kWmActivateApp:
      intro.ActiveFlag = static_cast<uint32_t>(wParam);
      return 0;
    case kWmKeyDown:
      if (wParam != kVkEscape) break;
      intro.ActiveFlag = 0;
      windows.PostQuitMessage(0);
      return 0;
    case kWmClose:
      windows.DestroyWindow(window);
      return 0;
    case kWmDestroy:
      windows.PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return windows.DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace zelvo
