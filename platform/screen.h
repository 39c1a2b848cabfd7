// The screen as the presentation uses it: 800 x 600 pixels of 16 bits (RGB565) taken for the program's
// window, with a front buffer that is shown and one back buffer that is locked for drawing, unlocked and
// flipped to the front; a buffer whose memory the system took away is reported lost and can be restored.
// Main thread only.
#pragma once

#include <cstdint>

namespace zelvo {

struct FrameBuffer;
struct ColourTable;

inline constexpr int kScreenWidth = 800;          // pixels
inline constexpr int kScreenHeight = 600;         // lines
inline constexpr int kScreenBitsPerPixel = 16;    // RGB565

// How opening the screen ended: open, or the step that failed, each with its own message.
enum class ScreenOpen : uint8_t {
  kOpen,
  kNoDevice,       // no display device to open
  kNotExclusive,   // the display could not be taken for the window
  kNoMode,         // the display cannot show 800 x 600 x 16
  kNoFront,        // no front buffer (with its back buffer behind it)
  kNoBackBuffer,   // the back buffer could not be had
};

// What a lock of the back buffer gives: its first pixel and the line pitch.
struct ScreenLock {
  uint8_t* pixels;   // the first pixel of the first line
  int32_t pitch;     // bytes from the start of one line to the start of the next (at least 1600)
};

enum class LockResult : uint8_t {
  kReady,    // locked: the ScreenLock is filled in
  kLost,     // the back buffer's memory was lost: restore it, then lock again
  kFailed,   // any other failure
};

enum class FlipResult : uint8_t {
  kDone,   // shown, or a failure that is not looked at
  kLost,   // the front buffer's memory was lost: that frame is not shown
};

class Screen {
 public:
  virtual ~Screen() = default;
  // Takes the display for the program's window at 800 x 600 x 16 with a front and a back buffer, in the
  // order of ScreenOpen's steps; stops at the first step that fails and says which. What was made so
  // far stays until Close.
  virtual ScreenOpen Open() = 0;
  // Locks the whole back buffer for writing, waiting while the display is busy.
  virtual LockResult Lock(ScreenLock& lock) = 0;
  // Ends the lock that gave lock.pixels. Nothing where a lock holds nothing that needs ending.
  virtual void Unlock() {}
  // Shows the back buffer's picture, waiting until the display can take it, so that successive flips
  // follow the display's refresh.
  virtual FlipResult Flip() = 0;
  // Gives a lost back buffer its memory back (contents undefined); false when it cannot on its own. A
  // backend whose buffers are never lost has nothing to give back: true.
  virtual bool RestoreBackBuffer() { return true; }
  // True when the front buffer's memory is lost now; never where it cannot be lost.
  virtual bool FrontLost() { return false; }
  // Gives a lost front buffer its memory back, and with it the back buffer made together with it.
  // Nothing where it cannot be lost.
  virtual void RestoreFront() {}
  // A screen that draws the 8-bit frame through its colour table itself (a web page's GPU or canvas)
  // shows it here as the 2 x 2 blit followed by a flip would, and returns true. False, the default, when
  // it does not: the caller then locks, blits and flips.
  virtual bool ShowIndexedFrame(const FrameBuffer& /*frame*/, const ColourTable& /*colours*/) { return false; }
  // Gives back the back buffer, the front buffer and the display, in that order, as far as they were
  // made; the display mode ends with them. Nothing when the screen is not open.
  virtual void Close() = 0;
};

}  // namespace zelvo
