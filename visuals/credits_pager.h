// The credits pager: seven pages of 9 x 20 characters shown one after another in the 8 x 8 font of
// the credits picture, each for 331 composed frames followed by 10 empty ones, with a drop shadow.
#pragma once

#include <cstdint>

#include "visuals/frame_buffer.h"

namespace zelvo {

// The characters of the font strip in cell order, followed by a NUL; the space (cell 45) is empty.
inline constexpr char GlyphOrder[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*-/:&._#+ ";

inline constexpr int kPageRows = 9;
inline constexpr int kPageColumns = 20;
inline constexpr int kPageLength = kPageRows * kPageColumns;   // 180 characters, no terminator
inline constexpr int kTextTopRow = 114;                        // frame buffer row of text row 0
inline constexpr int kTextLeftColumn = 192;                    // frame buffer column of text column 0
inline constexpr int kFontStride = 376;                        // bytes from one font row to the next
inline constexpr int32_t kPageFrames = 340;                    // countdown set when a page is fetched
inline constexpr int32_t kBlankFrames = 10;                    // the last frames of a page show nothing

struct CreditsPager {
  uint32_t pageIndex = 0;              // the PageTable entry that NextPage reads next
  int32_t pageCountdown = 0;           // frames left on the current page
  char pageBuffer[kPageLength] = {};   // the text drawn each frame, row after row
  const uint8_t* FontBase = nullptr;   // row 0, column 0 of the font strip; null draws no text
};

// Sets pageIndex and pageCountdown to 0 and blanks pageBuffer; FontBase is left as it is.
void ResetPager(CreditsPager& pager);

// Advances the pager by one frame (fetching the next page when the countdown is 0, blanking the text
// for the last 10 frames of a page) and then draws the page.
void StepPager(CreditsPager& pager, FrameBuffer& frame);

// Copies the next page of the PageTable into pageBuffer; after the last page comes the first again.
void NextPage(CreditsPager& pager);

// Fills pageBuffer with 180 spaces.
void BlankPage(CreditsPager& pager);

// Draws the 180 characters of pageBuffer at rows 114-185, columns 192-351 (shadows up to row 189 and
// column 355); draws nothing when FontBase is null.
void DrawPage(const CreditsPager& pager, FrameBuffer& frame);

// Draws one character's glyph with its top left pixel at (row, column): each non-zero font pixel is
// written, then bit 7 is ORed into the pixel 4 rows down and 4 columns right. Needs FontBase set,
// row <= 288 and column <= 388 so that glyph and shadow stay inside the frame.
void DrawGlyph(const CreditsPager& pager, FrameBuffer& frame, char character, int row, int column);

// The byte offset of a character's glyph cell from FontBase: 8 times its place in GlyphOrder, or 0
// (the glyph of "A") for every byte that is not in GlyphOrder, the NUL included.
uint32_t GlyphOffset(char character);

}  // namespace zelvo
