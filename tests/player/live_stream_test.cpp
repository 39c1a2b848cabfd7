// The live stream on the fake platform, each wake-up a beat the test gives the stream thread: the halves hold the song player's frames after the silence asked for, each refill follows the
// play cursor, mutes and volume reach the next half, what is heard is the tick under the cursor, and a
// held stream refills nothing.
#include "player/live_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "assets/song/embedded_song.h"
#include "platform/fake/fake_platform.h"

namespace zelvo {
namespace {

constexpr uint32_t kHalfFrames = kHalfBytes / kOutputFrameBytes;   // 8820: ten ticks

class LiveStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::span<const uint8_t> song = EmbeddedSong();
    for (SongPlayer* p : {player.get(), reference.get()}) {
      ASSERT_TRUE(p->Load(song.data(), song.size()).ok);
      p->SetLength(SongLength{0, 0, 0});
    }
    ASSERT_TRUE(live->Open(fake.sound, fake.timing));
    live->OnHalfRendered(
        [](void* self, uint64_t frame, uint32_t mask) {
          static_cast<LiveStreamTest*>(self)->rendered.push_back({frame, mask});
        },
        this);
  }

  // The frames a half of the buffer holds now.
  std::vector<int16_t> Half(int half) {
    const std::vector<uint8_t> bytes =
        fake.sound.Bytes(static_cast<uint32_t>(half) * kHalfBytes, kHalfBytes);
    std::vector<int16_t> frames(bytes.size() / 2);
    std::memcpy(frames.data(), bytes.data(), bytes.size());
    return frames;
  }

  // The next frames of the reference player.
  std::vector<int16_t> Next(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    EXPECT_EQ(reference->Render(out.data(), frames), frames);
    return out;
  }

  // Moves the play cursor and gives the stream thread one beat; returns once it has done that wake-up's
  // work and waits again.
  void WakeAt(uint32_t cursor) {
    fake.sound.SetPlayPosition(cursor);
    ASSERT_TRUE(fake.timing.WaitForWaiter(2000));
    const int waits = fake.timing.Waits();
    fake.timing.Beat();
    ASSERT_TRUE(fake.timing.WaitForWaits(waits + 1, 2000));
  }

  struct Rendered {
    uint64_t frame;
    uint32_t mask;
  };
  std::unique_ptr<SongPlayer> player = std::make_unique<SongPlayer>();
  std::unique_ptr<SongPlayer> reference = std::make_unique<SongPlayer>();
  std::vector<Rendered> rendered;
  FakePlatform fake;
  // Last, so that it goes first: the stream is closed while the platform and the players still exist.
  std::unique_ptr<LiveStream> live = std::make_unique<LiveStream>();
};

TEST_F(LiveStreamTest, HalvesHoldTheSongAfterItsSilenceAndFollowTheCursor) {
  live->Play(*player, 3);
  std::vector<int16_t> first(2 * 3 * kTickFrames, 0);
  const std::vector<int16_t> song = Next(kHalfFrames - 3 * kTickFrames);
  first.insert(first.end(), song.begin(), song.end());
  EXPECT_EQ(Half(0), first);
  EXPECT_EQ(Half(1), Next(kHalfFrames));

  WakeAt(100);   // still in half 0: nothing is due
  ASSERT_EQ(rendered.size(), 2u);
  WakeAt(kHalfBytes + 100);   // half 1 plays: half 0 is written again
  EXPECT_EQ(Half(0), Next(kHalfFrames));
  WakeAt(4);
  EXPECT_EQ(Half(1), Next(kHalfFrames));
  ASSERT_EQ(rendered.size(), 4u);
  const uint64_t starts[] = {0, kHalfFrames - 3 * kTickFrames, 2 * kHalfFrames - 3 * kTickFrames,
                             3 * kHalfFrames - 3 * kTickFrames};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rendered[i].frame, starts[i]) << i;
}

