/*
 * Checks file existence, deletion, renaming and path splitting against real files in a temporary
 * folder, except for the path parts, which are worked out from the string alone.
 */
#include "platform/rtl/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(Files, ExistenceTellsFilesFromFolders) {
  fwtest::TempDir dir;
  const std::string file = dir.write("a.dfm", "x");
  fs::create_directory(dir.file("sub"));
#ifdef _WIN32
  // Symbolic links need a privilege on Windows, and Wine makes none.
  std::error_code noLinks;
  // The error_code overload reports failure without throwing, so the test can skip.
  fs::create_symlink(file, dir.file("link"), noLinks);
  if (noLinks) GTEST_SKIP() << "no symbolic links on this system: " << noLinks.message();
#else
  fs::create_symlink(file, dir.file("link"));
#endif
  fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
  // A link counts as what it points to: "link" is a file, and "dangling", whose target was never
  // made, is neither file nor folder.
  const struct {
    const char* name;
    bool file, folder;
  } cases[] = {{"a.dfm", true, false},
               {"sub", false, true},
               {"link", true, false},
               {"dangling", false, false},
               {"missing", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rtl::FileExists(dir.file(c.name)), c.file);
    EXPECT_EQ(rtl::DirectoryExists(dir.file(c.name)), c.folder);
  }
}

TEST(Files, DeleteAndRename) {
  fwtest::TempDir dir;
  const std::string a = dir.write("a.lgf", "A");
  const std::string b = dir.write("b.lgf", "B");
  EXPECT_FALSE(rtl::RenameFile(a, b));  // an existing target is never replaced
  EXPECT_EQ(fwtest::readFile(a), "A");
  EXPECT_EQ(fwtest::readFile(b), "B");
  EXPECT_TRUE(rtl::DeleteFile(b));
  // The second delete fails because the file is already gone.
  EXPECT_FALSE(rtl::DeleteFile(b));
  EXPECT_TRUE(rtl::RenameFile(a, dir.file("a.~lgf")));
  EXPECT_FALSE(rtl::FileExists(a));
  EXPECT_EQ(fwtest::readFile(dir.file("a.~lgf")), "A");
  // Fails for want of a source, since a was moved away above.
  EXPECT_FALSE(rtl::RenameFile(a, dir.file("c.lgf")));
}

// Path and name joined give back the input. The cut comes after the last slash, so "/a/" is all
// path with an empty name.
TEST(Files, PathParts) {
  EXPECT_EQ(rtl::ExtractFilePath("/a/b/Main.dfm"), "/a/b/");
  EXPECT_EQ(rtl::ExtractFileName("/a/b/Main.dfm"), "Main.dfm");
  EXPECT_EQ(rtl::ExtractFilePath("Main.dfm"), "");
  EXPECT_EQ(rtl::ExtractFileName("Main.dfm"), "Main.dfm");
  EXPECT_EQ(rtl::ExtractFilePath("/a/"), "/a/");
  EXPECT_EQ(rtl::ExtractFileName("/a/"), "");
}

}  // namespace
