// The credits pages, written out as they appear on screen: 9 rows of exactly 20 characters each.
#include "assets/pages/credits_pages.h"

#include <string_view>

namespace zelvo {
namespace {

// Joins nine rows of exactly 20 characters into one page; a row of any other length does not compile.
consteval CreditsPage MakePage(std::array<std::string_view, 9> rows) {
  CreditsPage page{};
  size_t at = 0;
  for (std::string_view row : rows) {
    if (row.size() != 20) throw "every page row must be exactly 20 characters";
    for (char c : row) page[at++] = c;
  }
  return page;
}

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

constexpr std::array<const char*, kCreditsPageCount + 1> kPageTable = {
    kPages[0].data(), kPages[1].data(), kPages[2].data(), kPages[3].data(),
    kPages[4].data(), kPages[5].data(), kPages[6].data(), nullptr,
};

}  // namespace

const std::array<CreditsPage, kCreditsPageCount>& CreditsPages() { return kPages; }

const std::array<const char*, kCreditsPageCount + 1>& PageTable() { return kPageTable; }

}  // namespace zelvo
