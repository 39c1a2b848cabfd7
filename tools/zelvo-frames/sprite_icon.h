// The program's icon: the sprite's first frame from the embedded credits picture, blown up by a whole
// factor and written as an RGBA PNG, so the menu shows the same turtle as the intro.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvo {

// The sprite's first frame as size x size RGBA pixels (size a multiple of 16), each art pixel a square
// of size / 16; palette entry 0 is fully transparent, every other entry opaque in its palette colour.
std::vector<uint8_t> SpriteIconPixels(uint32_t size);

// Writes SpriteIconPixels(size) as a PNG file. False on failure.
bool WriteSpriteIcon(const std::string& path, uint32_t size);

}  // namespace zelvo
