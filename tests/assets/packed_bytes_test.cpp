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
      {"112 literals, one command's most", RandomBytes(112, 4)},
      {"113 literals", RandomBytes(113, 5)},
      {"copies of 10, 11, 266 and 267 bytes", [] {
         std::vector<uint8_t> v = RandomBytes(300, 6);
         for (size_t n : {size_t{10}, size_t{11}, size_t{266}, size_t{267}}) {
           v.insert(v.end(), v.begin(), v.begin() + static_cast<ptrdiff_t>(n));
           v.push_back(0xEE);
         }
         return v;
       }()},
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
  // 5 literals, then a short copy of 10 from 5 back that overlaps what it makes.
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
  EXPECT_EQ(Packed(data), (std::vector<uint8_t>{0x04, 1, 2, 3, 4, 5, 0x80 | 7 << 4, 4}));
  // A copy from far back: the last 3 bytes are those 0x124 back, the high bits in the command.
  std::vector<uint8_t> far = RandomBytes(0x124, 9);
  far.insert(far.end(), far.begin(), far.begin() + 3);
  const std::vector<uint8_t> packedFar = Packed(far);
  ASSERT_GE(packedFar.size(), 2u);
  EXPECT_EQ(std::vector<uint8_t>(packedFar.end() - 2, packedFar.end()), (std::vector<uint8_t>{0x81, 0x23}));
  // A long copy: 2 literals, then 20 bytes from 2 back.
  const std::vector<uint8_t> pairs = {7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9, 7, 9};
  EXPECT_EQ(Packed(pairs), (std::vector<uint8_t>{0x01, 7, 9, 0x70, 1, 20 - 11}));
  // Packing is done while compiling as well.
  static constexpr uint8_t kRun[300] = {};
  static_assert(PackedSize(kRun) == 2 + 3 + 3);   // a zero, a copy of 266, a copy of 33
}

// The Windows intro's size rests on these: 12810, 5992 and 1260 bytes as they stand.
TEST(PackedBytes, PictureSongAndPagesShrink) {
  EXPECT_LT(PackedSize(CreditsPicture()), 1000u);
  EXPECT_LT(PackedSize(EmbeddedSong()), 3350u);
  EXPECT_LT(PackedSize(PagesBytes()), 400u);
}

}  // namespace
}  // namespace zelvo