TEST_F(LiveStreamTest, HeardIsTheTickUnderTheCursor) {
  live->Play(*player, 0);
  // Tick 14 is the fifth of half 1; the reference renders up to its end.
  Next(14 * kTickFrames + kTickFrames);
  fake.sound.SetPlayPosition(kHalfBytes + 4 * kTickBytes + 100 * kOutputFrameBytes);
  const HeardTick heard = live->Heard();
  ASSERT_TRUE(heard.known);
  EXPECT_FALSE(heard.ended);
  EXPECT_EQ(heard.frame, 14u * kTickFrames + 100);
  EXPECT_EQ(heard.step, reference->Position().sequenceStep);
  EXPECT_EQ(heard.row, reference->Position().row);
  int loud = 0;
  for (int v = 0; v < kVoiceCount; ++v) {
    EXPECT_EQ(heard.voices[v].level, reference->Voice(v).level) << v;
    EXPECT_EQ(heard.voices[v].note, reference->Voice(v).note) << v;
    loud += heard.voices[v].level > 0 ? 1 : 0;
  }
  EXPECT_GT(loud, 0);
}

// Kept voice samples are those of the tick under the cursor, in either half; not kept, there are none.
TEST_F(LiveStreamTest, HeardVoiceSamplesAreTheTickUnderTheCursor) {
  static int16_t heard[kVoiceCount][kTickFrames];
  EXPECT_FALSE(live->HeardVoiceSamples(heard));
  live->KeepVoiceSamples(true);
  reference->SetVoiceSamples(true);
  live->Play(*player, 0);
  std::vector<int16_t> frames(2 * kTickFrames);
  int loud = 0;
  for (uint32_t tick = 0; tick < 2 * kTicksPerBlock; ++tick) {
    ASSERT_EQ(reference->Render(frames.data(), kTickFrames), static_cast<size_t>(kTickFrames));
    fake.sound.SetPlayPosition(tick * kTickBytes + 200 * kOutputFrameBytes);
    ASSERT_TRUE(live->HeardVoiceSamples(heard)) << tick;
    for (int v = 0; v < kVoiceCount; ++v) {
      int16_t want[kTickFrames];
      reference->LastVoiceSamples(v, want, kTickFrames);
      ASSERT_TRUE(std::equal(want, want + kTickFrames, heard[v])) << "tick " << tick << ", voice " << v;
      for (const int16_t sample : want) loud += sample != 0 ? 1 : 0;
    }
  }
  EXPECT_GT(loud, 0);
}

TEST_F(LiveStreamTest, MutesAndVolumeReachTheNextHalf) {
  live->Play(*player, 0);
  Next(2 * kHalfFrames);
  live->SetMuteMask(0b0101);
  WakeAt(kHalfBytes);
  SoundOptions muted;
  muted.muteMask = 0b0101;
  reference->SetOptions(muted);
  EXPECT_EQ(Half(0), Next(kHalfFrames));
  ASSERT_EQ(rendered.size(), 3u);
  EXPECT_EQ(rendered[2].mask, 0b0101u);
  fake.sound.SetPlayPosition(0);
  const HeardTick heard = live->Heard();
  EXPECT_TRUE(heard.voices[0].muted && heard.voices[2].muted && !heard.voices[1].muted);
  EXPECT_EQ(heard.voices[0].level, 0);

  live->SetVolume(30);
  WakeAt(0);
  std::vector<int16_t> quieter = Next(kHalfFrames);
  for (int16_t& s : quieter) s = static_cast<int16_t>(s * 30 / 100);
  EXPECT_EQ(Half(1), quieter);
}

TEST_F(LiveStreamTest, TheSongsEndIsSilenceAndHeardAsEnded) {
  player->SetLength(SongLength{1, 15, 0});
  live->Play(*player, 0);
  EXPECT_EQ(Half(0), Next(kHalfFrames));
  std::vector<int16_t> second = Next(5 * kTickFrames);
  second.resize(2 * kHalfFrames, 0);
  EXPECT_EQ(Half(1), second);
  fake.sound.SetPlayPosition(kHalfBytes + 4 * kTickBytes);
  EXPECT_FALSE(live->Heard().ended);
  fake.sound.SetPlayPosition(kHalfBytes + 5 * kTickBytes);
  EXPECT_TRUE(live->Heard().ended);
}

TEST_F(LiveStreamTest, AHeldStreamRefillsNothingUntilItPlaysOn) {
  live->Play(*player, 0);
  live->Hold();
  WakeAt(kHalfBytes);
  EXPECT_EQ(rendered.size(), 2u);
  live->PlayOn();
  WakeAt(kHalfBytes);
  EXPECT_EQ(rendered.size(), 3u);
}

}  // namespace
}  // namespace zelvo
