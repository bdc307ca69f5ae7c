/*
 * Checks existence tests, delete, rename, copy, atomic writes and path splitting, on files in a
 * temporary folder. Functions that change files report refusal by returning false, so the tests
 * follow up with what is on disk: contents, mode bits and the names in the folder. The helpers
 * modeOf and namesIn read that state from the system and not through the functions under test.
 */
#include "platform/rtl/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Follows links and masks off the file type, leaving the permission and special bits. If stat
// fails, the test fails with the path and the result is 0.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The names in a folder, so a test can see that no temporary file was left behind.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // directory_iterator promises no order, so the names are sorted for comparison with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, ExistenceTellsFilesFromFolders) {
  fwtest::TempDir dir;
  const std::string file = dir.write("a.dfm", "x");
  fs::create_directory(dir.file("sub"));
  fs::create_symlink(file, dir.file("link"));
  fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
  // Links are followed: one to a file counts as a file, and one whose target does not exist counts
  // as neither file nor folder.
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
  // The file is already gone, and deleting nothing is a failure.
  EXPECT_FALSE(rtl::DeleteFile(b));
  EXPECT_TRUE(rtl::RenameFile(a, dir.file("a.~lgf")));
  EXPECT_FALSE(rtl::FileExists(a));
  EXPECT_EQ(fwtest::readFile(dir.file("a.~lgf")), "A");
  // The source has moved to a.~lgf, so there is nothing left to rename.
  EXPECT_FALSE(rtl::RenameFile(a, dir.file("c.lgf")));
}

TEST(Files, CopyReplacesTheTargetWithTheSourcesBytesAndMode) {
  fwtest::TempDir dir;
  // The length 7 is given because the data contains a zero byte; without it the string would end
  // after two bytes.
  const std::string source = dir.write("Main.dfm", std::string("\xFF\x0A\x00TPF0", 7));
  ::chmod(source.c_str(), 0640);
  const std::string target = dir.write("Main.~df", "older backup");
  ::chmod(target.c_str(), 0666);
  EXPECT_TRUE(rtl::CopyFile(source, target));
  EXPECT_EQ(fwtest::readFile(target), fwtest::readFile(source));
  // The target had 0666 before, so 0640 can only come from the source.
  EXPECT_EQ(modeOf(target), 0640u);

  fwtest::writeFile(target, "kept");
  // With true as the third argument an existing target is refused instead of replaced.
  EXPECT_FALSE(rtl::CopyFile(source, target, true));
  EXPECT_EQ(fwtest::readFile(target), "kept");
  EXPECT_FALSE(rtl::CopyFile(dir.file("missing.dfm"), target));
  EXPECT_FALSE(rtl::CopyFile(dir.path().string(), target));  // a folder is not copied
  // The target must not be emptied or removed before the source has proved readable.
  EXPECT_EQ(fwtest::readFile(target), "kept");
  EXPECT_FALSE(rtl::CopyFile(source, source + "/under-a-file"));
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Main.dfm", "Main.~df"}));
}

TEST(Files, AtomicWriteReplacesContentAndKeepsModeAndLinks) {
  fwtest::TempDir dir;
  const std::string path = dir.file("Convert.cfg");
  EXPECT_TRUE(rtl::WriteFileAtomically(path, "first"));
  EXPECT_EQ(fwtest::readFile(path), "first");
  ::chmod(path.c_str(), 0600);
  EXPECT_TRUE(rtl::WriteFileAtomically(path, "second"));
  EXPECT_EQ(fwtest::readFile(path), "second");
  // A newly created file would get its mode from the umask; the 0600 set above has to outlive the
  // replacement.
  EXPECT_EQ(modeOf(path), 0600u);

  fs::create_directory(dir.file("real"));
  const std::string real = dir.write("real/target.cfg", "old");
  // The link is relative, so its target must be resolved from the folder of the link, not from the
  // working directory.
  fs::create_symlink("real/target.cfg", dir.file("link.cfg"));
  EXPECT_TRUE(rtl::WriteFileAtomically(dir.file("link.cfg"), "through the link"));
  // Putting a new file in place of the link would lose the link and leave "old" in
  // real/target.cfg.
  EXPECT_TRUE(fs::is_symlink(dir.file("link.cfg")));
  EXPECT_EQ(fwtest::readFile(real), "through the link");
  // Both folders are listed, since a temporary file could stay beside the link or beside its
  // target.
  EXPECT_EQ(namesIn(dir.file("real")), (std::vector<std::string>{"target.cfg"}));
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Convert.cfg", "link.cfg", "real"}));
}

TEST(Files, AtomicWriteKeepsTheOwnerOfAReplacedFile) {
  // Only root may hand a file to another owner, which is the case that matters: an
  // administrator's run must not take the settings or forms away from their owner.
  if (!fwtest::runningAsRoot()) GTEST_SKIP() << "needs root to give the file another owner";
  fwtest::TempDir dir;
  const std::string path = dir.write("Convert.cfg", "old");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  EXPECT_TRUE(rtl::WriteFileAtomically(path, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // A file newly made by root would belong to root, so these ids show that owner and group were
  // kept.
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(fwtest::readFile(path), "new");
}

TEST(Files, RefusedAtomicWriteLeavesTheOldStateAndNoTemporaryFile) {
  fwtest::TempDir dir;
  const std::string file = dir.write("plain", "old");
  EXPECT_FALSE(rtl::WriteFileAtomically(file + "/child.cfg", "new"));  // a folder that is a file
  fs::create_directory(dir.file("folder.cfg"));
  EXPECT_FALSE(rtl::WriteFileAtomically(dir.file("folder.cfg"), "new"));  // cannot replace a folder
  EXPECT_TRUE(fs::is_directory(dir.file("folder.cfg")));
  EXPECT_EQ(fwtest::readFile(file), "old");
  // A temporary file made before the replacement failed would show up here.
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder.cfg", "plain"}));

  fs::create_directory(dir.file("ro"));
  const std::string kept = dir.write("ro/Convert.cfg", "old");
  // Root can write into a folder despite mode 0555, so the refusal has to be tested without
  // privileges.
  EXPECT_UNPRIVILEGED(dir.path(), [&] {
    // The write bits go only now, after Convert.cfg was put into the folder.
    ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0555), 0);
    EXPECT_FALSE(rtl::WriteFileAtomically(kept, "new"));
    EXPECT_EQ(fwtest::readFile(kept), "old");
    EXPECT_EQ(namesIn(dir.file("ro")), (std::vector<std::string>{"Convert.cfg"}));
  });
}

TEST(Files, PathParts) {
  // The path part keeps its last slash, so path and name joined give the input again: "/a/b/" +
  // "Main.dfm". Either part may be empty.
  EXPECT_EQ(rtl::ExtractFilePath("/a/b/Main.dfm"), "/a/b/");
  EXPECT_EQ(rtl::ExtractFileName("/a/b/Main.dfm"), "Main.dfm");
  EXPECT_EQ(rtl::ExtractFilePath("Main.dfm"), "");
  EXPECT_EQ(rtl::ExtractFileName("Main.dfm"), "Main.dfm");
  EXPECT_EQ(rtl::ExtractFilePath("/a/"), "/a/");
  EXPECT_EQ(rtl::ExtractFileName("/a/"), "");
}

}  // namespace
