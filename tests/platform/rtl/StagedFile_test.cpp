#include "platform/rtl/StagedFile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/rtl/Files.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

unsigned modeOf(const std::string& path) {
  // The mask drops the file type bits of st_mode and keeps the permissions together with
  // set-user-ID, set-group-ID and sticky, so the result compares directly with an octal mode such
  // as 0600.
  return statOf(path).st_mode & 07777;
}

// The names in a folder, so a test can see that no staging file was left behind.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // A directory iterator gives names in no set order. Sorting by bytes makes the lists comparable,
  // with a dot before capitals and capitals before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

// The message of the staged write's failure, or "" when it went through.
template <class F>
std::string failureOf(F&& f) {
  // Only EFCreateError becomes a text. Another exception type passes through and fails the calling
  // test, so a wrong exception class is noticed too.
  try {
    f();
  } catch (const rtl::EFCreateError& e) {
    return e.what();
  }
  return "";
}

// A process number that no process has: a child that has ended and been waited for.
pid_t endedProcess() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stdio buffers that the child copied from the test process,
  // which would otherwise run or be written a second time.
  if (child == 0) ::_exit(0);
  // Until it is waited for, an ended child remains as a zombie and its number still counts as a
  // process.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(StagedFile, ReplacesContentKeepsModeAndFollowsLinks) {
  fwtest::TempDir dir;
  const std::string path = dir.file("Convert.cfg");
  rtl::ReplaceFile(path, "first");
  EXPECT_EQ(fwtest::readFile(path), "first");
  ::chmod(path.c_str(), 0600);
  // With no mode passed, the 0600 set above has to survive although the content arrives in a new
  // file; the call with 0640 below shows that a passed mode wins over the old one.
  rtl::ReplaceFile(path, "second");
  EXPECT_EQ(fwtest::readFile(path), "second");
  EXPECT_EQ(modeOf(path), 0600u);
  rtl::ReplaceFile(path, "third", 0640);
  EXPECT_EQ(modeOf(path), 0640u);

  fs::create_directory(dir.file("real"));
  const std::string real = dir.write("real/target.cfg", "old");
  // The link's target is relative, so it resolves from the folder that holds the link and not from
  // the working directory.
  fs::create_symlink("real/target.cfg", dir.file("link.cfg"));
  rtl::ReplaceFile(dir.file("link.cfg"), "through the link");
  EXPECT_TRUE(fs::is_symlink(dir.file("link.cfg")));
  EXPECT_EQ(fwtest::readFile(real), "through the link");
  // Both folders are listed, the target's and the link's, because a staging file could have been
  // left in either.
  EXPECT_EQ(namesIn(dir.file("real")), (std::vector<std::string>{"target.cfg"}));
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Convert.cfg", "link.cfg", "real"}));
}

TEST(StagedFile, KeepsTheOwnerOfAReplacedFile) {
  // Only root may hand a file to another owner, which is the case that matters: an
  // administrator's run must not take the settings or forms away from their owner.
  if (!fwtest::runningAsRoot()) GTEST_SKIP() << "needs root to give the file another owner";
  fwtest::TempDir dir;
  const std::string path = dir.write("Convert.cfg", "old");
  // Without this change of owner the checks below would compare the wrong numbers, so a failure
  // ends the test here.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  rtl::ReplaceFile(path, "new");
  EXPECT_EQ(statOf(path).st_uid, 65534u);
  EXPECT_EQ(statOf(path).st_gid, 65534u);
  EXPECT_EQ(fwtest::readFile(path), "new");
}

