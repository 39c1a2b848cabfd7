// The seven credits pages carried inside the program: 9 rows of 20 upper-case characters each, filled
// out with spaces, no terminator; and the PageTable that the pager walks through.
#pragma once

#include <array>
#include <cstddef>

namespace zelvo {

inline constexpr size_t kCreditsPageCount = 7;
inline constexpr size_t kCreditsPageBytes = 180;   // 9 rows of 20 characters

using CreditsPage = std::array<char, kCreditsPageBytes>;

// Makes the pages where the program carries them packed (the Windows intro); call once at start-up,
// before anything reads them. Does nothing where the pages are carried as they stand.
void UnpackCreditsPages();

// The seven pages in the order they are shown.
const std::array<CreditsPage, kCreditsPageCount>& CreditsPages();

// References to the seven pages in order, followed by one null entry that sends the pager back to
// the first page.
const std::array<const char*, kCreditsPageCount + 1>& PageTable();

}  // namespace zelvo
