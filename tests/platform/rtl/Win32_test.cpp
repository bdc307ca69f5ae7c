// The Windows side of the runtime layer, through the system as the program meets it: names
// outside the ANSI page and past 260 characters, the read-only and hidden attributes, the
// staged write and its hard-link backups, locks, code pages and the settings folders.
#include <windows.h>
#undef DeleteFile
#undef ReplaceFile

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DirList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/OsWin32.h"
#include "platform/rtl/Program.h"
#include "platform/rtl/StagedFile.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

using rtl::win32::SystemPath;

// The trailing backslash lets the tests append a bare name or a search pattern directly to the
// result.
std::string folderOf(const fwtest::TempDir& dir) {
  return dir.path().string() + "\\";
}

// Collects the names a folder search yields for the attribute mask, without the two dot entries.
// They are sorted because a search returns them in the file system's order, which the exact
// comparisons below must not depend on.
std::vector<std::string> listed(const std::string& folder, int attr) {
  std::vector<std::string> names;
  rtl::TSearchRec rec;
  // FindFirst and FindNext return 0 while there is an entry, so an empty result skips the loop and
  // still reaches FindClose.
  for (int r = rtl::FindFirst(folder + "*.*", attr, rec); r == 0; r = rtl::FindNext(rec))
    if (rec.Name != "." && rec.Name != "..") names.push_back(rec.Name);
  rtl::FindClose(rec);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Win32Files, NamesOutsideTheAnsiPageAndPastTheOldLimitAreWrittenReadAndListed) {
  fwtest::TempDir dir;
  // Cyrillic, Greek and CJK in UTF-8: no single ANSI page holds them all.
  const std::string name = "\xD0\xA4\xD0\xBE\xD1\x80\xD0\xBC\xCE\xB1_\xE7\xAA\x93.dfm";
  std::string deep = folderOf(dir);
  // CreateDirectoryW makes only the last folder of a path, so the chain grows one level at a time.
  // Each pass adds 41 characters, and the loop ends with a path of 300 to 340 characters.
  while (deep.size() < 300) {
    deep += std::string(40, 'd') + "\\";
    ASSERT_TRUE(::CreateDirectoryW(SystemPath(deep).c_str(), nullptr)) << deep;
  }
  for (const std::string& folder : {folderOf(dir), deep}) {
    SCOPED_TRACE(folder.size());
    const std::string path = folder + name;
    // The first call creates the file and the second replaces an existing one, so both ways are
    // tried with each folder length.
    rtl::ReplaceFile(path, "first");
    rtl::ReplaceFile(path, "second");
    std::string bytes;
    ASSERT_TRUE(rtl::ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "second");
    EXPECT_TRUE(rtl::FileExists(path));
    // The exact list shows that the UTF-8 name survives the round trip and that no staging file
    // remains. Folders are masked out because the short folder also holds the first level of the
    // deep chain.
    EXPECT_EQ(listed(folder, rtl::faAnyFile & ~rtl::faDirectory), std::vector<std::string>{name});
  }
}

