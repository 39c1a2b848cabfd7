// The records of the running intro: the music, the display, the visuals with their FrameBuffer and
// ColourTable, the main window and the active flag. The program owns one instance, in static storage.
#pragma once

#include <cstdint>

// The sound engine's kFrameBytes (4 bytes per stereo frame) and the visuals' kFrameBytes (120000 bytes
// per FrameBuffer) share one name; this record needs both headers. Until one of them is renamed, the
// sound engine's constant is read here under another name (it has internal linkage, so nothing else
// changes). Include this header before any other that brings in audio/paula_voice.h.
#define kFrameBytes kPaulaFrameBytes
#include "replayer/music_control.h"
#undef kFrameBytes

#include "display/colour_table.h"
#include "display/display_device.h"
#include "platform/platform.h"
#include "visuals/frame_buffer.h"
#include "visuals/frame_composer.h"

namespace zelvo {

struct Intro {
  Music music;
  DisplayState display;
  IntroVisuals visuals;
  FrameBuffer frame;
  ColourTable colours;
  WindowHandle MainWindow;      // set once when the window is created
  uint32_t ActiveFlag;          // the wParam of the last WM_ACTIVATEAPP; 0 after Esc
  const Platform* platform;     // the systems the intro runs on
};

}  // namespace zelvo
