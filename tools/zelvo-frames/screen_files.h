// Writing rendered frames to files: the 800 x 600 RGB565 screen as PNG (through libpng) or as raw
// little-endian bytes, and any byte block as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelvo {

inline constexpr int kScreenPitch = 1600;   // bytes per line of the tool's own screen: no padding

// Writes an 800 x 600 screen of native-endian RGB565 pixels (1600 bytes per line) as an 8-bit RGB
// PNG; each field is widened by repeating its top bits, so 0xFFFF becomes pure white. False on failure.
bool WriteScreenPng(const std::string& path, const uint8_t* screen);

// Writes the same screen as 960000 bytes of little-endian RGB565. False on failure.
bool WriteScreenRaw(const std::string& path, const uint8_t* screen);

// Writes size bytes to path. False on failure.
bool WriteBytes(const std::string& path, const void* data, size_t size);

}  // namespace zelvo
