// M3U playlists: which lines are entries, where relative entries point, and what a list on disk
// expands to (missing entries and lists in lists reported and left out).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "m3u_list.h"

namespace zelvo::fcplay {
namespace {

// Each case parses a list text against the base folder "lists" and compares every entry's line and
// path.
TEST(M3uList, EntriesCommentsAndPaths) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<int, std::string>> entries;   // line, path
  };
  const Case cases[] = {
      {"plain lines, relative to the list's folder", "a.fc14\nsub/b.fc14\n", {{1, "lists/a.fc14"}, {2, "lists/sub/b.fc14"}}},
      {"absolute paths stay", "/music/a.fc14\n", {{1, "/music/a.fc14"}}},
      {"#EXTM3U, #EXTINF and comments skipped",
       "#EXTM3U\n#EXTINF:51,Zelvo - song\nsong.fc14\n# a comment\n#another\n", {{3, "lists/song.fc14"}}},
      {"blank lines, spaces and CR line ends", "\r\n  a.fc14  \r\n\t\r\nb c.fc14\r\n", {{2, "lists/a.fc14"}, {4, "lists/b c.fc14"}}},
      {"a byte order mark and no line end at the end", "\xEF\xBB\xBF" "a.fc14", {{1, "lists/a.fc14"}}},
      {"file:// URLs with %XX", "file:///music/my%20song.fc14\nfile://localhost/x.fc14\n",
       {{1, "/music/my song.fc14"}, {2, "/x.fc14"}}},
      {"a '%' that starts no escape stays", "file:///a%2.fc14\n", {{1, "/a%2.fc14"}}},
      {"a path with :// after a slash is a path", "dir/a://b\n", {{1, "lists/dir/a://b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<M3uEntry> entries = ParseM3u(c.text, "lists");
    ASSERT_EQ(entries.size(), c.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].line, c.entries[i].first);
      EXPECT_EQ(entries[i].path, c.entries[i].second);
      // An accepted entry carries an empty problem.
      EXPECT_EQ(entries[i].problem, "");
    }
  }
  // A URL with another scheme stays an entry but carries a problem instead of being dropped.
  const std::vector<M3uEntry> url = ParseM3u("http://example.org/a.fc14\n", "");
  ASSERT_EQ(url.size(), 1u);
  EXPECT_NE(url[0].problem, "") << "only files are played";
  // An empty base folder leaves a relative path as written.
  EXPECT_EQ(ParseM3u("a.fc14\n", "")[0].path, "a.fc14") << "a list in the current folder";
}

TEST(M3uList, NamesThatAreLists) {
  // The extension matches regardless of case, for both .m3u and .m3u8.
  for (const char* name : {"a.m3u", "A.M3U", "x/y.m3u8", "z.M3u8"}) EXPECT_TRUE(IsM3uList(name)) << name;
  // Only the final extension counts: a bare "m3u", ".m3u.fc14" and ".m3u9" are not lists.
  for (const char* name : {"a.fc14", "m3u", "a.m3u.fc14", "a.m3u9"}) EXPECT_FALSE(IsM3uList(name)) << name;
}

TEST(M3uList, ExpandsListsOnDiskAndLeavesOutWhatIsMissing) {
  // The pid in the folder name keeps concurrent runs of the test apart.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("m3u-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "lists");
  const auto put = [](const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; };
  put(dir / "a.fc14", "x");
  put(dir / "lists" / "b.fc14", "x");
  put(dir / "lists" / "inner.m3u", "b.fc14\n");
  // The list holds a path up out of its folder, a missing file, a present file and a nested list.
  put(dir / "lists" / "list.m3u", "#EXTM3U\n../a.fc14\nmissing.fc14\nb.fc14\ninner.m3u\n");
  const std::string list = (dir / "lists" / "list.m3u").string();
  const std::string other = (dir / "a.fc14").string();

  int status = 0;
  // A module path, a list and a list that does not exist, expanded in this order.
  const std::vector<std::string> modules = ExpandM3uLists({other, list, (dir / "none.m3u").string()}, status);
  const std::string folder = (dir / "lists").string() + "/";
  // The module passes through; list entries become the list's folder plus the entry text, with
  // "../" kept; missing.fc14, inner.m3u and none.m3u give nothing.
  EXPECT_EQ(modules, (std::vector<std::string>{other, folder + "../a.fc14", folder + "b.fc14"}));
  // Status 1 records that something was reported and left out.
  EXPECT_EQ(status, 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelvo::fcplay
