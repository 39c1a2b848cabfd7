// The byte packer: whatever is packed unpacks to the same bytes, without a byte written past the end,
// and the picture, the song and the credits pages shrink as the Windows intro's size needs.
#include "assets/packing/packed_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "assets/pages/credits_pages.h"
#include "assets/picture/credits_picture.h"
#include "assets/song/embedded_song.h"

namespace zelvo {
namespace {

std::vector<uint8_t> Packed(std::span<const uint8_t> data) {
  std::vector<uint8_t> packed;
  PackBytes(data, [&](uint8_t byte) { packed.push_back(byte); });
  return packed;
}

// Unpacks into a buffer with guard bytes behind it; the guard must stay untouched.
std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& packed, size_t size) {
  std::vector<uint8_t> out(size + 16, 0xA5);
  UnpackBytes(packed.data(), out.data(), size);
  for (size_t k = size; k < out.size(); ++k) EXPECT_EQ(out[k], 0xA5) << "written past the end at " << k;
  out.resize(size);
  return out;
}

// The credits pages as the one run of bytes that the Windows intro packs.
std::vector<uint8_t> PagesBytes() {
  std::vector<uint8_t> bytes;
  for (const CreditsPage& page : CreditsPages()) bytes.insert(bytes.end(), page.begin(), page.end());
  return bytes;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

// Random bytes, then copies of blocks of them at the given distances.
std::vector<uint8_t> Repeats(std::initializer_list<size_t> distances) {
  std::vector<uint8_t> bytes = RandomBytes(5000, 7);
  for (size_t distance : distances) {
    const std::vector<uint8_t> block(bytes.end() - static_cast<ptrdiff_t>(distance),
                                     bytes.end() - static_cast<ptrdiff_t>(distance) + 40);
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  return bytes;
}

TEST(PackedBytes, UnpackToTheSameBytes) {
  const struct {
    const char* name;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"two bytes", {0, 0}},
      {"three zeros", std::vector<uint8_t>(3, 0)},
      {"a run longer than one copy", std::vector<uint8_t>(1000, 0)},
      {"128 literals", RandomBytes(128, 1)},
      {"129 literals", RandomBytes(129, 2)},
      {"literals of many commands", RandomBytes(20000, 3)},
      {"a short pattern over and over", [] {
         std::vector<uint8_t> v;
         for (int k = 0; k < 400; ++k) v.push_back(static_cast<uint8_t>(k % 5));
         return v;
       }()},
      {"copies at the window's edge and beyond", Repeats({4096, 4097, 4095, 131, 130, 3})},
      {"the picture", std::vector<uint8_t>(CreditsPicture().begin(), CreditsPicture().end())},
      {"the song", std::vector<uint8_t>(EmbeddedSong().begin(), EmbeddedSong().end())},
      {"the credits pages", PagesBytes()},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> packed = Packed(c.data);
    EXPECT_EQ(packed.size(), PackedSize(c.data)) << c.name;
    EXPECT_EQ(Unpacked(packed, c.data.size()), c.data) << c.name;
  }
}

TEST(PackedBytes, CommandsAreAsDocumented) {
  // 5 literals, then a copy of 10 from 5 back that overlaps what it makes.
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
  EXPECT_EQ(Packed(data), (std::vector<uint8_t>{0x04, 1, 2, 3, 4, 5, 0x80 + 7, 4, 0}));
  // Packing is done while compiling as well.
  static constexpr uint8_t kRun[200] = {};
  static_assert(PackedSize(kRun) == 2 + 3 + 3);   // a zero, a copy of 130, a copy of 69
}

// The Windows intro's size rests on these: 12810, 5992 and 1260 bytes as they stand.
TEST(PackedBytes, PictureSongAndPagesShrink) {
  EXPECT_LT(PackedSize(CreditsPicture()), 1400u);
  EXPECT_LT(PackedSize(EmbeddedSong()), 3700u);
  EXPECT_LT(PackedSize(PagesBytes()), 500u);
}

}  // namespace
}  // namespace zelvo
