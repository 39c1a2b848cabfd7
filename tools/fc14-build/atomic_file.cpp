// Whole-or-nothing file writes: temporary files in the target's folder, synced, then renamed (atomic on
// POSIX); a failure on the way removes what it had made.
#include "tools/fc14-build/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "tools/common/system_calls.h"
#include "tools/common/write_all.h"

namespace zelvo {
namespace {

std::runtime_error CannotWrite(const std::filesystem::path& path, const std::string& reason) {
  return std::runtime_error("cannot write " + path.string() + ": " + reason);
}

// Writes the bytes to a temporary file beside path and syncs them to disk: its name. On a failure the
// temporary is removed and CannotWrite thrown.
std::filesystem::path WriteTemporary(const std::filesystem::path& path, const void* data, size_t size) {
  std::filesystem::path temporary = path;
  temporary += ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.string().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw CannotWrite(path, std::strerror(errno));
  // Synced before the rename: the name never stands for data that a crash could still take away.
  bool ok = tools::WriteAll(fd, data, size) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.string().c_str());
    throw CannotWrite(path, std::strerror(error));
  }
  return temporary;
}

void Write(const std::filesystem::path& path, const void* data, size_t size) {
  const std::filesystem::path temporary = WriteTemporary(path, data, size);
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    ::unlink(temporary.string().c_str());
    throw CannotWrite(path, error.message());
  }
}

// Makes folder and the folders above it that are missing, noting each one made in `made` (outermost first).
void MakeFolders(const std::filesystem::path& folder, std::vector<std::filesystem::path>& made) {
  if (folder.empty() || std::filesystem::is_directory(folder)) return;
  if (folder.has_parent_path() && folder.parent_path() != folder) MakeFolders(folder.parent_path(), made);
  if (std::filesystem::create_directory(folder)) made.push_back(folder);
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  Write(path, bytes.data(), bytes.size());
}

void WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
  Write(path, text.data(), text.size());
}

void WriteFolderAtomically(const std::filesystem::path& root, const std::vector<FolderFile>& files) {
  std::vector<std::filesystem::path> made;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> written;   // temporary, target
  // Removes the temporaries from `from` on and the folders made (innermost first; only empty ones go).
  const auto undo = [&](size_t from) {
    for (size_t i = from; i < written.size(); ++i) ::unlink(written[i].first.string().c_str());
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
      std::error_code ignored;
      std::filesystem::remove(*folder, ignored);
    }
  };
  try {
    for (const FolderFile& file : files) {
      const std::filesystem::path target = root / file.name;
      MakeFolders(target.parent_path(), made);
      written.emplace_back(WriteTemporary(target, file.data, file.size), target);
    }
  } catch (const std::exception&) {   // CannotWrite, and filesystem_error for a folder
    undo(0);
    throw;
  }
  // Only once every file is written whole do they get their names.
  for (size_t i = 0; i < written.size(); ++i) {
    std::error_code error;
    std::filesystem::rename(written[i].first, written[i].second, error);
    if (error) {
      undo(i);
      throw CannotWrite(written[i].second, error.message());
    }
  }
}

}  // namespace zelvo
