// Writing a file so that it is either whole or not there: the bytes go to a temporary file beside it,
// which is then renamed over the target.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelvo {

// Writes `bytes` to `path` through a temporary file and a rename; throws std::runtime_error
// ("cannot write PATH") and leaves neither the temporary nor a partial file behind.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The same for text.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

}  // namespace zelvo
