// The credits pages: every line where it belongs, only characters the font has, the PageTable's
// order, and page 4's claims held against the facts they state.
#include "assets/pages/credits_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/picture/credits_picture.h"
#include "visuals/credits_pager.h"
#include "visuals/sine_bars.h"

namespace zelvo {
namespace {

std::string Row(size_t page, size_t row) { return std::string(CreditsPages()[page].data() + 20 * row, 20); }

struct Line {
  size_t page;   // from 1
  size_t row;
  size_t column;
  std::string text;
};

// Pads a text to a row of 20 from the given column.
std::string Placed(size_t column, const std::string& text) {
  return std::string(column, ' ') + text + std::string(20 - column - text.size(), ' ');
}

std::string Centred(const std::string& text) { return Placed((20 - text.size()) / 2, text); }

TEST(CreditsPages, HoldTheirLinesAtTheirPlacesAndSpacesElsewhere) {
  const std::vector<Line> lines = {
      {1, 6, 9, "OF"},
      {1, 8, 3, "* VELK DESIGN *"},
      {2, 4, 6, "PRESENTS"},
      {3, 2, 8, "ZELVO"},
      {3, 4, 3, "FUTURE COMPOSER"},
      {3, 6, 7, "REPLAYER"},
      {5, 1, 1, "* MMTIMER BASED *"},
      {5, 3, 2, "* DIRECTSOUND *"},
      {5, 4, 1, "* DATASTREAMING *"},
      {5, 5, 4, "* ROUTINE *"},
      {5, 7, 3, "756 BYTES LONG"},
      {6, 0, 2, "* AMIGA PAULA *"},
      {6, 1, 3, "* SOUNDCHIP *"},
      {6, 2, 3, "* SIMULATOR *"},
      {6, 4, 4, "32BIT MIXER"},
      {6, 5, 4, "WITH LINEAR"},
      {6, 6, 3, "INTERPOLATION"},
      {6, 8, 3, "928 BYTES LONG"},
      {7, 2, 0, "* FUTURE COMPOSER *"},
      {7, 4, 3, "* REPLAYER *"},
      {7, 6, 2, "2152 BYTES LONG"},
  };
  for (size_t page = 1; page <= 7; ++page) {
    for (size_t row = 0; row < 9; ++row) {
      if (page == 1 && row <= 4) continue;   // the block letters, below
      if (page == 4) continue;               // our own lines, below
      std::string expected(20, ' ');
      for (const Line& line : lines) {
        if (line.page == page && line.row == row) expected = Placed(line.column, line.text);
      }
      EXPECT_EQ(Row(page - 1, row), expected) << "page " << page << " row " << row;
    }
  }
}

TEST(CreditsPages, PageOneOpensWithAFiveLetterWordOfCentredBlockLetters) {
  size_t left = 20;
  size_t right = 0;
  for (size_t row = 0; row < 5; ++row) {
    const std::string text = Row(0, row);
    ASSERT_EQ(text.find_first_not_of("# "), std::string::npos) << row;
    if (text.find('#') == std::string::npos) continue;
    left = std::min(left, text.find('#'));
    right = std::max(right, text.rfind('#'));
  }
  // Five letters, three columns each with one apart: 19 columns, centred in 20.
  EXPECT_EQ(right - left + 1, 19u);
  EXPECT_LE(left, 1u);
  // Column 3 + 4k is the gap after letter k: empty on every row.
  for (size_t gap = left + 3; gap < right; gap += 4) {
    for (size_t row = 0; row < 5; ++row) EXPECT_EQ(Row(0, row)[gap], ' ') << "gap " << gap << " row " << row;
  }
}

// Page 4 tells how small the program's data are; each figure is checked here against the thing itself.
TEST(CreditsPages, PageFourStatesTrueSizes) {
  const size_t pageBytes = CreditsPages().size() * sizeof(CreditsPage);
  const std::string expected[9] = {
      "", "", "PICTURE " + std::to_string(CreditsPicture().size()) + " BYTES", "",
      "CREDITS " + std::to_string(pageBytes) + " BYTES", "",
      "SINE TABLE " + std::to_string(sizeof SineTable) + " BYTES", "", "",
  };
  for (size_t row = 0; row < 9; ++row) EXPECT_EQ(Row(3, row), Centred(expected[row])) << row;
}

TEST(CreditsPages, UseOnlyCharactersOfTheFont) {
  const std::string font = GlyphOrder;
  for (size_t page = 0; page < 7; ++page) {
    for (size_t i = 0; i < kCreditsPageBytes; ++i) {
      EXPECT_NE(font.find(CreditsPages()[page][i]), std::string::npos) << "page " << page + 1 << " at " << i;
    }
  }
}

TEST(PageTable, NamesTheSevenPagesInOrderThenNothing) {
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(PageTable()[i], CreditsPages()[i].data()) << i;
  EXPECT_EQ(PageTable()[7], nullptr);
}

}  // namespace
}  // namespace zelvo