TEST(StagedFile, RefusedWritesLeaveTheOldStateAndNoStagingFile) {
  fwtest::TempDir dir;
  const std::string file = dir.write("plain", "old");
  // The parent of the target is a regular file here, so no staging file can be made beside it; the
  // message names the target that was asked for and no staging name.
  EXPECT_EQ(failureOf([&] { rtl::ReplaceFile(file + "/child.cfg", "new"); }),
            "Cannot create file \"" + file + "/child.cfg\". Not a directory");
  fs::create_directory(dir.file("folder.cfg"));
  EXPECT_EQ(failureOf([&] { rtl::ReplaceFile(dir.file("folder.cfg"), "new"); }),
            "Cannot create file \"" + dir.file("folder.cfg") + "\". Is a directory");
  EXPECT_TRUE(fs::is_directory(dir.file("folder.cfg")));
  // Nor a pipe or a device, also through a link: a rename would put a file where the system
  // keeps something else (as root, over /dev/full itself).
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
  fs::create_symlink("pipe", dir.file("to-pipe"));
  for (const char* name : {"pipe", "to-pipe"}) {
    SCOPED_TRACE(name);
    // For the link, the message carries the name the caller passed and not that of the pipe behind
    // it.
    EXPECT_EQ(failureOf([&] { rtl::ReplaceFile(dir.file(name), "new"); }),
              "Cannot create file \"" + dir.file(name) + "\". Not a regular file");
  }
  // Only the type is checked, since opening a pipe that has no writer would block the test.
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
  EXPECT_EQ(fwtest::readFile(file), "old");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder.cfg", "pipe", "plain", "to-pipe"}));

  // A folder the user may not write, as a user (root writes into any folder).
  fs::create_directory(dir.file("ro"));
  const std::string kept = dir.write("ro/Convert.cfg", "old");
  EXPECT_UNPRIVILEGED(dir.path(), [&] {
    // Mode 0555 still lets the folder be listed and searched, so the old file is found, but no new
    // name can be created in it. The old file's own mode plays no part in this refusal.
    ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0555), 0);
    EXPECT_EQ(failureOf([&] { rtl::ReplaceFile(kept, "new"); }),
              "Cannot create file \"" + kept + "\". Permission denied");
  });
  EXPECT_EQ(fwtest::readFile(kept), "old");
  EXPECT_EQ(namesIn(dir.file("ro")), (std::vector<std::string>{"Convert.cfg"}));
}

// A rename asks for write permission on the folder and not on the file, and root passes permission
// checks on a 0444 file anyway. The refusal therefore has to come from a look at the target's
// mode, and the test runs it as both kinds of user.
TEST(StagedFile, AReadOnlyTargetIsRefusedForEveryUser) {
  fwtest::TempDir dir;
  const std::string path = dir.write("d.lgf", "old");
  fs::create_symlink("d.lgf", dir.file("link.lgf"));
  ::chmod(path.c_str(), 0444);
  // Gives the first name whose outcome differs, with its message, or an empty text when both were
  // refused as expected. A write that went through yields an empty message, which differs as well
  // and is reported as the name followed by a colon.
  const auto refused = [&]() -> std::string {
    for (const std::string& name : {path, dir.file("link.lgf")}) {
      const std::string message = failureOf([&] { rtl::ReplaceFile(name, "new"); });
      if (message != "Cannot create file \"" + name + "\". Permission denied") return name + ": " + message;
    }
    return "";
  };
  EXPECT_EQ(refused(), "");  // as whoever runs the tests, root included
  EXPECT_UNPRIVILEGED(dir.path(), [&] { EXPECT_EQ(refused(), ""); });
  EXPECT_EQ(fwtest::readFile(path), "old");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"d.lgf", "link.lgf"}));
}

TEST(StagedFile, NamesUpToTheLongestTheFileSystemTakes) {
  // 255 bytes is the usual limit for one name. A staging name of the form .NAME.fw-1-0.tmp adds at
  // least 12 bytes, so a 245-byte name kept whole would need 257; the longer cases pass only if
  // the staging name does not simply grow with the target's.
  for (const size_t length : {5u, 200u, 230u, 245u, 254u, 255u}) {
    SCOPED_TRACE(length);
    fwtest::TempDir dir;
    // The extension takes 4 of the bytes: length 5 gives n.dfm, and 255 gives 251 letters and the
    // extension.
    const std::string name = std::string(length - 4, 'n') + ".dfm";
    const std::string path = dir.write(name, "old");
    rtl::ReplaceFile(path, "new");
    EXPECT_EQ(fwtest::readFile(path), "new");
    // A backup name as long as the form's.
    const std::string backup = dir.file(std::string(length - 4, 'n') + ".~df");
    rtl::ReplaceFileKeepingBackup(path, backup, "newer");
    EXPECT_EQ(fwtest::readFile(backup), "new");
    EXPECT_EQ(fwtest::readFile(path), "newer");
    // The form and its backup, and no staging file of either.
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
  }
}

