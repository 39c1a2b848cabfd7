// The 2 x 2 blit: FrameBuffer rows 32-267 become screen lines 64-535 of an 800 x 600 RGB565 surface,
// every pixel a 2 x 2 block, the upper line in the entry's upper colour and the lower line darker.
#pragma once

#include <cstdint>

#include "display/colour_table.h"
#include "platform/screen.h"
#include "visuals/frame_buffer.h"

namespace zelvo {

inline constexpr int kFirstShownRow = 32;       // FrameBuffer rows 32-267 reach the screen
inline constexpr int kShownRows = 236;
inline constexpr int kFirstPictureLine = 64;    // screen lines 64-535 show them
inline constexpr int kScreenLineBytes = kScreenWidth * 2;   // 1600 bytes written per line

// Writes screen lines 64-535, 1600 bytes each, of the surface whose line 0 starts at firstPixel and
// whose lines lie pitch bytes apart (|pitch| >= 1600; negative for a bottom-up surface). Nothing else
// of the surface is touched; firstPixel needs no particular alignment.
void BlitFrame(const FrameBuffer& frame, const ColourTable& colours, uint8_t* firstPixel, int32_t pitch);

}  // namespace zelvo
