// The display device on the fake screen: opening and its five messages, a window that did not open, the
// lock with its lost buffers, the lost flip, the blit into a buffer with a wide pitch, and the release.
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

// Both buffers are filled with this byte before a present, so any byte that still holds it
// afterwards was never written.
constexpr uint8_t kUntouched = 0xAB;

// Each test gets a fresh fake platform whose window is opened in SetUp; the display state,
// visuals, frame and colour table live in the fixture and are handed to InitDisplay and
// PresentFrame, with visuals and frame allocated on the heap.
class DisplayDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { fake.window.Open("Zelvo!"); }

  // Binds the display to this fixture's fake screen and window; tests that make opening fail build
  // their own FakePlatform instead, since the failure must be set before the window opens.
  bool Init() { return InitDisplay(display, fake.screen, fake.window); }

  // Fills both buffers of the screen with a byte nobody writes.
  void Mark() {
    std::fill(screen().BackMemory().begin(), screen().BackMemory().end(), kUntouched);
    std::fill(screen().ShownMemory().begin(), screen().ShownMemory().end(), kUntouched);
  }

  // The 16-bit pixel at (line, column) of buffer memory.
  uint16_t Pixel(const std::vector<uint8_t>& memory, int line, int column) {
    const size_t at = static_cast<size_t>(line) * static_cast<size_t>(screen().pitch) + 2 * static_cast<size_t>(column);
    return static_cast<uint16_t>(memory[at] | (memory[at + 1] << 8));
  }

  // An active flag of 0 shows the frame as it stands; ActiveFlagLetsTheFrameBeComposed shows that
  // 1 lets the visuals draw into it first.
  bool Present(uint32_t activeFlag = 0) { return PresentFrame(display, *visuals, *frame, colours, activeFlag); }

  FakeScreen& screen() { return fake.screen; }

  FakePlatform fake;
  DisplayState display{};
  std::unique_ptr<IntroVisuals> visuals = std::make_unique<IntroVisuals>();
  std::unique_ptr<FrameBuffer> frame = std::make_unique<FrameBuffer>();
  ColourTable colours;
};

TEST_F(DisplayDeviceTest, OpensTheScreenForTheWindowWithoutAMessage) {
  ASSERT_TRUE(Init());
  EXPECT_TRUE(screen().open);
  EXPECT_EQ(display.screen, &fake.screen);
  EXPECT_EQ(display.window, &fake.window);
  EXPECT_TRUE(fake.window.messages.empty());
}

// Each step of opening that fails has its own message, shown at once; the release then closes what the
// open made, and only once.
TEST_F(DisplayDeviceTest, EachOpenFailureShowsItsMessageAndTheReleaseClosesWhatWasMade) {
  // failingStep picks the step of opening that the fake screen fails; windowOpen false makes the
  // window itself fail to open, so even kOpen ends in the cooperative-level message.
  struct Case {
    const char* name;
    ScreenOpen failingStep;
    bool windowOpen;
    const char* message;
  };
  const Case cases[] = {
      {"no device", ScreenOpen::kNoDevice, true, "Couldn't init DirectDraw"},
      {"not exclusive", ScreenOpen::kNotExclusive, true, "Couldn't set DirectDraw cooperative level"},
      {"no mode", ScreenOpen::kNoMode, true, "Couldn't set display mode"},
      {"no front", ScreenOpen::kNoFront, true, "Couldn't create primary surface"},
      {"no back buffer", ScreenOpen::kNoBackBuffer, true, "Couldn't create secondary surface"},
      {"the window did not open", ScreenOpen::kOpen, false, "Couldn't set DirectDraw cooperative level"},
  };
  // Every case gets its own platform, so logs, messages and counters start empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    local.window.openFails = !c.windowOpen;
    local.window.Open("Zelvo!");
    local.screen.failingStep = c.failingStep;
    DisplayState state{};
    EXPECT_FALSE(InitDisplay(state, local.screen, local.window));
    ASSERT_EQ(local.window.messages.size(), 1u);
    EXPECT_EQ(local.window.messages[0].text, c.message);
    EXPECT_EQ(local.window.messages[0].caption, "Zelvo!");
    // The failed open must be the second-to-last log line and the message the last: nothing else
    // runs between the failure and its message.
    const std::vector<std::string> lines = local.log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "screen.Open");
    EXPECT_EQ(lines.back(), "window.ShowMessage Zelvo!: " + std::string(c.message));
    // The second release must neither close again nor misuse the screen: closes stays 1 and misuse
    // 0.
    ReleaseDisplay(state);
    ReleaseDisplay(state);
    EXPECT_EQ(state.screen, nullptr);
    EXPECT_EQ(local.screen.closes, 1);
    EXPECT_EQ(local.screen.misuse, 0);
  }
}