TEST(StagedFile, AStagedFileNeverCommittedLeavesTheOldFile) {
  fwtest::TempDir dir;
  const std::string path = dir.write("Main.dfm", "old");
  {
    rtl::TStagedFile staged(path, "new");
    staged.Flush();
    // The old file and the staging file stand side by side until Commit.
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
  }
  EXPECT_EQ(fwtest::readFile(path), "old");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Main.dfm"}));
  // A writer that raises abandons its file.
  EXPECT_THROW(rtl::TStagedFile(path, [](const std::string&) { throw std::runtime_error("stop"); }),
               std::runtime_error);
  // An exception out of a constructor means that no destructor runs for that object, so the
  // clean-up cannot be left to the destructor of TStagedFile itself.
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Main.dfm"}));
}

// The process's id and user are asked once, and again in a forked child: the child's own
// id, and the user it became before it asked (as a test's child that drops root does).
TEST(StagedFile, AForkedChildAsksForItsOwnIdAndUser) {
  ASSERT_EQ(rtl::fs::ProcessId(), ::getpid());
  ASSERT_EQ(rtl::fs::EffectiveUser(), ::geteuid());
  const pid_t child = ::fork();
  if (child == 0) {
    bool right = rtl::fs::ProcessId() == ::getpid() && rtl::fs::ProcessId() != ::getppid();
    if (::geteuid() == 0) {
      const pid_t grandchild = ::fork();
      if (grandchild == 0) {
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && rtl::fs::EffectiveUser() == 65534 && rtl::fs::EffectiveGroup() == 65534 ? 0 : 1);
      }
      int status = 0;
      right = right && ::waitpid(grandchild, &status, 0) == grandchild && WIFEXITED(status) &&
              WEXITSTATUS(status) == 0;
    }
    ::_exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(rtl::fs::ProcessId(), ::getpid());
}

TEST(StagedFile, AProcessEndedBetweenWriteAndRenameLeavesTheOldFileAndALeftoverTheNextRunRemoves) {
  fwtest::TempDir dir;
  const std::string path = dir.write("Main.dfm", "old");
  const std::string backup = dir.file("Main.~df");
  // The parent has staged a file before: the child still names its own with its own number.
  { rtl::TStagedFile before(path, "abandoned"); }
  const pid_t child = ::fork();
  if (child == 0) {
    // Everything staged and flushed, then the end before any rename.
    rtl::TStagedFile form(path, "new");
    rtl::TStagedFile kept = rtl::TStagedFile::BackupOf(path, backup);
    form.Flush();
    kept.Flush();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(fwtest::readFile(path), "old");
  EXPECT_FALSE(fs::exists(backup));
  std::vector<std::string> left;
  for (const auto& name : namesIn(dir.path())) {
    pid_t pid = 0;
    if (rtl::IsStagingFileName(name, &pid)) {
      EXPECT_EQ(pid, child) << name;
      left.push_back(name);
    }
  }
  EXPECT_EQ(left.size(), 2u);

  // Beside them: a staging name of a process that runs (this one), a file of ours that is
  // no regular file, and files of other programs.
  const std::string running = ".Other.dfm.fw-" + std::to_string(::getpid()) + "-7.tmp";
  const std::string linkName = ".Link.dfm.fw-" + std::to_string(endedProcess()) + "-1.tmp";
  dir.write(running, "in use");
  dir.write("notes.tmp", "mine");
  dir.write(".Main.dfm.swp", "editor");
  dir.write(".Main.dfm.fw-x-1.tmp", "not ours");
  fs::create_symlink("Main.dfm", dir.path() / linkName);
  EXPECT_EQ(rtl::RemoveStaleStagingFiles(dir.file("")), 2);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{linkName, ".Main.dfm.fw-x-1.tmp", ".Main.dfm.swp",
                                                           running, "Main.dfm", "notes.tmp"}));
  EXPECT_EQ(fwtest::readFile(path), "old");
}

