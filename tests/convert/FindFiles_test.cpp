#include "convert/FindFiles.h"

#include <algorithm>
#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Find(const fwtest::TempDir& t, const std::string& mask, bool subdirs) {
  std::vector<std::string> found;
  FindFormFiles(t.file(""), mask, subdirs, found);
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

TEST(FindFiles, OnlyPlainDirectoriesAreEntered) {
  fwtest::TempDir t;
  for (const char* f : {"plain/a.dfm", "readonly/b.dfm", ".hidden/c.dfm", "target/d.dfm"}) t.write(f, "");
  fs::create_directory_symlink(t.path() / "target", t.path() / "link");
  fs::permissions(t.path() / "readonly", fs::perms::owner_write, fs::perm_options::remove);
  std::vector<std::string> found = Find(t, "*.dfm", true);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"plain/a.dfm", "target/d.dfm"}));
}

TEST(FindFiles, StarDotStarListsEverythingWithDotEntries) {
  fwtest::TempDir t;
  t.write("a.dfm", "");
  t.write("sub/b.dfm", "");
  std::vector<std::string> found = Find(t, "*.*", false);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{".", "..", "a.dfm", "sub"}));
}

TEST(FindFiles, NothingForAnEmptyMaskOrAMissingFolder) {
  fwtest::TempDir t;
  t.write("a.dfm", "");
  EXPECT_TRUE(Find(t, "", true).empty());
  std::vector<std::string> found;
  FindFormFiles(t.file("missing/"), "*.dfm", true, found);
  EXPECT_TRUE(found.empty());
}

TEST(FindFiles, DirectoryFieldSplitsAtTheLastSlash) {
  struct Case {
    const char* field;
    const char* dir;
    const char* mask;
  } cases[] = {
      {"/home/u/forms/*.dfm", "/home/u/forms/", "*.dfm"}, {"*.dfm", "", "*.dfm"}, {"/", "/", ""},
      {"C:\\forms\\*.dfm", "", "C:\\forms\\*.dfm"},       {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string dir, mask;
    SplitDirectoryField(c.field, dir, mask);
    EXPECT_EQ(dir, c.dir) << c.field;
    EXPECT_EQ(mask, c.mask) << c.field;
  }
}

}  // namespace
