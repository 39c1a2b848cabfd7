// RunIntro: the program from window creation to shutdown, and the message loop between.
#include "app/intro_main.h"

#include "app/intro_shell.h"

namespace zelvo {

namespace {

intptr_t WindowProcRoutine(void* context, WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
  return WindowProc(*static_cast<Intro*>(context), window, message, wParam, lParam);
}

}  // namespace

LoopPass RunLoopPass(Intro& intro, LoopEnd& end) {
  WindowSystem& windows = intro.platform->window;
  WindowMessage message{};
  if (windows.PeekMessageA(message)) {
    if (message.message == kWmQuit) {
      const auto quitCode = static_cast<int32_t>(static_cast<uint32_t>(message.wParam));
      windows.PostQuitMessage(quitCode);
      end = LoopEnd{false, quitCode};
      return LoopPass::kEnded;
    }
    windows.TranslateMessage(message);
    windows.DispatchMessageA(message);
    return LoopPass::kMessage;
  }
  if (windows.GetFocus() != intro.MainWindow) return LoopPass::kIdle;
  // The lock and the flip wait for the display: they set the pace of the frames.
  if (!PresentFrame(intro.display, intro.visuals, intro.frame, intro.colours, intro.ActiveFlag)) {
    end = LoopEnd{true, kDisplayFailureExitCode};
    return LoopPass::kEnded;
  }
  return LoopPass::kPresented;
}

LoopEnd RunMessageLoop(Intro& intro) {
  WindowSystem& windows = intro.platform->window;
  LoopEnd end{};
  for (;;) {
    const LoopPass pass = RunLoopPass(intro, end);
    if (pass == LoopPass::kEnded) return end;
    // Nothing is drawn without the focus: sleep until the next message instead of polling.
    if (pass == LoopPass::kIdle) windows.WaitMessage(kUnfocusedWait);
  }
}

bool OpenIntro(Intro& intro, const Platform& platform) {
  intro.platform = &platform;
  WindowSystem& windows = platform.window;
  windows.RegisterClassExA(kClassName, WindowProcRoutine, &intro);
  const int32_t width = windows.GetSystemMetrics(kSmCxScreen);
  const int32_t height = windows.GetSystemMetrics(kSmCyScreen);
  intro.MainWindow = windows.CreateWindowExA(kClassName, kWindowTitle, 0, 0, width, height);
  windows.ShowWindow(intro.MainWindow, kSwShowNormal);
  windows.SetFocus(intro.MainWindow);

  if (!InitDisplay(intro.display, platform.display, windows, intro.MainWindow)) {
    // The message has been shown; give back what the set-up got before the process ends.
    ReleaseDisplay(intro.display);
    return false;
  }
  windows.ShowCursor(false);
  StartIntro(intro);
  return true;
}

int RunIntro(Intro& intro, const Platform& platform) {
  if (!OpenIntro(intro, platform)) {
    return kDisplayFailureExitCode;
  }

  const LoopEnd end = RunMessageLoop(intro);
  // After a failed lock (its message shown) the frames are skipped, the rest of the shutdown is not.
  const bool displayOk = ShutdownIntro(intro, !end.displayFailed);
  if (end.displayFailed || !displayOk) return kDisplayFailureExitCode;
  return end.quitCode;
}

}  // namespace zelvo