TEST(StagedFile, StagingNamesAreRecognisedByTheirPattern) {
  // The last .fw- part decides, so .a.fw-1.fw-99-12.tmp belongs to process 99. Both numbers need
  // digits, a name must stand between the leading dot and .fw-, and a process number too large for
  // pid_t is refused.
  const struct {
    const char* name;
    bool ours;
    pid_t pid;
  } cases[] = {
      {".Main.dfm.fw-1234-0.tmp", true, 1234},
      {".a.fw-1.fw-99-12.tmp", true, 99},
      {".Main.dfm.fw--0.tmp", false, 0},
      {".Main.dfm.fw-12-.tmp", false, 0},
      {".Main.dfm.fw-12-3.tmpx", false, 0},
      {"Main.dfm.fw-12-3.tmp", false, 0},
      {".Main.dfm.12-3.tmp", false, 0},
      {".Main.dfm.fw-1a-3.tmp", false, 0},
      {".fw-12-3.tmp", false, 0},
      {".x.fw-99999999999-3.tmp", false, 0},
      {".Main.dfm.4242-1.tmp", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pid_t pid = 0;
    EXPECT_EQ(rtl::IsStagingFileName(c.name, &pid), c.ours);
    if (c.ours) {
      EXPECT_EQ(pid, c.pid);
    }
  }
}

// What may stand at a backup name before the backup is made.
struct BackupCase {
  // Becomes part of the test's name, where GoogleTest accepts just letters, digits and
  // underscores.
  const char* name;
  // May be null, as in the first case, where nothing stands at the backup name.
  std::function<void(const fwtest::TempDir&)> prepare;
  std::string failure;  // "" when the backup is made; %s stands for the backup's path
};

class BackupName : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupName, IsReplacedByARegularFileAndNeverWrittenThrough) {
  const BackupCase& c = GetParam();
  fwtest::TempDir dir;
  const std::string form = dir.write("Main.dfm", "old form");
  ::chmod(form.c_str(), 0640);
  const std::string outside = dir.write("outside/root-only", "secret");
  ::chmod(outside.c_str(), 0600);
  const std::string backup = dir.file("Main.~df");
  if (c.prepare) c.prepare(dir);
  std::string failure = c.failure;
  if (const size_t at = failure.find("%s"); at != std::string::npos) failure.replace(at, 2, backup);
  EXPECT_EQ(failureOf([&] {
              rtl::TStagedFile kept = rtl::TStagedFile::BackupOf(form, backup);
              kept.Flush();
              kept.Commit();
            }),
            failure);
  EXPECT_EQ(fwtest::readFile(outside), "secret");
  EXPECT_EQ(modeOf(outside), 0600u);
  EXPECT_FALSE(fs::exists(dir.path() / "outside" / "nowhere"));
  EXPECT_EQ(fwtest::readFile(form), "old form");
  if (failure.empty()) {
    struct stat st {};
    ASSERT_EQ(::lstat(backup.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(fwtest::readFile(backup), "old form");
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No data written: the backup is a second name of the old file.
    EXPECT_EQ(st.st_ino, statOf(form).st_ino);
  }
  const auto names = namesIn(dir.path());
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return rtl::IsStagingFileName(n); }),
            0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupName,
    ::testing::Values(
        BackupCase{"Nothing", nullptr, ""},
        BackupCase{"AnOldBackup", [](const fwtest::TempDir& d) { d.write("Main.~df", "older"); }, ""},
        BackupCase{"ALinkToAnotherFile",
                   [](const fwtest::TempDir& d) {
                     fs::create_symlink(d.file("outside/root-only"), d.file("Main.~df"));
                   },
                   ""},
        BackupCase{"ADanglingLink",
                   [](const fwtest::TempDir& d) {
                     fs::create_symlink(d.file("outside/nowhere"), d.file("Main.~df"));
                   },
                   ""},
        BackupCase{"APipe", [](const fwtest::TempDir& d) { ::mkfifo(d.file("Main.~df").c_str(), 0666); }, ""},
        BackupCase{"AFolder", [](const fwtest::TempDir& d) { fs::create_directory(d.file("Main.~df")); },
                   "Cannot create file \"%s\". Is a directory"},
        BackupCase{"AReadOnlyFile",
                   [](const fwtest::TempDir& d) { ::chmod(d.write("Main.~df", "older").c_str(), 0444); },
                   "Cannot create file \"%s\". Permission denied"}),
    [](const ::testing::TestParamInfo<BackupCase>& p) { return std::string(p.param.name); });

