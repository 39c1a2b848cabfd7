// The 8 x 8 font of the credits pages as text art, one character per pixel, eight glyphs side by side.
// Each glyph's body is 5 x 5 and sits at row 1, column 1 of its 8 x 8 cell; the picture builder
// surrounds it with a one-pixel outline, so the glyph fills the top-left 7 x 7 of the cell and its
// last row and column stay empty.
//
// Legend:  '#'  body pixel, palette entry 32 (white)
//          '.'  empty; becomes the outline, palette entry 33 (black), where it touches the body
//               sideways or diagonally, and stays 0 (transparent) elsewhere
//          ' | ' only separates neighbouring glyphs
#pragma once

#include <array>
#include <string_view>

namespace zelvo {

inline constexpr int kGlyphBodySize = 5;

// A row of glyphs: their characters in font order, then five lines of art.
struct FontArtBlock {
  std::string_view characters;
  std::array<std::string_view, kGlyphBodySize> rows;
};

// The 46 glyphs in font order: A-Z, 0-9, then * - / : & . _ # + and the (empty) space.
inline constexpr FontArtBlock FontArt[] = {
    {"ABCDEFGH",
     {".###. | ####. | .#### | ####. | ##### | ##### | .#### | #...#",
      "#...# | #...# | #.... | #...# | #.... | #.... | #.... | #...#",
      "##### | ####. | #.... | #...# | ####. | ####. | #..## | #####",
      "#...# | #...# | #.... | #...# | #.... | #.... | #...# | #...#",
      "#...# | ####. | .#### | ####. | ##### | #.... | .#### | #...#"}},
    {"IJKLMNOP",
     {"##### | ..### | #...# | #.... | #...# | #...# | .###. | ####.",
      "..#.. | ...#. | #..#. | #.... | ##.## | ##..# | #...# | #...#",
      "..#.. | ...#. | ###.. | #.... | #.#.# | #.#.# | #...# | ####.",
      "..#.. | #..#. | #..#. | #.... | #...# | #..## | #...# | #....",
      "##### | .##.. | #...# | ##### | #...# | #...# | .###. | #...."}},
    {"QRSTUVWX",
     {".###. | ####. | .#### | ##### | #...# | #...# | #...# | #...#",
      "#...# | #...# | #.... | ..#.. | #...# | #...# | #...# | .#.#.",
      "#.#.# | ####. | .###. | ..#.. | #...# | #...# | #.#.# | ..#..",
      "#..#. | #..#. | ....# | ..#.. | #...# | .#.#. | ##.## | .#.#.",
      ".##.# | #...# | ####. | ..#.. | .###. | ..#.. | #...# | #...#"}},
    {"YZ012345",
     {"#...# | ##### | .###. | ..#.. | ####. | ####. | #..#. | #####",
      ".#.#. | ...#. | #..## | .##.. | ....# | ....# | #..#. | #....",
      "..#.. | ..#.. | #.#.# | ..#.. | .###. | .###. | ##### | ####.",
      "..#.. | .#... | ##..# | ..#.. | #.... | ....# | ...#. | ....#",
      "..#.. | ##### | .###. | .###. | ##### | ####. | ...#. | ####."}},
    {"6789*-/:",
     {".###. | ##### | .###. | .###. | ..#.. | ..... | ....# | .....",
      "#.... | ....# | #...# | #...# | #.#.# | ..... | ...#. | ..#..",
      "####. | ...#. | .###. | .#### | .###. | ##### | ..#.. | .....",
      "#...# | ..#.. | #...# | ....# | #.#.# | ..... | .#... | ..#..",
      ".###. | ..#.. | .###. | .###. | ..#.. | ..... | #.... | ....."}},
    {"&._#+ ",
     {".##.. | ..... | ..... | .#.#. | ..#.. | .....",
      "#..#. | ..... | ..... | ##### | ..#.. | .....",
      ".##.# | ..... | ..... | .#.#. | ##### | .....",
      "#..#. | ..... | ..... | ##### | ..#.. | .....",
      ".##.# | ..#.. | ##### | .#.#. | ..#.. | ....."}},
};

}  // namespace zelvo
