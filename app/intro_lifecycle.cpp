// Start-up and shutdown of the intro, in their fixed orders.
#include <cstring>

#include "app/intro_shell.h"
#include "assets/picture/credits_picture.h"
#include "assets/song/embedded_song.h"
#include "replayer/module_loader.h"

namespace zelvo {

void StartIntro(Intro& intro) {
  const Platform& platform = *intro.platform;
  // The sound device is tied to the window in front now (not necessarily the intro's own).
  MusicInit(intro.music, platform.sound, platform.threads, platform.window.GetForegroundWindow());
  const auto song = EmbeddedSong();
  static_cast<void>(LoadModule(intro.music.replayer, song.data(), song.size()));
  BuildColourTable(intro.colours, CreditsPicturePalette());
  StartVisuals(intro.visuals, platform.window.GetTickCount());
  MusicStart(intro.music);
  platform.window.Sleep(kStartPause);
}

void FillFrameBuffer(FrameBuffer& frame) { std::memset(frame.pixels, kBlankPixel, sizeof frame.pixels); }

bool ShutdownIntro(Intro& intro, bool blankFrames) {
  WindowSystem& windows = intro.platform->window;
  bool displayOk = true;
  ClearColourTable(intro.colours);
  FillFrameBuffer(intro.frame);
  // With the colours all black these blank the picture area on both buffers of the chain. Composing
  // still runs: after a close the active flag may be set and a frame is drawn, in black.
  for (int i = 0; i < kShutdownFrames && blankFrames && displayOk; ++i) {
    displayOk = PresentFrame(intro.display, intro.visuals, intro.frame, intro.colours, intro.ActiveFlag);
  }
  MusicStop(intro.music);
  windows.Sleep(kShutdownPause);
  ReleaseDisplay(intro.display);
  windows.ShowCursor(true);
  return displayOk;
}

}  // namespace zelvo