TEST_F(DisplayDeviceTest, FrameIsBlownUpIntoLines64To535AndNothingElseWithAWidePitch) {
  // An 800-pixel line of 16-bit pixels takes 1600 bytes, so bytes 1600-2047 of each line are
  // padding the blit must leave alone.
  screen().pitch = 2048;
  ASSERT_TRUE(Init());
  std::vector<uint8_t> palette(768);
  // Components stay within 0-63, the range each palette byte has in BuildColourTable's palette.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>((i * 7) % 64);
  BuildColourTable(colours, std::span<const uint8_t, 768>(palette.data(), 768));
  for (size_t i = 0; i < kFrameBytes; ++i) frame->pixels[i] = static_cast<uint8_t>(i % 251);
  Mark();
  ASSERT_TRUE(Present());   // active flag 0: the frame is shown as it stands
  EXPECT_EQ(screen().shownFrames, 1);
  const std::vector<uint8_t>& shown = screen().ShownMemory();
  // Lines outside 64-535 must be wholly untouched; inside them only the padding after byte 1600 is
  // checked here.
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

// Two presents mean two lock, unlock and flip rounds, with the buffer unlocked at the end.
TEST_F(DisplayDeviceTest, EachFrameIsLockedUnlockedAndFlippedOnce) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(Present());
  ASSERT_TRUE(Present());
  EXPECT_EQ(screen().locks, 2);
  EXPECT_EQ(screen().unlocks, 2);
  EXPECT_EQ(screen().flips, 2);
  EXPECT_EQ(screen().shownFrames, 2);
  EXPECT_FALSE(screen().locked);
  EXPECT_EQ(screen().misuse, 0);   // no flip while locked
}

// A screen that draws the composed frame itself (a web page's) gets it with its colour table, composed,
// once per frame; nothing is locked, blitted or flipped.
TEST_F(DisplayDeviceTest, AScreenThatDrawsFramesItselfTakesThemWithoutLockBlitOrFlip) {
  // With drawsFrames set, the fake screen takes the frame and colour table itself instead of being
  // locked and blitted.
  screen().drawsFrames = true;
  ASSERT_TRUE(Init());
  Mark();
  StartVisuals(*visuals, fake.window.clock);
  std::fill(std::begin(frame->pixels), std::end(frame->pixels), 200);
  ASSERT_TRUE(Present(1));
  ASSERT_TRUE(Present(1));
  EXPECT_EQ(screen().framesTaken, 2);
  EXPECT_EQ(screen().takenFrame, frame.get());
  EXPECT_EQ(screen().takenColours, &colours);
  // The frame was filled with 200, so a first pixel of 0 shows the visuals composed the upper band
  // before handing it over.
  EXPECT_EQ(screen().takenFirstPixel, 0);   // the upper band, composed before it was handed over
  EXPECT_EQ(screen().locks + screen().unlocks + screen().flips, 0);
  // True only when no byte of the buffer memory was written since Mark.
  const auto untouched = [](const std::vector<uint8_t>& memory) {
    return std::all_of(memory.begin(), memory.end(), [](uint8_t b) { return b == kUntouched; });
  };
  EXPECT_TRUE(untouched(screen().BackMemory()) && untouched(screen().ShownMemory()));
  EXPECT_EQ(screen().misuse, 0);
  EXPECT_TRUE(fake.window.messages.empty());
}

TEST_F(DisplayDeviceTest, ActiveFlagLetsTheFrameBeComposed) {
  ASSERT_TRUE(Init());
  // The visuals are started on the window's clock before the presents with flag 1, as in the
  // drawsFrames test.
  StartVisuals(*visuals, fake.window.clock);
  std::fill(std::begin(frame->pixels), std::end(frame->pixels), 200);
  ASSERT_TRUE(Present(0));
  EXPECT_EQ(frame->pixels[0], 200);
  ASSERT_TRUE(Present(1));
  EXPECT_EQ(frame->pixels[0], 0);   // the upper band
}

