// The display device on the fake display: the set-up and its five messages, the lock with its lost
// surfaces, the flip, the blit into a surface with a wide pitch, and the release order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "display/display_device.h"
#include "platform/fake/fake_platform.h"

namespace zelvo::testing {
namespace {

constexpr uint8_t kUntouched = 0xAB;

class DisplayDeviceTest : public ::testing::Test {
 protected:
  bool Init() { return InitDisplay(display, fake.display, fake.window, owner); }

  // Fills both surfaces of the chain with a byte nobody writes.
  void Mark() {
    std::fill(device().BackMemory().begin(), device().BackMemory().end(), kUntouched);
    std::fill(device().ShownMemory().begin(), device().ShownMemory().end(), kUntouched);
  }

  // The 16-bit pixel at (line, column) of surface memory.
  uint16_t Pixel(const std::vector<uint8_t>& memory, int line, int column) {
    const size_t at = static_cast<size_t>(line) * static_cast<size_t>(device().pitch) + 2 * static_cast<size_t>(column);
    return static_cast<uint16_t>(memory[at] | (memory[at + 1] << 8));
  }

  bool Present(uint32_t activeFlag = 0) { return PresentFrame(display, *visuals, *frame, colours, activeFlag); }

  FakeDisplayDevice& device() { return fake.display.device; }
  FakeSurface& back() { return fake.display.device.backBuffer; }
  FakeSurface& primary() { return fake.display.device.primary; }

