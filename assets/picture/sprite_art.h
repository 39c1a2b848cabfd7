// The intro's sprite as text art, one character per pixel: a turtle walking to the right, 16 x 16 in
// two frames shown side by side (frame 0 on the left, frame 1 on the right). Between the frames the
// legs take the other step and the tail swings. Shown eight times enlarged, so every pixel counts.
//
// Legend (palette entries of the credits picture):
//   '.'  transparent (0)          'K'  dark blue outline (1)    'R'  red (2)
//   'G'  light grey (3)           'B'  blue (5)                 'b'  deep blue (7)
//   'Y'  yellow (8)               'N'  navy (9)                 'O'  orange (10)
//   'W'  white (11)               'L'  light blue (13)
#pragma once

#include <array>
#include <string_view>

namespace zelvo {

inline constexpr int kSpriteArtSize = 16;

// Sixteen lines, each frame 0's row, two spaces, frame 1's row.
inline constexpr std::array<std::string_view, kSpriteArtSize> SpriteArt = {
    "................  ................",
    "................  ................",
    "................  ................",
    "................  ............YYY.",
    "...bbbbbb.......  ...bbbbbb..YWKY.",
    "..bLLNLLLb..YYY.  ..bLLNLLLb.YYYYY",
    ".bLWLNLLNLb.YWKY  .bLWLNLLNLbYYYYR",
    ".bLNNNNNNLbYYYYY  .bLNNNNNNLbYYYR.",
    ".bNLLNLLLNbYYYYR  .bNLLNLLLNbYY...",
    "ObLLLNLLLLbYYYR.  .bLLLNLLLLbO....",
    ".GGGGGGGGGGGO...  OGGGGGGGGGGGO...",
    ".YYY.....YYY....  ....YYY.YYY.....",
    ".OOO.....OOO....  ....OOO.OOO.....",
    "................  ................",
    "................  ................",
    "................  ................",
};

// The palette entry of a sprite art character, or -1 for a character outside the legend.
constexpr int SpriteArtColour(char c) {
  switch (c) {
    case '.': return 0;
    case 'K': return 1;
    case 'R': return 2;
    case 'G': return 3;
    case 'B': return 5;
    case 'b': return 7;
    case 'Y': return 8;
    case 'N': return 9;
    case 'O': return 10;
    case 'W': return 11;
    case 'L': return 13;
    default: return -1;
  }
}

}  // namespace zelvo
