// A scriptable screen for tests: a front and a back buffer in memory (a flip swaps them, as a flipping
// chain does), a line pitch of the test's choosing, each step of opening able to fail, and locks,
// restores and flips able to fail or report a lost buffer. Opening needs the window open. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fake/fake_log.h"
#include "platform/fake/fake_window.h"
#include "platform/screen.h"

namespace zelvo {

class FakeScreen final : public Screen {
 public:
  FakeScreen(FakeLog& log, FakeWindow& window);
  ScreenOpen Open() override;
  LockResult Lock(ScreenLock& lock) override;
  void Unlock() override;
  FlipResult Flip() override;
  bool RestoreBackBuffer() override;
  bool FrontLost() override;
  void RestoreFront() override;
  void Close() override;
  // With drawsFrames: takes the frame as a screen that draws it itself does, and returns true.
  bool ShowIndexedFrame(const FrameBuffer& frame, const ColourTable& colours) override;

  // Script. The step of opening that fails (kOpen: none). A window that is not open fails the step
  // that takes the display for it (kNotExclusive).
  ScreenOpen failingStep = ScreenOpen::kOpen;
  // Bytes from one line to the next (at least 1600).
  int32_t pitch = 1600;
  // The next count locks report kLost and leave the back buffer lost.
  int loseNextLocks = 0;
  // The back buffer's memory is lost: locks report kLost until it is restored.
  bool backLost = false;
  // Locks fail (kFailed) while set.
  bool lockFails = false;
  // The back buffer cannot be restored on its own (RestoreBackBuffer answers false).
  bool backRestoreFails = false;
  // RestoreFront brings back nothing.
  bool frontRestoreFails = false;
  // The next count flips report kLost and leave the front buffer lost (when frontLostAfterFlip).
  int loseNextFlips = 0;
  bool frontLostAfterFlip = true;
  // The front buffer's memory is lost: flips report kLost until it is restored.
  bool frontLost = false;
  // The screen draws the composed frames itself (as a web page's does): ShowIndexedFrame takes them.
  bool drawsFrames = false;

  // Observation.
  bool open = false;
  int opens = 0;
  int closes = 0;
  int locks = 0;
  int unlocks = 0;
  int flips = 0;
  int shownFrames = 0;       // flips that showed a frame
  int backRestores = 0;
  int frontRestores = 0;
  int frontLostAsks = 0;
  int framesTaken = 0;   // by ShowIndexedFrame
  // The last frame taken and its colour table, and the frame's first pixel as it was when taken.
  const FrameBuffer* takenFrame = nullptr;
  const ColourTable* takenColours = nullptr;
  uint8_t takenFirstPixel = 0;
  bool locked = false;
  // Calls out of order: a lock while locked, an unlock without a lock, a flip while locked, any call but
  // Open and Close on a screen not open (must stay 0).
  int misuse = 0;
  // The memory of the buffer that is the back buffer now, and of the one shown (pitch x 600 bytes).
  std::vector<uint8_t>& BackMemory();
  std::vector<uint8_t>& ShownMemory();

 private:
  void CheckOpen();

  FakeLog& log_;
  FakeWindow& window_;
  std::vector<uint8_t> memory_[2];
  int back_ = 1;
};

}  // namespace zelvo
