// Reading M3U playlists into fcplay's list of modules.
#include "tools/fcplay/m3u_list.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace zelvo::fcplay {

namespace {

// 16 MiB. ReadList checks the size before appending each read, so at most one 64 KiB buffer past
// this limit is ever held.
constexpr size_t kLargestList = 16u << 20;   // a list longer than this is no playlist

// Only ASCII letters are lowered and the suffix must be given in lower case: "LIST.M3U8" matches
// ".m3u8".
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[text.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%20" and the like as their bytes; a '%' not followed by two hex digits stays.
std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "a%20b" becomes "a b"; "%zz" and a "%4" at the very end are kept as written.
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The folder part of a path with its slash ("lists/" for "lists/a.m3u"), empty for a bare name.
std::string FolderOf(const std::string& path) {
  // "/x.m3u" gives "/", so a list at the root still joins its entries to an absolute folder.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The whole list file; false with a one-line reason when it cannot be read or is far too long.
bool ReadList(const std::string& path, std::string& text, std::string& problem) {
  // stat first, so that a directory is refused with its own reason before any read.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    problem = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    problem = "is a directory";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= kLargestList) text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // problem is set on every way out but only means something when false is returned; failed tells
  // the read error from the size case.
  problem = failed ? "read error" : "larger than 16 MiB: not a playlist";
  return !failed && text.size() <= kLargestList;
}

}  // namespace

bool IsM3uList(const std::string& path) { return EndsWithNoCase(path, ".m3u") || EndsWithNoCase(path, ".m3u8"); }

std::vector<M3uEntry> ParseM3u(const std::string& text, const std::string& listFolder) {
  std::vector<M3uEntry> entries;
  std::string folder = listFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // A UTF-8 byte order mark is skipped only at the very start of the text.
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // at runs to text.size() inclusive, so a last line without '\n' is read too; an empty text
  // yields one blank line, which is skipped.
  for (int line = 1; at <= text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(at, end - at);
    at = end + 1;
    const size_t first = entry.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    // Trims spaces, tabs and the CR of CRLF line ends from both sides before the '#' test, so an
    // indented comment is skipped too.
    entry = entry.substr(first, entry.find_last_not_of(" \t\r") - first + 1);
    if (entry[0] == '#') continue;
    if (entry.compare(0, 7, "file://") == 0) {
      // file:///path or file://localhost/path: the path from its first slash.
      const size_t slash = entry.find('/', 7);
      entries.push_back({line, slash == std::string::npos ? std::string() : PercentDecoded(entry.substr(slash)), {}});
      if (slash == std::string::npos) entries.back().problem = "not a file";
    } else if (const size_t scheme = entry.find("://"); scheme != std::string::npos && scheme > 0 &&
                                                        entry.find('/') > scheme) {
      entries.push_back({line, entry, "not a file: only files are played"});
    } else {
      // Absolute paths are kept; every other entry is joined to the list's folder.
      entries.push_back({line, entry[0] == '/' ? entry : folder + entry, {}});
    }
  }
  return entries;
}

// status is only ever set to 1, never back to 0, so the caller's earlier failures stay recorded.
std::vector<std::string> ExpandM3uLists(const std::vector<std::string>& modules, int& status) {
  std::vector<std::string> out;
  for (const std::string& module : modules) {
    if (!IsM3uList(module)) {
      out.push_back(module);
      continue;
    }
    std::string text;
    if (std::string problem; !ReadList(module, text, problem)) {
      std::fprintf(stderr, "fcplay: %s: %s\n", module.c_str(), problem.c_str());
      status = 1;
      continue;
    }
    for (const M3uEntry& entry : ParseM3u(text, FolderOf(module))) {
      std::string problem = entry.problem;
      struct stat target {};
      // Entries are checked on disk here so that a missing file is reported with its list and line
      // rather than later.
      if (problem.empty() && ::stat(entry.path.c_str(), &target) != 0) problem = std::strerror(errno);
      // A list inside a list is never opened, which also keeps a list that names itself from
      // looping.
      if (problem.empty() && IsM3uList(entry.path)) problem = "a list in a list is not followed";
      if (!problem.empty()) {
        std::fprintf(stderr, "fcplay: %s:%d: %s: %s\n", module.c_str(), entry.line, entry.path.c_str(), problem.c_str());
        status = 1;
        continue;
      }
      out.push_back(entry.path);
    }
  }
  return out;
}

}  // namespace zelvo::fcplay