  WindowHandle owner = reinterpret_cast<WindowHandle>(0x1000);
  FakePlatform fake;
  DisplayState display{};
  std::unique_ptr<IntroVisuals> visuals = std::make_unique<IntroVisuals>();
  std::unique_ptr<FrameBuffer> frame = std::make_unique<FrameBuffer>();
  ColourTable colours;
};

TEST_F(DisplayDeviceTest, SetUpTakesTheScreenInFiveSteps) {
  ASSERT_TRUE(Init());
  EXPECT_EQ(device().cooperativeWindow, owner);
  EXPECT_EQ(device().cooperativeFlags, 0x11u);
  EXPECT_EQ(device().modeWidth, 800u);
  EXPECT_EQ(device().modeHeight, 600u);
  EXPECT_EQ(device().modeBits, 16u);
  EXPECT_EQ(device().createDesc.dwSize, 108u);
  EXPECT_EQ(device().createDesc.dwFlags, 0x21u);
  EXPECT_EQ(device().createDesc.ddsCaps, 0x4218u);
  EXPECT_EQ(device().createDesc.dwBackBufferCount, 1u);
  EXPECT_TRUE(fake.log.InOrder({"display.DirectDrawCreate", "display.SetCooperativeLevel 17",
                                "display.SetDisplayMode 800 600 16", "display.CreateSurface",
                                "primary.GetAttachedSurface 4"}));
  EXPECT_EQ(display.primary, &primary());
  EXPECT_EQ(display.backBuffer, &back());
  EXPECT_TRUE(fake.window.boxes.empty());
}

TEST_F(DisplayDeviceTest, EachSetUpFailureShowsItsMessageAndStops) {
  struct Case {
    void (*script)(FakePlatform&);
    const char* message;
    int steps;   // platform calls made, the failing one included
  };
  const Case cases[] = {
      {[](FakePlatform& f) { f.display.createResult = kGenericFailure; }, "Couldn't init DirectDraw", 1},
      {[](FakePlatform& f) { f.display.device.cooperativeResult = kGenericFailure; },
       "Couldn't set DirectDraw cooperative level", 2},
      {[](FakePlatform& f) { f.display.device.modeResult = kGenericFailure; }, "Couldn't set display mode", 3},
      {[](FakePlatform& f) { f.display.device.surfaceResult = kGenericFailure; }, "Couldn't create primary surface", 4},
      {[](FakePlatform& f) { f.display.device.primary.attachResult = kGenericFailure; },
       "Couldn't create secondary surface", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakePlatform local;
    c.script(local);
    DisplayState state{};
    EXPECT_FALSE(InitDisplay(state, local.display, local.window, owner));
    ASSERT_EQ(local.window.boxes.size(), 1u);
    EXPECT_EQ(local.window.boxes[0].text, c.message);
    EXPECT_EQ(local.window.boxes[0].caption, "Zelvo!");
    EXPECT_EQ(local.window.boxes[0].owner, owner);
    EXPECT_EQ(local.window.boxes[0].type, 0u);
    // The box comes right after the failing step: nothing later was tried.
    const std::vector<std::string> lines = local.log.Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(c.steps) + 1);
    EXPECT_EQ(lines.back(), "MessageBoxA Zelvo!: " + std::string(c.message));
    // What the set-up got is given back in order, and only that.
    ReleaseDisplay(state);
    EXPECT_EQ(state.directDraw, nullptr);
    EXPECT_EQ(local.display.device.misuse, 0);
  }
}

TEST_F(DisplayDeviceTest, FrameIsBlownUpIntoLines64To535AndNothingElseWithAWidePitch) {
  device().pitch = 2048;
  ASSERT_TRUE(Init());
  std::vector<uint8_t> palette(768);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>((i * 7) % 64);
  BuildColourTable(colours, std::span<const uint8_t, 768>(palette.data(), 768));
  for (size_t i = 0; i < kFrameBytes; ++i) frame->pixels[i] = static_cast<uint8_t>(i % 251);
  Mark();
  ASSERT_TRUE(Present());   // active flag 0: the frame is shown as it stands
  EXPECT_EQ(device().shownFrames, 1);
  const std::vector<uint8_t>& shown = device().ShownMemory();
  for (int line = 0; line < 600; ++line) {
    const size_t start = static_cast<size_t>(line) * 2048;
    const bool picture = line >= 64 && line <= 535;
    for (size_t b = 0; b < 2048; ++b) {
      if (picture && b < 1600) continue;
      ASSERT_EQ(shown[start + b], kUntouched) << "line " << line << " byte " << b;
    }
  }
  for (int row : {32, 100, 267}) {
    for (int column : {0, 199, 399}) {
      const ColourEntry& e = colours.entries[frame->pixels[PixelOffset(row, column)]];
      const int line = 64 + 2 * (row - 32);
      EXPECT_EQ(Pixel(shown, line, 2 * column), static_cast<uint16_t>(e.upper));
      EXPECT_EQ(Pixel(shown, line, 2 * column + 1), static_cast<uint16_t>(e.upper));
      EXPECT_EQ(Pixel(shown, line + 1, 2 * column), static_cast<uint16_t>(e.lower));
      EXPECT_EQ(Pixel(shown, line + 1, 2 * column + 1), static_cast<uint16_t>(e.lower));
    }
  }
}

TEST_F(DisplayDeviceTest, LockAndFlipWaitForTheDisplay) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(Present());
  EXPECT_EQ(back().lastLockFlags, 1u);
  EXPECT_EQ(primary().lastFlipFlags, 1u);
  EXPECT_EQ(display.surfaceDesc.dwSize, 108u);
  EXPECT_EQ(display.surfaceDesc.dwFlags, 0x8u);
  EXPECT_TRUE(fake.log.InOrder({"back.Lock", "back.Unlock", "primary.Flip"}));
  EXPECT_EQ(device().misuse, 0);
}

TEST_F(DisplayDeviceTest, ActiveFlagLetsTheFrameBeComposed) {
  ASSERT_TRUE(Init());
  StartVisuals(*visuals, fake.window.clock);
  std::fill(std::begin(frame->pixels), std::end(frame->pixels), 200);
  ASSERT_TRUE(Present(0));
  EXPECT_EQ(frame->pixels[0], 200);
  ASSERT_TRUE(Present(1));
  EXPECT_EQ(frame->pixels[0], 0);   // the upper band
}

TEST_F(DisplayDeviceTest, LostSurfacesAreRestoredWithoutAMessage) {
  struct Case {
    const char* name;
    void (*script)(FakeDisplayDevice&);
    int locks;
    int backRestores;
    int primaryRestores;
    int shown;   // frames shown by this present
  };
  const Case cases[] = {
      {"lost lock once", [](FakeDisplayDevice& d) { d.backBuffer.loseNextLocks = 1; }, 2, 1, 0, 1},
      {"lost lock three times", [](FakeDisplayDevice& d) { d.backBuffer.loseNextLocks = 3; }, 4, 3, 0, 1},
      {"back buffer restored only with its chain",
       [](FakeDisplayDevice& d) {
         d.backBuffer.lost = true;
         d.backBuffer.restoreFails = true;
       },
       2, 1, 1, 1},
      {"chain that cannot be restored: the frame is dropped",
       [](FakeDisplayDevice& d) {
         d.backBuffer.lost = true;
         d.backBuffer.restoreFails = true;
         d.primary.restoreFails = true;
       },
       kLockTries, kLockTries, kLockTries, 0},
      {"lost flip: primary restored, frame dropped", [](FakeDisplayDevice& d) { d.primary.loseNextFlips = 1; }, 1, 0,
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    DisplayState state{};
    ASSERT_TRUE(InitDisplay(state, local.display, local.window, owner));
    c.script(local.display.device);
    EXPECT_TRUE(PresentFrame(state, *visuals, *frame, colours, 0));
    FakeDisplayDevice& d = local.display.device;
    EXPECT_EQ(d.backBuffer.locks, c.locks);
    EXPECT_EQ(d.backBuffer.restores, c.backRestores);
    EXPECT_EQ(d.primary.restores, c.primaryRestores);
    EXPECT_EQ(d.shownFrames, c.shown);
    EXPECT_FALSE(d.backBuffer.locked);
    EXPECT_TRUE(local.window.boxes.empty());
    // Once the surfaces are back, the next frame is shown as usual.
    d.backBuffer.restoreFails = false;
    d.primary.restoreFails = false;
    d.backBuffer.lost = false;
    d.primary.lost = false;
    EXPECT_TRUE(PresentFrame(state, *visuals, *frame, colours, 0));
    EXPECT_EQ(d.shownFrames, c.shown + 1);
    EXPECT_EQ(d.misuse, 0);
  }
}

TEST_F(DisplayDeviceTest, FrameDroppedForASurfaceThatStaysLostPausesTheLoop) {
  ASSERT_TRUE(Init());
  back().lost = true;
  back().restoreFails = true;
  primary().restoreFails = true;
  EXPECT_TRUE(Present());
  EXPECT_EQ(primary().flips, 0);
  EXPECT_EQ(fake.log.Count("Sleep 10"), 1);
}

TEST_F(DisplayDeviceTest, OtherLockFailureShowsItsMessageAndFlipsNothing) {
  ASSERT_TRUE(Init());
  back().lockFailure = kGenericFailure;
  EXPECT_FALSE(Present());
  ASSERT_EQ(fake.window.boxes.size(), 1u);
  EXPECT_EQ(fake.window.boxes[0].text, "Couldn't lock surface");
  EXPECT_EQ(fake.window.boxes[0].caption, "Zelvo!");
  EXPECT_EQ(fake.window.boxes[0].owner, owner);
  EXPECT_EQ(primary().flips, 0);
  EXPECT_EQ(back().restores, 0);
}

TEST_F(DisplayDeviceTest, ReleaseGoesBackToFrontThenPausesAndOnlyOnce) {
  ASSERT_TRUE(Init());
  ReleaseDisplay(display);
  EXPECT_TRUE(fake.log.InOrder({"back.Release", "primary.Release", "display.Release", "Sleep 100"}));
  EXPECT_EQ(display.directDraw, nullptr);
  EXPECT_EQ(display.primary, nullptr);
  EXPECT_EQ(display.backBuffer, nullptr);
  const size_t lines = fake.log.Lines().size();
  ReleaseDisplay(display);
  EXPECT_EQ(fake.log.Lines().size(), lines);
  EXPECT_EQ(device().misuse, 0);
}

}  // namespace
}  // namespace zelvo::testing