TEST_F(DisplayDeviceTest, LostBuffersAreRestoredWithoutAMessage) {
  // script sets the fake screen's failures after a good init; the counts are what one present must
  // cause.
  struct Case {
    const char* name;
    void (*script)(FakeScreen&);
    int locks;
    int backRestores;
    int frontRestores;
    int shown;   // frames shown by this present
  };
  // A lost lock restores the back buffer and locks again, so one loss gives 2 locks and three give
  // 4; when the back restore fails the front is restored too; when nothing restores, each of
  // kLockTries tries counts once and the frame is dropped.
  const Case cases[] = {
      {"lost lock once", [](FakeScreen& s) { s.loseNextLocks = 1; }, 2, 1, 0, 1},
      {"lost lock three times", [](FakeScreen& s) { s.loseNextLocks = 3; }, 4, 3, 0, 1},
      {"back buffer restored only with the front",
       [](FakeScreen& s) {
         s.backLost = true;
         s.backRestoreFails = true;
       },
       2, 1, 1, 1},
      {"buffers that cannot be restored: the frame is dropped",
       [](FakeScreen& s) {
         s.backLost = true;
         s.backRestoreFails = true;
         s.frontRestoreFails = true;
       },
       kLockTries, kLockTries, kLockTries, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    local.window.Open("Zelvo!");
    DisplayState state{};
    ASSERT_TRUE(InitDisplay(state, local.screen, local.window));
    c.script(local.screen);
    // Even a dropped frame returns true and shows no message: lost buffers are not an error for
    // the caller.
    EXPECT_TRUE(PresentFrame(state, *visuals, *frame, colours, 0));
    FakeScreen& s = local.screen;
    EXPECT_EQ(s.locks, c.locks);
    EXPECT_EQ(s.backRestores, c.backRestores);
    EXPECT_EQ(s.frontRestores, c.frontRestores);
    EXPECT_EQ(s.shownFrames, c.shown);
    EXPECT_FALSE(s.locked);
    EXPECT_TRUE(local.window.messages.empty());
    // Once the buffers are back, the next frame is shown as usual.
    s.backRestoreFails = false;
    s.frontRestoreFails = false;
    s.backLost = false;
    EXPECT_TRUE(PresentFrame(state, *visuals, *frame, colours, 0));
    EXPECT_EQ(s.shownFrames, c.shown + 1);
    EXPECT_EQ(s.misuse, 0);
  }
}

// A lost flip drops that frame; the front buffer is asked whether it is still lost and restored only then;
// the next frame draws and flips as usual.
TEST_F(DisplayDeviceTest, AfterALostFlipTheFrontIsAskedFirstAndRestoredOnlyWhenStillLost) {
  // Both outcomes of the FrontLost question after a lost flip are run on fresh platforms.
  for (const bool stillLost : {true, false}) {
    SCOPED_TRACE(stillLost ? "front still lost" : "front back already");
    FakePlatform local;
    local.window.Open("Zelvo!");
    DisplayState state{};
    ASSERT_TRUE(InitDisplay(state, local.screen, local.window));
    local.screen.loseNextFlips = 1;
    local.screen.frontLostAfterFlip = stillLost;
    EXPECT_TRUE(PresentFrame(state, *visuals, *frame, colours, 0));
    EXPECT_EQ(local.screen.shownFrames, 0);
    EXPECT_EQ(local.screen.flips, 1);   // the flip is not repeated
    EXPECT_EQ(local.screen.frontLostAsks, 1);
    EXPECT_EQ(local.screen.frontRestores, stillLost ? 1 : 0);
    // The log holds Flip, FrontLost, RestoreFront in that order only when the front was still
    // lost; otherwise RestoreFront never comes.
    EXPECT_EQ(local.log.InOrder({"screen.Flip", "screen.FrontLost", "screen.RestoreFront"}), stillLost);
    EXPECT_EQ(local.screen.backRestores, 0);
    EXPECT_TRUE(local.window.messages.empty());
    EXPECT_TRUE(PresentFrame(state, *visuals, *frame, colours, 0));
    EXPECT_EQ(local.screen.shownFrames, 1);
    EXPECT_EQ(local.screen.frontRestores, stillLost ? 1 : 0);
    EXPECT_EQ(local.screen.misuse, 0);
  }
}

// All three failures keep both buffers lost, so the frame is dropped without a flip and the loop
// pauses with exactly one 10 ms sleep.
TEST_F(DisplayDeviceTest, FrameDroppedForABufferThatStaysLostPausesTheLoop) {
  ASSERT_TRUE(Init());
  screen().backLost = true;
  screen().backRestoreFails = true;
  screen().frontRestoreFails = true;
  EXPECT_TRUE(Present());
  EXPECT_EQ(screen().flips, 0);
  EXPECT_EQ(fake.log.Count("window.Sleep 10"), 1);
}

// A lock failure that is not a lost buffer returns false with its message and tries no restore.
TEST_F(DisplayDeviceTest, OtherLockFailureShowsItsMessageAndFlipsNothing) {
  ASSERT_TRUE(Init());
  screen().lockFails = true;
  EXPECT_FALSE(Present());
  ASSERT_EQ(fake.window.messages.size(), 1u);
  EXPECT_EQ(fake.window.messages[0].text, "Couldn't lock surface");
  EXPECT_EQ(fake.window.messages[0].caption, "Zelvo!");
  EXPECT_EQ(screen().flips, 0);
  EXPECT_EQ(screen().backRestores, 0);
  EXPECT_EQ(screen().frontRestores, 0);
}

// Release closes the screen before its 100 ms sleep; a second release adds no log line at all.
TEST_F(DisplayDeviceTest, ReleaseClosesTheScreenThenPausesAndOnlyOnce) {
  ASSERT_TRUE(Init());
  ReleaseDisplay(display);
  EXPECT_TRUE(fake.log.InOrder({"screen.Close", "window.Sleep 100"}));
  EXPECT_EQ(display.screen, nullptr);
  EXPECT_FALSE(screen().open);
  const size_t lines = fake.log.Lines().size();
  ReleaseDisplay(display);
  EXPECT_EQ(fake.log.Lines().size(), lines);
  EXPECT_EQ(screen().closes, 1);
  EXPECT_EQ(screen().misuse, 0);
}

// display is value-initialised, so it holds no screen: release must neither close nor sleep.
TEST_F(DisplayDeviceTest, ReleaseBeforeOpenDoesNothing) {
  ReleaseDisplay(display);
  EXPECT_EQ(screen().closes, 0);
  EXPECT_EQ(fake.log.Count("window.Sleep 100"), 0);
}

}  // namespace
}  // namespace zelvo::testing
