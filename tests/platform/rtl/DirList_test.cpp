/*
 * Fills a temporary folder with files, searches it with FindFirst, FindNext and FindClose, and
 * compares the names and attributes found with written-out lists. The helper list runs a whole
 * search and returns its entries; names and sorted reduce them to something comparable, since a
 * directory gives its entries in no fixed order. The tests cover mask matching, nested searches of
 * one folder, attributes taken from POSIX mode bits and the attribute filter. MatchesMask is also
 * called directly, without a folder.
 */
#include "platform/rtl/DirList.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Every entry FindFirst/FindNext yields, with its attributes, in the order given.
std::vector<std::pair<std::string, int>> list(const std::string& path, int attr) {
  std::vector<std::pair<std::string, int>> entries;
  rtl::TSearchRec rec;
  // Zero means rec holds an entry; any other result ends the loop, also straight after FindFirst
  // when nothing matches.
  for (int r = rtl::FindFirst(path, attr, rec); r == 0; r = rtl::FindNext(rec))
    entries.emplace_back(rec.Name, rec.Attr);
  rtl::FindClose(rec);
  return entries;
}

std::vector<std::string> names(const std::vector<std::pair<std::string, int>>& entries) {
  std::vector<std::string> r;
  for (const auto& e : entries) r.push_back(e.first);
  return r;
}

// Takes its argument by value, so the caller's list keeps its order. The order is by byte, which
// puts capitals before small letters: "README" comes before "a.b.dfm".
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class DirListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names mix letter case and include one without a dot and one with two dots, which the
    // masks below depend on.
    for (const char* f : {"Main.dfm", "ABOUT.DFM", "options.Dfm", "notes.txt", "README", "a.b.dfm"})
      dir.write(f, "x");
    // Ends in a slash so that a mask can be appended directly.
    root = dir.path().string() + "/";
  }
  fwtest::TempDir dir;
  std::string root;
};

