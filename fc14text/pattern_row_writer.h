// The pattern row writer of the text form (fc14-build's patterns.txt): a row as the decompiler writes
// it and the reader reads it back. Players show their rows through it too (player/pattern_rows.h), so a
// row reads the same in a source folder, in fcplay's pattern view and in the web player page; it is
// built for every system, the web pages' included.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "replayer/fc14_format.h"

namespace zelvo {

// A row number as the text form writes it: two digits ("05").
std::string PatternRowNumber(uint32_t row);

// A note byte by name: "C-3", "F#4"; "---" no note, "===" the end mark, "$HH" a byte without a name.
std::string PatternNoteName(uint8_t note);

// The 32 rows of one pattern (64 bytes: note, info per row) without their numbers: "C-3 01",
// "G#3 00 P+5", "--- .. P0", "$35 $C2". A row whose info byte is the slide speed a P+n / P-n row
// wrote reads "--- ..". Rows after an end mark are written as any other row (they are not played).
std::array<std::string, kPatternRows> PatternRowTexts(const uint8_t* pattern);

}  // namespace zelvo
