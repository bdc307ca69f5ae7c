// The Windows side of the runtime layer, through the system as the program meets it: names
// outside the ANSI page and past 260 characters, the read-only and hidden attributes, the
// staged write and its hard-link backups, locks, code pages and the settings folders.
#include <windows.h>
#undef DeleteFile
#undef ReplaceFile

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DirList.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "platform/rtl/StagedFile.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// The test's own calls to the system: UTF-16 names, "\\?\" before a long one.
std::wstring Wide(const std::string& utf8) {
  std::wstring out(utf8.size(), L'\0');
  out.resize(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                       out.data(), static_cast<int>(out.size()))));
  return out;
}

std::string Utf8(const std::wstring& wide) {
  std::string out(wide.size() * 3, '\0');
  out.resize(
      static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
  return out;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring w = Wide(path);
  std::replace(w.begin(), w.end(), L'/', L'\\');
  return w.size() < 240 ? w : L"\\\\?\\" + w;
}

void SetReadOnly(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
  ASSERT_TRUE(::SetFileAttributesW(SystemPath(path).c_str(), attributes | FILE_ATTRIBUTE_READONLY)) << path;
}

rtl::TFileInfo StatOf(const std::string& path, bool follow = true) {
  rtl::TFileInfo info;
  EXPECT_EQ(rtl::fs::Stat(path, info, follow), 0) << path;
  return info;
}

std::string folderOf(const fwtest::TempDir& dir) {
  return dir.path().string() + "\\";
}

std::vector<std::string> listed(const std::string& folder, int attr) {
  std::vector<std::string> names;
  rtl::TSearchRec rec;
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
  while (deep.size() < 300) {
    deep += std::string(40, 'd') + "\\";
    ASSERT_TRUE(::CreateDirectoryW(SystemPath(deep).c_str(), nullptr)) << deep;
  }
  for (const std::string& folder : {folderOf(dir), deep}) {
    SCOPED_TRACE(folder.size());
    const std::string path = folder + name;
    rtl::ReplaceFile(path, "first");
    rtl::ReplaceFile(path, "second");
    std::string bytes;
    ASSERT_TRUE(rtl::ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "second");
    EXPECT_TRUE(rtl::FileExists(path));
    EXPECT_EQ(listed(folder, rtl::faAnyFile & ~rtl::faDirectory), std::vector<std::string>{name});
  }
}

TEST(Win32Files, ReadOnlyAndHiddenAttributesAsTheFolderSearchUsesThem) {
  fwtest::TempDir dir;
  const std::string folder = folderOf(dir);
  const std::string plain = dir.write("plain.dfm", "a");
  const std::string locked = dir.write("locked.dfm", "b");
  const std::string hidden = dir.write("hidden.dfm", "c");
  SetReadOnly(locked);
  ASSERT_TRUE(::SetFileAttributesW(SystemPath(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ::CreateDirectoryW(SystemPath(folder + "sub").c_str(), nullptr);

  EXPECT_EQ(listed(folder, rtl::faAnyFile & ~(rtl::faDirectory | rtl::faHidden)),
            (std::vector<std::string>{"locked.dfm", "plain.dfm"}));
  EXPECT_EQ(listed(folder, rtl::faAnyFile),
            (std::vector<std::string>{"hidden.dfm", "locked.dfm", "plain.dfm", "sub"}));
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
    rtl::TStagedFile kept = rtl::TStagedFile::BackupOf(form, backup);
    EXPECT_EQ(StatOf(form).links, 2u) << "the backup is staged as a second name of the form";
    kept.Flush();
    kept.Commit();
  }
  EXPECT_TRUE(StatOf(form).SameFile(StatOf(backup)));
  rtl::ReplaceFileKeepingBackup(form, backup, "new");
  EXPECT_EQ(fwtest::readFile(form), "new");
  EXPECT_EQ(fwtest::readFile(backup), "old");
  EXPECT_FALSE(StatOf(form).SameFile(StatOf(backup)));
  // A failed replacement (a read-only form) leaves the form and its old backup alone.
  SetReadOnly(form);
  EXPECT_THROW(rtl::ReplaceFileKeepingBackup(form, backup, "newer"), rtl::EStagedWriteError);
  EXPECT_EQ(fwtest::readFile(form), "new");
  EXPECT_EQ(fwtest::readFile(backup), "old");
}

TEST(Win32Files, TheLockKeepsOtherHandlesOutButNotFromTheContent) {
  fwtest::TempDir dir;
  const std::string form = dir.write("a.dfm", "content");
  rtl::TFile first, second;
  ASSERT_EQ(rtl::fs::OpenForReading(form, first), 0);
  ASSERT_EQ(rtl::fs::OpenForReading(form, second), 0);
  EXPECT_EQ(rtl::fs::Lock(first, 0), 0);
  EXPECT_EQ(rtl::fs::Lock(second, 0), EWOULDBLOCK);
  // A bounded wait gives up after its time.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rtl::fs::Lock(second, 60), EWOULDBLOCK);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
  std::string bytes;
  EXPECT_TRUE(rtl::ReadFileBytes(form, bytes));
  EXPECT_EQ(bytes, "content");
  first.Close();
  EXPECT_EQ(rtl::fs::Lock(second, 0), 0);
}

TEST(Win32Files, StagingFilesOfGoneProcessesAreRemovedAndOthersKept) {
  fwtest::TempDir dir;
  const std::string folder = folderOf(dir);
  const std::string gone = ".a.dfm.fw-2147483646-1.tmp";
  const std::string ours = ".a.dfm.fw-" + std::to_string(::GetCurrentProcessId()) + "-1.tmp";
  dir.write(gone, "x");
  dir.write(ours, "x");
  dir.write("a.dfm", "form");
  EXPECT_EQ(rtl::RemoveStaleStagingFiles(folder), 1);
  EXPECT_EQ(listed(folder, rtl::faAnyFile), (std::vector<std::string>{ours, "a.dfm"}));
}

TEST(Win32Files, ErrorsSayWhatPosixSays) {
  fwtest::TempDir dir;
  const std::string file = dir.write("in.txt", "x"), other = dir.write("other.txt", "y");
  rtl::TFolder folder;
  ASSERT_EQ(rtl::fs::OpenFolder(dir.path().string(), folder), 0);
  const struct {
    const char* what;
    std::function<int()> call;
    int error;
  } cases[] = {
      {"a missing folder",
       [&] {
         rtl::TFile f;
         return rtl::fs::OpenForReading(dir.file("missing/x.txt"), f);
       },
       ENOENT},
      {"a file as a folder",
       [&] {
         rtl::TFile f;
         return rtl::fs::OpenForWritingInPlace(file + "\\x.txt", f);
       },
       ENOTDIR},
      {"a folder read",
       [&] {
         std::string b;
         return rtl::fs::ReadWholeFile(dir.path().string(), b);
       },
       EISDIR},
      {"a folder written",
       [&] {
         rtl::TFile f;
         return rtl::fs::OpenForWritingInPlace(dir.path().string(), f);
       },
       EISDIR},
      {"a file made again",
       [&] {
         rtl::TFile f;
         return rtl::fs::CreateExclusiveAt(folder, "in.txt", 0644, f);
       },
       EEXIST},
      {"a file opened as a folder",
       [&] {
         rtl::TFolder f;
         return rtl::fs::OpenFolderAt(folder, "in.txt", f);
       },
       ENOTDIR},
      {"a rename over a name that is there", [&] { return rtl::fs::RenameNoReplace(file, other); }, EEXIST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.error);
  }
  // The wording is the POSIX build's, also where the C runtime has none.
  EXPECT_EQ(rtl::ErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(rtl::ErrorText(ELOOP), "Too many levels of symbolic links");
  EXPECT_EQ(rtl::ErrorText(EWOULDBLOCK), "Resource temporarily unavailable");
}

// One listing of a folder gives each entry's identity as a stat of its name does; a
// symbolic link is a link, never followed by the listing's own stat.
TEST(Win32Files, TheListingStatsEachEntryAndTellsLinks) {
  fwtest::TempDir dir;
  const std::string file = dir.write("a.dfm", "abc");
  ::CreateDirectoryW(SystemPath(dir.file("sub")).c_str(), nullptr);
  // Wine's CreateSymbolicLinkW says it made a link and makes none: the name tells.
  const bool links =
      ::CreateSymbolicLinkW(SystemPath(dir.file("link.dfm")).c_str(), SystemPath(file).c_str(), 0) != 0 &&
      ::GetFileAttributesW(SystemPath(dir.file("link.dfm")).c_str()) != INVALID_FILE_ATTRIBUTES;
  rtl::TFolder folder;
  ASSERT_EQ(rtl::fs::OpenFolder(dir.path().string(), folder), 0);
  std::vector<rtl::TFolderEntry> entries;
  ASSERT_EQ(rtl::fs::List(folder, entries), 0);
  std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
  ASSERT_EQ(entries.size(), links ? 3u : 2u);
  EXPECT_EQ(entries[0].name, "a.dfm");
  EXPECT_TRUE(entries[0].info.IsRegular());
  EXPECT_EQ(entries[0].info.size, 3u);
  EXPECT_TRUE(entries[0].info.SameFile(StatOf(file)));
  EXPECT_TRUE(entries.back().info.IsFolder());
  if (!links) GTEST_SKIP() << "no symbolic links on this system (CreateSymbolicLinkW failed)";
  EXPECT_EQ(entries[1].name, "link.dfm");
  EXPECT_EQ(entries[1].info.type, rtl::TFileType::Link);
  EXPECT_TRUE(entries[1].target.SameFile(StatOf(file)));
  rtl::TFile opened;
  EXPECT_EQ(rtl::fs::OpenForReadingAt(folder, "link.dfm", opened), ELOOP);
}

TEST(Win32CodePage, PagesComeFromTheSystemAndTheDefaultIsItsAnsiPage) {
  const char* saved = std::getenv("FORMWRIGHT_CODEPAGE");
  const std::string old = saved ? saved : "";
  ::unsetenv("FORMWRIGHT_CODEPAGE");
  rtl::ResetAnsiCodePage();
  const int system = static_cast<int>(::GetACP());
  CPINFO info{};
  ::GetCPInfo(::GetACP(), &info);
  EXPECT_EQ(rtl::AnsiCodePage(), info.MaxCharSize == 1 ? system : 1252);

  ASSERT_TRUE(rtl::SetAnsiCodePage(1251));
  EXPECT_EQ(rtl::AnsiToUtf8("\xC0\xFF"), "\xD0\x90\xD1\x8F");       // А я
  EXPECT_EQ(rtl::AnsiUpperCase("\xFF"), "\xDF");                    // я to Я
  EXPECT_EQ(rtl::Utf8ToAnsi("\xE2\x82\xAC\xE7\xAA\x93"), "\x88?");  // € is 0x88 in 1251
  ASSERT_TRUE(rtl::SetAnsiCodePage(1252));
  EXPECT_EQ(rtl::AnsiToUtf8("\x80\x81"),
            "\xE2\x82\xAC\xC2\x81");  // an undefined byte is its control character
  EXPECT_FALSE(rtl::SetAnsiCodePage(932)) << "a page of two-byte characters is refused";
  EXPECT_FALSE(rtl::SetAnsiCodePage(65001));
  EXPECT_EQ(rtl::AnsiCodePage(), 1252);

  if (saved) ::setenv("FORMWRIGHT_CODEPAGE", old.c_str(), 1);
  rtl::ResetAnsiCodePage();
}

TEST(Win32Program, SettingsBesideTheProgramWhenWritableElseInAppData) {
  fwtest::TempDir dir;
  const char* saved = std::getenv("APPDATA");
  const std::string old = saved ? saved : "";
  const std::string appData = dir.path().string() + "\\roaming";
  ::setenv("APPDATA", appData.c_str(), 1);
  rtl::ClearProgramOverrides();
  EXPECT_EQ(rtl::UserConfigFolder(), appData + "\\formwright\\");

  rtl::OverrideExecutableFolder(dir.path().string() + "\\bin");
  ::CreateDirectoryW(SystemPath(dir.path().string() + "\\bin").c_str(), nullptr);
  EXPECT_EQ(rtl::WritePathBesideExecutable("Convert.cfg"), dir.path().string() + "\\bin\\Convert.cfg");
  // A folder that cannot take a file: the per-user one, made on the way.
  rtl::OverrideExecutableFolder(dir.path().string() + "\\missing");
  EXPECT_EQ(rtl::WritePathBesideExecutable("Convert.cfg"), appData + "\\formwright\\Convert.cfg");
  EXPECT_TRUE(rtl::DirectoryExists(appData + "\\formwright"));
  // Read from the per-user file once it exists, else beside the program.
  EXPECT_EQ(rtl::ReadPathBesideExecutable("Convert.cfg"), dir.path().string() + "\\missing\\Convert.cfg");
  rtl::ReplaceFile(appData + "\\formwright\\Convert.cfg", "[Options]\r\n");
  EXPECT_EQ(rtl::ReadPathBesideExecutable("Convert.cfg"), appData + "\\formwright\\Convert.cfg");
  // The real folder is the one of the running program.
  rtl::ClearProgramOverrides();
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_EQ(rtl::ExecutableFolder() + rtl::ExtractFileName(Utf8(self)), Utf8(self));

  if (saved) ::setenv("APPDATA", old.c_str(), 1);
}

}  // namespace
