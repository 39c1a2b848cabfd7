// The credits pages, written out as they appear on screen: 9 rows of exactly 20 characters each.
#include "assets/pages/credits_pages.h"

#include <cstdint>
#include <string_view>

#include "assets/packing/packed_bytes.h"

namespace zelvo {
namespace {

// Joins nine rows of exactly 20 characters into one page; a row of any other length does not compile.
consteval CreditsPage MakePage(std::array<std::string_view, 9> rows) {
  // The page starts all zeros and is filled row after row, so row r, column c lands at index r *
  // 20 + c; row 2, column 5 is index 45.
  CreditsPage page{};
  size_t at = 0;
  for (std::string_view row : rows) {
    // A throw during constant evaluation stops it from being a constant expression, so a bad row
    // stops the build instead of failing while the program runs.
    if (row.size() != 20) throw "every page row must be exactly 20 characters";
    for (char c : row) page[at++] = c;
  }
  return page;
}

// kPageTable below reads pages 0 to 6, so this array must hold at least the seven pages built
// here.
constexpr std::array<CreditsPage, kCreditsPageCount> kPages = {
    MakePage({
        // The name of the intro in block letters, centred (19 columns wide).
        "### ### #   # # ### ",
        "  # #   #   # # # # ",
        " #  ##  #   # # # # ",
        "#   #   #   # # # # ",
        "### ### ###  #  ### ",
        "                    ",
        "         OF         ",
        "                    ",
        "   * VELK DESIGN *  ",
    }),
    MakePage({
        "                    ",
        "                    ",
        "                    ",
        "                    ",
        "      PRESENTS      ",
        "                    ",
        "                    ",
        "                    ",
        "                    ",
    }),
    MakePage({
        "                    ",
        "                    ",
        "        ZELVO       ",
        "                    ",
        "   FUTURE COMPOSER  ",
        "                    ",
        "       REPLAYER     ",
        "                    ",
        "                    ",
    }),
    MakePage({
        // Each size named here is checked by a test (tests/visuals/credits_data_test.cpp).
        "                    ",
        "                    ",
        "PICTURE 12810 BYTES ",
        "                    ",
        " CREDITS 1260 BYTES ",
        "                    ",
        "SINE TABLE 256 BYTES",
        "                    ",
        "                    ",
    }),
    MakePage({
        "                    ",
        " * MMTIMER BASED *  ",
        "                    ",
        "  * DIRECTSOUND *   ",
        " * DATASTREAMING *  ",
        "    * ROUTINE *     ",
        "                    ",
        "   756 BYTES LONG   ",
        "                    ",
    }),
    MakePage({
        "  * AMIGA PAULA *   ",
        "   * SOUNDCHIP *    ",
        "   * SIMULATOR *    ",
        "                    ",
        "    32BIT MIXER     ",
        "    WITH LINEAR     ",
        "   INTERPOLATION    ",
        "                    ",
        "   928 BYTES LONG   ",
    }),
    MakePage({
        "                    ",
        "                    ",
        "* FUTURE COMPOSER * ",
        "                    ",
        "   * REPLAYER *     ",
        "                    ",
        "  2152 BYTES LONG   ",
        "                    ",
        "                    ",
    }),
};

using PagesBytes = std::array<uint8_t, kCreditsPageCount * kCreditsPageBytes>;

#if ZELVO_PACKED_ASSETS
// The pages as one run of bytes, for the packer.
consteval PagesBytes PagesAsBytes() {
  PagesBytes bytes{};
  size_t at = 0;
  for (const CreditsPage& page : kPages) {
    // The pages follow one another with no gaps, so page p begins at p times the page's size in
    // bytes.
    for (char c : page) bytes[at++] = static_cast<uint8_t>(c);
  }
  return bytes;
}

// Packed while the program compiles (mostly spaces); UnpackCreditsPages makes them in zeroed storage.
constexpr PagesBytes kPagesBytes = PagesAsBytes();
// The packer runs twice while compiling: once here to count the bytes, and again below to fill an
// array of exactly that count.
constexpr size_t kPackedPagesBytes = PackedSize(kPagesBytes);
constexpr std::array<uint8_t, kPackedPagesBytes> kPackedPages = Pack<kPackedPagesBytes>(kPagesBytes);
// This is zeroed static storage that only UnpackCreditsPages fills, so anything read from it
// before that call is zeros.
std::array<CreditsPage, kCreditsPageCount> unpackedPages;
// The reference names the storage's address, not its contents, so it can be constexpr even though
// the bytes only arrive when the program starts.
constexpr const std::array<CreditsPage, kCreditsPageCount>& kShownPages = unpackedPages;
#else
constexpr const std::array<CreditsPage, kCreditsPageCount>& kShownPages = kPages;
#endif

// These pointers are fixed at compile time and point to each page's first character. The null
// pointer after the last page ends the list for whoever walks it.
constexpr std::array<const char*, kCreditsPageCount + 1> kPageTable = {
    kShownPages[0].data(), kShownPages[1].data(), kShownPages[2].data(), kShownPages[3].data(),
    kShownPages[4].data(), kShownPages[5].data(), kShownPages[6].data(), nullptr,
};

}  // namespace

#if ZELVO_PACKED_ASSETS
void UnpackCreditsPages() {
  // UnpackBytes writes exactly the number of bytes it is given, so the pages must be the same size
  // as the byte run that was packed.
  static_assert(sizeof unpackedPages == sizeof(PagesBytes));
  UnpackBytes(kPackedPages.data(), reinterpret_cast<uint8_t*>(unpackedPages.data()), sizeof unpackedPages);
}
#else
// Without packing, the pages already hold their text, so callers can run this on every build.
void UnpackCreditsPages() {}
#endif

// In the packed build, the pages are only filled once UnpackCreditsPages has run.
const std::array<CreditsPage, kCreditsPageCount>& CreditsPages() { return kShownPages; }

const std::array<const char*, kCreditsPageCount + 1>& PageTable() { return kPageTable; }

}  // namespace zelvo