TEST(Win32Files, ReadOnlyAndHiddenAttributesAsTheFolderSearchUsesThem) {
  fwtest::TempDir dir;
  const std::string folder = folderOf(dir);
  const std::string plain = dir.write("plain.dfm", "a");
  const std::string locked = dir.write("locked.dfm", "b");
  const std::string hidden = dir.write("hidden.dfm", "c");
  ASSERT_EQ(rtl::win32::SetReadOnly(locked, true), 0);
  ASSERT_TRUE(::SetFileAttributesW(SystemPath(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ::CreateDirectoryW(SystemPath(folder + "sub").c_str(), nullptr);

  // Clearing a bit in the mask drops the entries that carry it: hidden.dfm and sub go, while
  // locked.dfm stays because the read-only bit is still in the mask.
  EXPECT_EQ(listed(folder, rtl::faAnyFile & ~(rtl::faDirectory | rtl::faHidden)),
            (std::vector<std::string>{"locked.dfm", "plain.dfm"}));
  EXPECT_EQ(listed(folder, rtl::faAnyFile), (std::vector<std::string>{"hidden.dfm", "locked.dfm", "plain.dfm", "sub"}));
  // Every bit in has must be set and every bit in hasNot clear. Other attributes the system may
  // add, such as the archive bit, are not compared.
  const struct {
    const char* name;
    int has, hasNot;
  } cases[] = {{"plain.dfm", 0, rtl::faReadOnly | rtl::faHidden | rtl::faDirectory},
               {"locked.dfm", rtl::faReadOnly, rtl::faHidden},
               {"hidden.dfm", rtl::faHidden, rtl::faReadOnly},
               {"sub", rtl::faDirectory, rtl::faReadOnly}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rtl::TSearchRec rec;
    ASSERT_EQ(rtl::FindFirst(folder + c.name, rtl::faAnyFile, rec), 0);
    EXPECT_EQ(rec.Attr & c.has, c.has);
    EXPECT_EQ(rec.Attr & c.hasNot, 0);
    rtl::FindClose(rec);
  }

  // A read-only file is refused, and stays as it was; a hidden one stays hidden when replaced.
  EXPECT_THROW_MSG(rtl::ReplaceFile(locked, "new"), rtl::EStagedWriteError,
                   "Cannot create file \"" + locked + "\". Permission denied");
  EXPECT_EQ(fwtest::readFile(locked), "b");
  // The attribute belongs to the old file, so the replacement has to take it over for the check
  // below to hold.
  rtl::ReplaceFile(hidden, "new");
  EXPECT_EQ(fwtest::readFile(hidden), "new");
  EXPECT_TRUE(::GetFileAttributesW(SystemPath(hidden).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  // Nothing is left of the staging files.
  EXPECT_EQ(listed(folder, rtl::faAnyFile & ~rtl::faDirectory),
            (std::vector<std::string>{"hidden.dfm", "locked.dfm", "plain.dfm"}));
  (void)plain;
}

TEST(Win32Files, BackupIsAHardLinkOfTheOldFileUntilTheFormIsReplaced) {
  fwtest::TempDir dir;
  const std::string form = dir.write("a.dfm", "old");
  const std::string backup = dir.file("a.~df");
  {
    // The scope ends the staged backup before the later steps. Between BackupOf and Commit the old
    // file has two names, the form's and the staging one, which gives the link count of 2.
    rtl::TStagedFile kept = rtl::TStagedFile::BackupOf(form, backup);
    struct stat st {};
    ASSERT_EQ(rtl::win32::Stat(form, st), 0);
    EXPECT_EQ(st.st_nlink, 2) << "the backup is staged as a second name of the form";
    kept.Flush();
    kept.Commit();
  }
  // Equal content would also be true of a copy, so the identity of the file is compared.
  EXPECT_TRUE(rtl::win32::SameFile(form, backup));
  // Both names still lead to one file here. Writing the form in place would change the backup too,
  // so "old" in the backup proves that the form's name was given a new file.
  rtl::ReplaceFileKeepingBackup(form, backup, "new");
  EXPECT_EQ(fwtest::readFile(form), "new");
  EXPECT_EQ(fwtest::readFile(backup), "old");
  EXPECT_FALSE(rtl::win32::SameFile(form, backup));
  // A failed replacement (a read-only form) leaves the form and its old backup alone.
  ASSERT_EQ(rtl::win32::SetReadOnly(form, true), 0);
  // The backup must still read "old" afterwards. Had the backup been committed before the form was
  // refused, it would read "new" and the older state would be lost.
  EXPECT_THROW(rtl::ReplaceFileKeepingBackup(form, backup, "newer"), rtl::EStagedWriteError);
  EXPECT_EQ(fwtest::readFile(form), "new");
  EXPECT_EQ(fwtest::readFile(backup), "old");
}

TEST(Win32Files, TheLockKeepsOtherHandlesOutButNotFromTheContent) {
  fwtest::TempDir dir;
  const std::string form = dir.write("a.dfm", "content");
  // Two handles within one process are enough, because the lock belongs to the handle and not to
  // the process.
  const int first = rtl::win32::Open(form, O_RDONLY);
  const int second = rtl::win32::Open(form, O_RDONLY);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(rtl::win32::Lock(first, false), 0);
  // Lock returns the error number itself, with 0 for success, and a busy lock is reported at once
  // instead of being waited for.
  EXPECT_EQ(rtl::win32::Lock(second, false), EWOULDBLOCK);
  std::string bytes;
  // Windows enforces a byte-range lock against reads through other handles, so this read succeeds
  // only if the lock leaves the content's bytes free.
  EXPECT_TRUE(rtl::ReadFileBytes(form, bytes));
  EXPECT_EQ(bytes, "content");
  ::_close(first);
  // Closing the first handle gave up its lock, so the same request now succeeds without an
  // explicit unlock.
  EXPECT_EQ(rtl::win32::Lock(second, false), 0);
  ::_close(second);
}

TEST(Win32Files, StagingFilesOfGoneProcessesAreRemovedAndOthersKept) {
  fwtest::TempDir dir;
  const std::string folder = folderOf(dir);
  // The number is one below the largest signed 32-bit value, so it still parses as a process
  // number while standing for a process that is not running.
  const std::string gone = ".a.dfm.fw-2147483646-1.tmp";
  const std::string ours = ".a.dfm.fw-" + std::to_string(::GetCurrentProcessId()) + "-1.tmp";
  dir.write(gone, "x");
  dir.write(ours, "x");
  dir.write("a.dfm", "form");
  // The result counts the removed files: the one of the gone process. The name with this process's
  // own number has to stay, since its write could still be under way.
  EXPECT_EQ(rtl::RemoveStaleStagingFiles(folder), 1);
  EXPECT_EQ(listed(folder, rtl::faAnyFile), (std::vector<std::string>{ours, "a.dfm"}));
}

TEST(Win32Files, ErrorsSayWhatPosixSays) {
  fwtest::TempDir dir;
  const std::string file = dir.write("in.txt", "x");
  // The cases tell a missing parent folder from a parent that is a file, and a folder from a file
  // that exists already. A folder is refused at opening even for reading.
  const struct {
    std::string path;
    int flags;
    int error;
  } cases[] = {{dir.file("missing/x.txt"), O_RDONLY, ENOENT},
               {file + "\\x.txt", O_WRONLY | O_CREAT, ENOTDIR},
               {dir.path().string(), O_RDONLY, EISDIR},
               {dir.path().string(), O_WRONLY | O_CREAT | O_TRUNC, EISDIR},
               {file, O_WRONLY | O_CREAT | O_EXCL, EEXIST}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared so that an error number left by the previous case cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(rtl::win32::Open(c.path, c.flags), -1);
    EXPECT_EQ(errno, c.error);
  }
}

TEST(Win32CodePage, PagesComeFromTheSystemAndTheDefaultIsItsAnsiPage) {
  const char* saved = std::getenv("FORMWRIGHT_CODEPAGE");
  // Copied because the pointer from getenv may not outlive a change to the environment.
  const std::string old = saved ? saved : "";
  ::unsetenv("FORMWRIGHT_CODEPAGE");
  // The page is remembered once found, so a change to the variable takes effect only after a
  // reset.
  rtl::ResetAnsiCodePage();
  const int system = static_cast<int>(::GetACP());
  CPINFO info{};
  ::GetCPInfo(::GetACP(), &info);
  // A system page with characters of more than one byte, such as 932 or 65001, cannot serve as the
  // default, and 1252 takes its place.
  EXPECT_EQ(rtl::AnsiCodePage(), info.MaxCharSize == 1 ? system : 1252);

  ASSERT_TRUE(rtl::SetAnsiCodePage(1251));
  EXPECT_EQ(rtl::AnsiToUtf8("\xC0\xFF"), "\xD0\x90\xD1\x8F");  // А я
  EXPECT_EQ(rtl::AnsiUpperCase("\xFF"), "\xDF");                // я to Я
  // The second character has no place in page 1251 and becomes a single question mark, although it
  // takes three bytes in UTF-8.
  EXPECT_EQ(rtl::Utf8ToAnsi("\xE2\x82\xAC\xE7\xAA\x93"), "\x88?");  // € is 0x88 in 1251
  ASSERT_TRUE(rtl::SetAnsiCodePage(1252));
  EXPECT_EQ(rtl::AnsiToUtf8("\x80\x81"), "\xE2\x82\xAC\xC2\x81");  // an undefined byte is its control character
  EXPECT_FALSE(rtl::SetAnsiCodePage(932)) << "a page of two-byte characters is refused";
  EXPECT_FALSE(rtl::SetAnsiCodePage(65001));
  // The two refused pages must leave the last accepted one in force.
  EXPECT_EQ(rtl::AnsiCodePage(), 1252);

  if (saved) ::setenv("FORMWRIGHT_CODEPAGE", old.c_str(), 1);
  rtl::ResetAnsiCodePage();
}

TEST(Win32Program, SettingsBesideTheProgramWhenWritableElseInAppData) {
  fwtest::TempDir dir;
  const char* saved = std::getenv("APPDATA");
  const std::string old = saved ? saved : "";
  // The folder does not exist yet, which lets the test see later that it gets created on demand.
  const std::string appData = dir.path().string() + "\\roaming";
  ::setenv("APPDATA", appData.c_str(), 1);
  rtl::ClearProgramOverrides();
  EXPECT_EQ(rtl::UserConfigFolder(), appData + "\\formwright\\");

  rtl::OverrideExecutableFolder(dir.path().string() + "\\bin");
  ::CreateDirectoryW(SystemPath(dir.path().string() + "\\bin").c_str(), nullptr);
  // The override is given without a trailing backslash, so the separator has to be supplied when
  // the name is joined.
  EXPECT_EQ(rtl::WritePathBesideExecutable("Convert.cfg"), dir.path().string() + "\\bin\\Convert.cfg");
  // A folder that cannot take a file: the per-user one, made on the way.
  rtl::OverrideExecutableFolder(dir.path().string() + "\\missing");
  EXPECT_EQ(rtl::WritePathBesideExecutable("Convert.cfg"), appData + "\\formwright\\Convert.cfg");
  EXPECT_TRUE(rtl::DirectoryExists(appData + "\\formwright"));
  // Read from the per-user file once it exists, else beside the program.
  EXPECT_EQ(rtl::ReadPathBesideExecutable("Convert.cfg"), dir.path().string() + "\\missing\\Convert.cfg");
  // Creating the per-user file is what switches the read path. Before it, the same call named the
  // program's folder, even though that folder does not exist.
  rtl::ReplaceFile(appData + "\\formwright\\Convert.cfg", "[Options]\r\n");
  EXPECT_EQ(rtl::ReadPathBesideExecutable("Convert.cfg"), appData + "\\formwright\\Convert.cfg");
  // The real folder is the one of the running program.
  rtl::ClearProgramOverrides();
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Plain joining gives back the full path only if ExecutableFolder ends with its separator.
  EXPECT_EQ(rtl::ExecutableFolder() + rtl::ExtractFileName(rtl::win32::Utf8(self)), rtl::win32::Utf8(self));

  if (saved) ::setenv("APPDATA", old.c_str(), 1);
}

}  // namespace
