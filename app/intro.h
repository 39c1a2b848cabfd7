// The records of the running intro: the music, the display, the visuals with their FrameBuffer and
// ColourTable, and the active flag. The program owns one instance, in static storage.
#pragma once

#include <cstdint>

#include "display/colour_table.h"
#include "display/display_device.h"
#include "platform/platform.h"
#include "replayer/music_control.h"
#include "visuals/frame_buffer.h"
#include "visuals/frame_composer.h"

namespace zelvo {

struct Intro {
  Music music;
  DisplayState display;
  IntroVisuals visuals;
  FrameBuffer frame;
  ColourTable colours;
  uint32_t ActiveFlag;          // the on value of the last activation, 0 after a deactivation or Esc
  const Platform* platform;     // the systems the intro runs on
};

}  // namespace zelvo
