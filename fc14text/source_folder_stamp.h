// A stamp of a source folder's files, for players that rebuild a song while it is being edited: it
// changes whenever a file of the folder is added, removed, renamed, resized or written.
#pragma once

#include <cstdint>
#include <filesystem>

namespace zelvo {

// Returns a hash of the names, sizes and modification times of every regular file under `folder`
// (0 if the folder cannot be read); never throws.
uint64_t SourceFolderStamp(const std::filesystem::path& folder);

}  // namespace zelvo
