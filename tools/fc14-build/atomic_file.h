// Writing files so that they are either whole or not there: the bytes go to a temporary file beside
// each, which is then renamed over the target; a folder of files is named only once all are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelvo {

// Writes `bytes` to `path` through a temporary file and a rename; throws std::runtime_error
// ("cannot write PATH: reason") and leaves neither the temporary nor a partial file behind.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The same for text.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

// One file of a folder: its name inside the folder (with subfolders) and its bytes, which the caller keeps.
struct FolderFile {
  std::filesystem::path name;
  const void* data;
  size_t size;
};

// Writes the files into `root`, making it and the subfolders they need: each goes to a temporary file
// beside its target, and only once all are written are they renamed into place. On a failure the
// temporaries and the folders made for them are removed, the files that were there stay as they were, and
// std::runtime_error ("cannot write PATH: reason", or the folder that cannot be made) is thrown.
void WriteFolderAtomically(const std::filesystem::path& root, const std::vector<FolderFile>& files);

}  // namespace zelvo