// A hard link is the cheap way to make a backup. Here the form already has two names, so the
// backup must be a copy: it gets its own inode, and the form's link count stays at 2.
TEST(StagedFile, ABackupIsCopiedWhereNoLinkCanBeMade) {
  fwtest::TempDir dir;
  const std::string form = dir.write("Main.dfm", "old form");
  ::chmod(form.c_str(), 0640);
  // A file with a second name: a link would give the backup a third.
  fs::create_hard_link(form, dir.file("Other.dfm"));
  const std::string backup = dir.file("Main.~df");
  {
    rtl::TStagedFile kept = rtl::TStagedFile::BackupOf(form, backup);
    kept.Flush();
    kept.Commit();
  }
  EXPECT_EQ(fwtest::readFile(backup), "old form");
  EXPECT_NE(statOf(backup).st_ino, statOf(form).st_ino);
  EXPECT_EQ(modeOf(backup), 0640u);
  EXPECT_EQ(statOf(form).st_nlink, 2u);

  // Another file system, where the shared memory folder is one.
  const fs::path other = "/dev/shm";
  std::error_code ec;
  // A hard link cannot cross file systems, so the second half needs a folder on another device.
  // Where there is none, the test ends here with the first half alone.
  if (!fs::is_directory(other, ec) || statOf(other.string()).st_dev == statOf(form).st_dev) return;
  const std::string elsewhere = (other / ("fw-test-" + std::to_string(::getpid()) + ".~df")).string();
  {
    rtl::TStagedFile kept = rtl::TStagedFile::BackupOf(dir.file("Other.dfm"), elsewhere);
    kept.Commit();
  }
  EXPECT_EQ(fwtest::readFile(elsewhere), "old form");
  // This file lies outside the temporary folder, so the test removes it itself.
  fs::remove(elsewhere);
}

TEST(StagedFile, NoOldFileLeavesAnExistingBackupAsItIs) {
  fwtest::TempDir dir;
  const std::string backup = dir.write("new.~lgf", "mine\n");
  // There is no old new.lgf to keep, so the backup name must not be touched. On the next call the
  // first text is the old file and replaces the backup.
  rtl::ReplaceFileKeepingBackup(dir.file("new.lgf"), backup, "dictionary");
  EXPECT_EQ(fwtest::readFile(backup), "mine\n");
  EXPECT_EQ(fwtest::readFile(dir.file("new.lgf")), "dictionary");
  rtl::ReplaceFileKeepingBackup(dir.file("new.lgf"), backup, "second");
  EXPECT_EQ(fwtest::readFile(backup), "dictionary");
  EXPECT_EQ(fwtest::readFile(dir.file("new.lgf")), "second");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"new.lgf", "new.~lgf"}));
}

TEST(StagedFile, AWriterThatTakesAFileNameWritesTheStagingFile) {
  fwtest::TempDir dir;
  const std::string path = dir.write("book.xlsx", "old");
  ::chmod(path.c_str(), 0604);
  // The writer gets the staging file's name and may put a different file there. The recreated file
  // does not inherit the mode of the one removed, yet 0604 is expected at the end, so the mode
  // cannot rest on the file that was there before the writer ran.
  rtl::TStagedFile staged(path, [](const std::string& staging) {
    // Made anew by name, as a library that opens its output does.
    fs::remove(staging);
    fwtest::writeFile(staging, "new book");
  });
  staged.Flush();
  staged.Commit();
  EXPECT_EQ(fwtest::readFile(path), "new book");
  EXPECT_EQ(modeOf(path), 0604u);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"book.xlsx"}));
}

}  // namespace