TEST_F(DirListTest, MasksMatchWithoutRegardToCase) {
  const std::vector<std::string> all = {".",           "..",        "Main.dfm", "ABOUT.DFM",
                                        "options.Dfm", "notes.txt", "README",   "a.b.dfm"};
  // "*.*" must also find README, which has no dot, while the "?" in "Main.dfm?" stands for exactly
  // one more character and so finds nothing.
  const struct {
    const char* mask;
    std::vector<std::string> expected;
  } cases[] = {
      {"*.DFM", {"ABOUT.DFM", "Main.dfm", "a.b.dfm", "options.Dfm"}},
      {"m?in.*", {"Main.dfm"}},
      {"*.*", all},
      {"*", all},
      {"readme.*", {"README"}},
      {"*.tx?", {"notes.txt"}},
      {"*b*", {"ABOUT.DFM", "a.b.dfm"}},
      {"NOTES.TXT", {"notes.txt"}},
      {"x*", {}},
      {"Main.dfm?", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(sorted(names(list(root + c.mask, rtl::faAnyFile))), sorted(c.expected));
  }
  rtl::TSearchRec rec;
  // The search fails alike when the folder has no match and when the folder does not exist.
  EXPECT_NE(rtl::FindFirst(root + "x*", rtl::faAnyFile, rec), 0);
  EXPECT_NE(rtl::FindFirst(root + "missing/*.*", rtl::faAnyFile, rec), 0);
}

TEST_F(DirListTest, EverySearchGivesEachEntryOnceAlsoWhenSearchesOfTheFolderNest) {
  // More entries than one read of the directory returns, and searches of the same folder
  // opened and finished inside another, as the recursive file search does.
  std::vector<std::string> expected = {".",           "..",        "Main.dfm", "ABOUT.DFM",
                                       "options.Dfm", "notes.txt", "README",   "a.b.dfm"};
  // Together with the eight entries above this makes 1508.
  for (int i = 0; i < 1500; ++i) {
    const std::string name = "form-with-a-longish-name-" + std::to_string(i) + ".dfm";
    dir.write(name, "");
    expected.push_back(name);
  }
  std::vector<std::string> outer;
  int nested = 0;
  rtl::TSearchRec rec;
  for (int r = rtl::FindFirst(root + "*.*", rtl::faAnyFile, rec); r == 0; r = rtl::FindNext(rec)) {
    outer.push_back(rec.Name);
    // True at 300, 600, 900, 1200 and 1500 entries, so five nested rounds run while the outer
    // search is still open. The outer search must keep its own place in rec: a position shared
    // between searches would make it skip or repeat entries.
    if (outer.size() % 300 == 0) {
      EXPECT_EQ(sorted(names(list(root + "*.*", rtl::faAnyFile))), sorted(expected));
      EXPECT_EQ(names(list(root + "main.DFM", rtl::faAnyFile)), std::vector<std::string>{"Main.dfm"});
      ++nested;
    }
  }
  rtl::FindClose(rec);
  // 1508 / 300 is 5 in whole numbers; a search that ended early could fall short of it.
  EXPECT_EQ(nested, static_cast<int>(expected.size()) / 300);
  EXPECT_EQ(sorted(outer), sorted(expected));  // each once: nothing lost, nothing twice
}

TEST_F(DirListTest, AttributesComeFromTheModeBits) {
#ifdef _WIN32
  GTEST_SKIP() << "mode bits, named pipes, symbolic links and dot names: POSIX's (Win32_test.cpp tests "
                  "the attributes of Windows)";
#else
  fs::create_directory(dir.file("sub"));
  fs::create_directory(dir.file(".hidden"));
  fs::create_directory(dir.file("locked"));
  ::chmod(dir.file("locked").c_str(), 0555);
  // The link reports both what it is and what it leads to, hence faDirectory with faSymLink below.
  // The dangling link has no target to describe and keeps faSymLink alone.
  fs::create_directory_symlink(dir.file("sub"), dir.file("linked"));
  fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
  dir.write(".profile", "x");
  dir.write("frozen.dfm", "x");
  ::chmod(dir.file("frozen.dfm").c_str(), 0444);
  ::mkfifo(dir.file("pipe").c_str(), 0644);

  std::map<std::string, int> attrs;
  for (const auto& [name, attr] : list(root + "*.*", rtl::faAnyFile)) attrs[name] = attr;
  // Regular files carry faArchive and folders do not. A leading dot adds faHidden, except for "."
  // and "..", and missing write bits add faReadOnly. The fixture's other files are found too but
  // not checked here.
  const std::map<std::string, int> expected = {
      {"sub", rtl::faDirectory},
      {".hidden", rtl::faDirectory | rtl::faHidden},
      {"locked", rtl::faDirectory | rtl::faReadOnly},
      {"linked", rtl::faDirectory | rtl::faSymLink},
      {"dangling", rtl::faSymLink},
      {".profile", rtl::faArchive | rtl::faHidden},
      {"frozen.dfm", rtl::faArchive | rtl::faReadOnly},
      {"Main.dfm", rtl::faArchive},
      {"pipe", rtl::faSysFile},
      {".", rtl::faDirectory},
      {"..", rtl::faDirectory},
  };
  for (const auto& [name, attr] : expected) {
    SCOPED_TRACE(name);
    // Must come before attrs[name], which would insert a zero for a missing name and hide the real
    // failure.
    ASSERT_TRUE(attrs.count(name));
    EXPECT_EQ(attrs[name], attr);
  }
#endif
}

TEST_F(DirListTest, TheFilterSkipsHiddenSystemAndDirectoryEntriesUnlessAsked) {
#ifdef _WIN32
  GTEST_SKIP() << "named pipes and dot names that hide: POSIX's (Win32_test.cpp tests the hidden attribute)";
#else
  fs::create_directory(dir.file("sub"));
  fs::create_directory(dir.file(".hidden"));
  ::mkfifo(dir.file("pipe").c_str(), 0644);
  // Already in byte order, so it can be compared without sorting.
  const auto plainFiles =
      std::vector<std::string>{"ABOUT.DFM", "Main.dfm", "README", "a.b.dfm", "notes.txt", "options.Dfm"};
  EXPECT_EQ(sorted(names(list(root + "*.*", 0))), plainFiles);
  auto withDirs = plainFiles;
  withDirs.insert(withDirs.end(), {".", "..", "sub"});
  // faDirectory alone adds the visible folders. ".hidden" is a folder too, but stays out until
  // hidden entries are asked for as well.
  EXPECT_EQ(sorted(names(list(root + "*.*", rtl::faDirectory))), sorted(withDirs));
  withDirs.insert(withDirs.end(), {".hidden", "pipe"});
  EXPECT_EQ(sorted(names(list(root + "*.*", rtl::faAnyFile))), sorted(withDirs));
#endif
}

TEST(MatchesMask, FinalDotStarAlsoMatchesNamesWithoutADot) {
  EXPECT_TRUE(rtl::MatchesMask("Makefile", "*.*"));
  // The final ".*" may match nothing, so "make*" decides here; "*.mk" below still needs its dot.
  EXPECT_TRUE(rtl::MatchesMask("Makefile", "make*.*"));
  EXPECT_FALSE(rtl::MatchesMask("Makefile", "*.mk"));
  // 0xC9 and 0xE9 are a capital and its small letter in page 1252.
  EXPECT_TRUE(rtl::MatchesMask("\xC9T\xC9.DFM", "\xE9t\xE9.dfm"));  // code page letters fold too
  EXPECT_FALSE(rtl::MatchesMask("ab", "a?b"));
}

}  // namespace
