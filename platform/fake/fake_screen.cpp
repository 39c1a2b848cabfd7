// The test fake of the screen and its two buffers.
#include "platform/fake/fake_screen.h"

#include "visuals/frame_buffer.h"

namespace zelvo {

namespace {

// The steps of opening, in order.
constexpr ScreenOpen kOpenSteps[] = {ScreenOpen::kNoDevice, ScreenOpen::kNotExclusive, ScreenOpen::kNoMode,
                                     ScreenOpen::kNoFront, ScreenOpen::kNoBackBuffer};

}  // namespace

FakeScreen::FakeScreen(FakeLog& log, FakeWindow& window) : log_(log), window_(window) {}

// Counts a misuse for any call made while the screen is not open; the calling method still goes
// on, and Lock then answers kFailed.
void FakeScreen::CheckOpen() {
  if (!open) ++misuse;
}

ScreenOpen FakeScreen::Open() {
  ++opens;
  log_.Add("screen.Open");
  if (open) ++misuse;
  // Steps are tried in kOpenSteps order, and the scripted failing step wins over a closed window.
  // With the window closed, failingStep kNoDevice returns kNoDevice, while kNoMode returns
  // kNotExclusive. kOpen never matches a step, so it scripts no failure. A failed open leaves open
  // false and the buffers untouched.
  for (ScreenOpen step : kOpenSteps) {
    if (step == failingStep) return step;
    if (step == ScreenOpen::kNotExclusive && !window_.IsOpen()) return step;
  }
  // With the default pitch of 1600, each buffer is 1600 x 600 = 960000 zero bytes. memory_[1]
  // starts as the back buffer and memory_[0] as the one shown.
  const size_t bytes = static_cast<size_t>(pitch) * kScreenHeight;
  memory_[0].assign(bytes, 0);
  memory_[1].assign(bytes, 0);
  back_ = 1;
  open = true;
  return ScreenOpen::kOpen;
}

LockResult FakeScreen::Lock(ScreenLock& lock) {
  CheckOpen();
  ++locks;
  if (locked) {
    ++misuse;
    return LockResult::kFailed;
  }
  // A scripted loss is used up first and marks the back buffer lost. It is therefore reported
  // ahead of lockFails, and it stays until RestoreBackBuffer or RestoreFront clears it.
  if (loseNextLocks > 0) {
    --loseNextLocks;
    backLost = true;
  }
  if (backLost) return LockResult::kLost;
  if (lockFails || !open) return LockResult::kFailed;
  lock.pixels = BackMemory().data();
  lock.pitch = pitch;
  locked = true;
  return LockResult::kReady;
}

void FakeScreen::Unlock() {
  CheckOpen();
  ++unlocks;
  if (!locked) ++misuse;
  locked = false;
}

FlipResult FakeScreen::Flip() {
  CheckOpen();
  ++flips;
  log_.Add("screen.Flip");
  if (locked) ++misuse;
  // frontLost takes frontLostAfterFlip, so with false only this one flip is lost and the next one
  // shows. Flips never look at backLost.
  if (loseNextFlips > 0) {
    --loseNextFlips;
    frontLost = frontLostAfterFlip;
    return FlipResult::kLost;
  }
  if (frontLost) return FlipResult::kLost;
  // Swapping the index turns the shown buffer into the back one, so BackMemory and ShownMemory
  // trade places.
  back_ = 1 - back_;
  ++shownFrames;
  return FlipResult::kDone;
}

bool FakeScreen::ShowIndexedFrame(const FrameBuffer& frame, const ColourTable& colours) {
  // Without drawsFrames nothing is counted, logged or checked, so the caller's lock, blit and flip
  // path runs instead.
  if (!drawsFrames) return false;
  CheckOpen();
  ++framesTaken;
  log_.Add("screen.ShowIndexedFrame");
  // Only pointers are kept. The first pixel is copied so a test can tell what the frame held at
  // this call even after the frame is redrawn.
  takenFrame = &frame;
  takenColours = &colours;
  takenFirstPixel = frame.pixels[0];
  return true;
}

bool FakeScreen::RestoreBackBuffer() {
  CheckOpen();
  ++backRestores;
  log_.Add("screen.RestoreBackBuffer");
  // A failed restore leaves backLost set, so locks keep answering kLost until RestoreFront.
  if (backRestoreFails) return false;
  backLost = false;
  return true;
}

bool FakeScreen::FrontLost() {
  CheckOpen();
  ++frontLostAsks;
  log_.Add("screen.FrontLost");
  return frontLost;
}

void FakeScreen::RestoreFront() {
  CheckOpen();
  ++frontRestores;
  log_.Add("screen.RestoreFront");
  if (frontRestoreFails) return;
  // The back buffer was made with the front one and comes back with it.
  frontLost = false;
  backLost = false;
}

void FakeScreen::Close() {
  ++closes;
  log_.Add("screen.Close");
  // Closing a screen that is not open is not misuse, and both buffers are kept, so their memory
  // can still be read after Close.
  if (locked) ++misuse;
  open = false;
}

std::vector<uint8_t>& FakeScreen::BackMemory() { return memory_[back_]; }

std::vector<uint8_t>& FakeScreen::ShownMemory() { return memory_[1 - back_]; }

}  // namespace zelvo
