// The intro as a program: start-up, the loop with its answers to the window's events, and the shutdown,
// each in its fixed order.
#include "app/intro_program.h"

#include <cstring>

#include "assets/picture/credits_picture.h"
#include "assets/song/embedded_song.h"
#include "replayer/module_loader.h"

namespace zelvo {

bool HandleWindowEvent(Intro& intro, const WindowEvent& event) {
  Window& window = intro.platform->window;
  switch (event.kind) {
    case WindowEventKind::kActivated:
      intro.ActiveFlag = static_cast<uint32_t>(event.value);
      break;
    case WindowEventKind::kDeactivated:
      intro.ActiveFlag = 0;
      break;
    case WindowEventKind::kEscape:
      intro.ActiveFlag = 0;
      window.AskQuit(0);
      break;
    case WindowEventKind::kCloseAsked:
      window.Close();
      break;
    case WindowEventKind::kClosed:
      window.AskQuit(0);
      break;
    case WindowEventKind::kQuit:
      return true;
    case WindowEventKind::kOther:
      break;
  }
  return false;
}

void StartIntro(Intro& intro) {
  const Platform& platform = *intro.platform;
  MusicInit(intro.music, platform.sound, platform.timing);
  const auto song = EmbeddedSong();
  static_cast<void>(LoadModule(intro.music.replayer, song.data(), song.size()));
  BuildColourTable(intro.colours, CreditsPicturePalette());
  StartVisuals(intro.visuals, platform.window.Milliseconds());
  MusicStart(intro.music);
  platform.window.Sleep(kStartPause);
}

LoopPass RunLoopPass(Intro& intro, LoopEnd& end) {
  Window& window = intro.platform->window;
  MusicKeepUp(intro.music, window.Milliseconds());   // a sound device gone: on silent, and looked for
  WindowEvent event{};
  if (window.NextEvent(event)) {
    if (!HandleWindowEvent(intro, event)) return LoopPass::kEvent;
    end = LoopEnd{false, event.value};
    return LoopPass::kEnded;
  }
  if (!window.HasFocus()) return LoopPass::kIdle;
  // The lock and the flip wait for the display: they set the pace of the frames.
  if (!PresentFrame(intro.display, intro.visuals, intro.frame, intro.colours, intro.ActiveFlag)) {
    end = LoopEnd{true, kDisplayFailureExitCode};
    return LoopPass::kEnded;
  }
  return LoopPass::kPresented;
}

LoopEnd RunLoop(Intro& intro) {
  Window& window = intro.platform->window;
  LoopEnd end{};
  for (;;) {
    const LoopPass pass = RunLoopPass(intro, end);
    if (pass == LoopPass::kEnded) return end;
    // Nothing is drawn without the focus: sleep until the next event instead of polling.
    if (pass == LoopPass::kIdle) window.WaitForEvent(kUnfocusedWait);
  }
}

bool OpenIntro(Intro& intro, const Platform& platform) {
  intro.platform = &platform;
  platform.window.Open(kWindowTitle);
  if (!InitDisplay(intro.display, platform.screen, platform.window)) {
    // The message has been shown; give back what the set-up got before the process ends.
    ReleaseDisplay(intro.display);
    return false;
  }
  platform.window.ShowPointer(false);
  StartIntro(intro);
  return true;
}

void FillFrameBuffer(FrameBuffer& frame) { std::memset(frame.pixels, kBlankPixel, sizeof frame.pixels); }

bool ShutdownIntro(Intro& intro, bool blankFrames) {
  Window& window = intro.platform->window;
  bool displayOk = true;
  ClearColourTable(intro.colours);
  FillFrameBuffer(intro.frame);
  // With the colours all black these blank the picture area on both buffers of the chain. Composing
  // still runs: after a close the active flag may be set and a frame is drawn, in black.
  for (int i = 0; i < kShutdownFrames && blankFrames && displayOk; ++i) {
    displayOk = PresentFrame(intro.display, intro.visuals, intro.frame, intro.colours, intro.ActiveFlag);
  }
  MusicStop(intro.music);
  window.Sleep(kShutdownPause);
  ReleaseDisplay(intro.display);
  window.ShowPointer(true);
  return displayOk;
}

int RunIntro(Intro& intro, const Platform& platform) {
  if (!OpenIntro(intro, platform)) return kDisplayFailureExitCode;
  const LoopEnd end = RunLoop(intro);
  // After a failed lock (its message shown) the frames are skipped, the rest of the shutdown is not.
  const bool displayOk = ShutdownIntro(intro, !end.displayFailed);
  if (end.displayFailed || !displayOk) return kDisplayFailureExitCode;
  return end.quitCode;
}

}  // namespace zelvo
