// The credits picture carried inside the program, in the ColoRIX RIX3 layout: a 10-byte header, a
// palette of 256 six-bit colours and 376 x 32 pixels holding the 8 x 8 font strip (rows 0-7) and the
// two 16 x 16 sprite frames (rows 9-24). Built at compile time from the text art in font_art.h and
// sprite_art.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zelvo {

inline constexpr size_t kCreditsPictureBytes = 10 + 768 + 12032;   // 12810
inline constexpr size_t kPaletteOffset = 10;     // 256 x (red, green, blue), each 0-63
inline constexpr size_t kPaletteBytes = 768;
inline constexpr size_t kPixelsOffset = 778;     // 32 rows of 376 bytes, top row first
inline constexpr size_t kPictureWidth = 376;
inline constexpr size_t kPictureHeight = 32;
inline constexpr size_t kPixelBytes = kPictureWidth * kPictureHeight;   // 12032
inline constexpr size_t kSpriteFirstRow = 9;     // sprite frame 0 at columns 0-15, frame 1 at 16-31

// Makes the picture where the program carries it packed (the Windows intro); call once at start-up,
// before any of the views below. Does nothing where the picture is carried as it stands.
void UnpackCreditsPicture();

// The whole picture file, header included.
std::span<const uint8_t, kCreditsPictureBytes> CreditsPicture();

// The palette, 768 bytes at offset 10.
std::span<const uint8_t, kPaletteBytes> CreditsPicturePalette();

// The pixel block, 12032 bytes at offset 778; row r starts at byte 376 r.
std::span<const uint8_t, kPixelBytes> CreditsPicturePixels();

}  // namespace zelvo
