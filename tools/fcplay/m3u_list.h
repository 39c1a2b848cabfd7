// M3U playlists for fcplay: a list file named where a module may be is replaced by the modules it
// names, in order; comments and #EXTINF lines are skipped, relative paths count from the list's folder.
#pragma once

#include <string>
#include <vector>

namespace zelvo::fcplay {

// True for a name that ends in .m3u or .m3u8 (any case).
bool IsM3uList(const std::string& path);

// One entry of a list: the path it names (relative ones joined to the list's folder), or why it names
// none that fcplay can read (a URL other than file://).
struct M3uEntry {
  int line;               // 1-based, for messages
  std::string path;
  std::string problem;    // empty when path holds the entry
};

// The entries of a list's text. Blank lines and lines starting with '#' (#EXTM3U, #EXTINF, comments)
// are skipped; a UTF-8 byte order mark, CR line ends and spaces around an entry are dropped; a
// file:// URL is a path (with %XX decoded).
std::vector<M3uEntry> ParseM3u(const std::string& text, const std::string& listFolder);

// The command line's modules with every list replaced by its entries. A list that cannot be read, an
// entry that names nothing on disk and one that is itself a list are reported on one line each on
// stderr ("fcplay: LIST:LINE: ENTRY: why") and left out; each sets `status` to 1.
std::vector<std::string> ExpandM3uLists(const std::vector<std::string>& modules, int& status);

}  // namespace zelvo::fcplay
