// The folder stamp: FNV-1a over each file's relative name, size and modification time, in name order
// (directory iteration order is not fixed), so that the same folder always gives the same stamp.
#include "fc14text/source_folder_stamp.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace zelvo {
namespace {

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

uint64_t Mix(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

}  // namespace

uint64_t SourceFolderStamp(const std::filesystem::path& folder) {
  struct Entry {
    std::string name;
    uint64_t size;
    int64_t time;
  };
  std::vector<Entry> entries;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code fileError;
    if (!it->is_regular_file(fileError) || fileError) continue;
    const uint64_t size = it->file_size(fileError);
    const auto time = it->last_write_time(fileError).time_since_epoch().count();
    if (fileError) continue;
    entries.push_back({std::filesystem::relative(it->path(), folder, fileError).string(), size, static_cast<int64_t>(time)});
  }
  if (error && entries.empty()) return 0;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  uint64_t hash = kFnvOffset;
  for (const Entry& e : entries) {
    hash = Mix(hash, e.name.data(), e.name.size() + 1);
    hash = Mix(hash, &e.size, sizeof e.size);
    hash = Mix(hash, &e.time, sizeof e.time);
  }
  return hash;
}

}  // namespace zelvo
