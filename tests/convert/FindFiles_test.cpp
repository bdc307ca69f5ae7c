#include "convert/FindFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/rtl/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Find(const fwtest::TempDir& t, const std::string& mask, bool subdirs) {
  std::vector<std::string> found;
  std::vector<TUnlistedFolder> unlisted;
  FindFormFiles(t.file(""), mask, subdirs, found, unlisted);
  EXPECT_TRUE(unlisted.empty());
  for (auto& f : found) f = f.substr(t.file("").size());
  return found;
}

size_t Pos(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<size_t>(std::find(v.begin(), v.end(), s) - v.begin());
}

TEST(FindFiles, SubdirectoriesComeFirstDepthFirst) {
  fwtest::TempDir t;
  for (const char* f : {"x.dfm", "s/y.dfm", "s/t/z.dfm", "s/u/w.dfm", "r/v.dfm", "s/t/note.txt"})
    t.write(f, "");
  const std::vector<std::string> found = Find(t, "*.dfm", true);
  ASSERT_EQ(found.size(), 5u);
  // Below s, the files of t and u come before y; everything of s and r comes before x.
  EXPECT_LT(Pos(found, "s/t/z.dfm"), Pos(found, "s/y.dfm"));
  EXPECT_LT(Pos(found, "s/u/w.dfm"), Pos(found, "s/y.dfm"));
  EXPECT_EQ(found.back(), "x.dfm");
  // Depth first: the files of s stay together, with nothing of r in between.
  const size_t r = Pos(found, "r/v.dfm");
  EXPECT_TRUE(r == 0 || r == 3) << r;
  // Without subdirectories only the folder itself.
  EXPECT_EQ(Find(t, "*.dfm", false), std::vector<std::string>{"x.dfm"});
}

TEST(FindFiles, MaskIgnoresLetterCase) {
  fwtest::TempDir t;
  t.write("Main.DFM", "");
  t.write("other.txt", "");
  EXPECT_EQ(Find(t, "*.dfm", false), std::vector<std::string>{"Main.DFM"});
  EXPECT_EQ(Find(t, "MAIN.*", false), std::vector<std::string>{"Main.DFM"});
}

// Links to folders and hidden folders are passed over; a folder whose owner may not write it
// is no read-only folder of the forms' system (this one has no such attribute): it is searched.
TEST(FindFiles, OnlyPlainDirectoriesAreEntered) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links to folders and dot names that hide: POSIX's";
#else
  fwtest::TempDir t;
  for (const char* f : {"plain/a.dfm", "readonly/b.dfm", ".hidden/c.dfm", "target/d.dfm"}) t.write(f, "");
  fs::create_directory_symlink(t.path() / "target", t.path() / "link");
  fs::permissions(t.path() / "readonly", fs::perms::owner_write, fs::perm_options::remove);
  std::vector<std::string> found = Find(t, "*.dfm", true);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"plain/a.dfm", "readonly/b.dfm", "target/d.dfm"}));
#endif
}

// Only regular files and links to them are candidates, whatever the mask names: never
// ".", "..", folders, links to folders, dangling links or pipes.
TEST(FindFiles, OnlyRegularFilesAreCandidates) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links, named pipes and dot names: POSIX's";
#else
  fwtest::TempDir t;
  t.write("a.dfm", "");
  t.write(".hidden.dfm", "");
  t.write("sub/b.dfm", "");
  fs::create_directory(t.path() / "folder.dfm");
  fs::create_symlink(t.path() / "a.dfm", t.path() / "link.dfm");
  fs::create_directory_symlink(t.path() / "sub", t.path() / "sublink.dfm");
  fs::create_symlink(t.path() / "gone", t.path() / "dangling.dfm");
  ASSERT_EQ(::mkfifo(t.file("pipe.dfm").c_str(), 0600), 0);
  for (const char* mask : {"*.*", "*", "*.dfm"}) {
    std::vector<std::string> found = Find(t, mask, false);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{".hidden.dfm", "a.dfm", "link.dfm"})) << mask;
  }
  std::vector<std::string> deep = Find(t, "*.*", true);
  std::sort(deep.begin(), deep.end());
  EXPECT_EQ(deep, (std::vector<std::string>{".hidden.dfm", "a.dfm", "link.dfm", "sub/b.dfm"}));
#endif
}

TEST(FindFiles, NothingForAnEmptyMask) {
  fwtest::TempDir t;
  t.write("a.dfm", "");
  EXPECT_TRUE(Find(t, "", true).empty());
}

// Every folder that cannot be listed is reported with the system's reason, the search
// itself as well as any folder below it; the rest is still searched.
TEST(FindFiles, FoldersThatCannotBeListedAreReported) {
  fwtest::TempDir t;
  for (const char* f :
       {"a.dfm", "open/b.dfm", "locked/c.dfm", "open/deep/d.dfm", "none/e.dfm", "readonly/f.dfm"})
    t.write(f, "");
  t.write("plain.txt", "");
  struct Case {
    std::string dir;
    bool subdirs;
    std::vector<std::string> found;
    std::vector<std::string> unlisted;  // folder: reason
  };
  const std::string root = t.file("");
  const std::vector<Case> cases = {
      {root,
       true,
       {root + "open/b.dfm", root + "readonly/f.dfm", root + "a.dfm"},
       {t.file("locked") + ": Permission denied", t.file("none") + ": Permission denied",
        t.file("open/deep") + ": Permission denied"}},
      {root, false, {root + "a.dfm"}, {}},
      {root + "locked/", false, {}, {t.file("locked") + ": Permission denied"}},
      {root + "missing/", true, {}, {t.file("missing") + ": No such file or directory"}},
      {root + "plain.txt/", false, {}, {t.file("plain.txt") + ": Not a directory"}},
  };
  // Write and search but no read: the folders are entered and fail to list. No permission
  // at all: the folder fails to open. Read and search without write: it is searched.
  EXPECT_UNPRIVILEGED(t.path(), [&] {
    for (const char* locked : {"locked", "open/deep"}) ASSERT_EQ(::chmod(t.file(locked).c_str(), 0300), 0);
    ASSERT_EQ(::chmod(t.file("none").c_str(), 0), 0);
    ASSERT_EQ(::chmod(t.file("readonly").c_str(), 0500), 0);
    for (const Case& c : cases) {
      std::vector<std::string> found;
      std::vector<TUnlistedFolder> unlisted;
      FindFormFiles(c.dir, "*.dfm", c.subdirs, found, unlisted);
      std::vector<std::string> problems;
      for (const auto& u : unlisted) problems.push_back(u.folder + ": " + u.reason);
      std::sort(problems.begin(), problems.end());
      // The listing order of the folders is the file system's.
      std::vector<std::string> sortedFound = found, expected = c.found;
      std::sort(sortedFound.begin(), sortedFound.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(sortedFound, expected) << c.dir;
      EXPECT_EQ(problems, c.unlisted) << c.dir;
    }
  });
}

TEST(FindFiles, DirectoryFieldSplitsAtTheLastSlash) {
  struct Case {
    const char* field;
    const char* dir;
    const char* mask;
  } cases[] = {
      {"/home/u/forms/*.dfm", "/home/u/forms/", "*.dfm"},
      {"*.dfm", "", "*.dfm"},
      {"/", "/", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string dir, mask;
    SplitDirectoryField(c.field, dir, mask);
    EXPECT_EQ(dir, c.dir) << c.field;
    EXPECT_EQ(mask, c.mask) << c.field;
  }
  // "\" parts a Windows folder name; elsewhere it is an ordinary character of a name.
  std::string dir, mask;
  SplitDirectoryField("C:\\forms\\*.dfm", dir, mask);
  if (rtl::kPathSeparators.find('\\') != std::string_view::npos) {
    EXPECT_EQ(dir, "C:\\forms\\");
    EXPECT_EQ(mask, "*.dfm");
  } else {
    EXPECT_EQ(dir, "");
    EXPECT_EQ(mask, "C:\\forms\\*.dfm");
  }
}

}  // namespace
