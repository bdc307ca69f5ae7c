// The staged write on Windows: the staging file is created beside the target, written,
// flushed with FlushFileBuffers and put in place with
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), which returns once the
// rename is on disk: there is no folder to flush afterwards. Backups are hard links
// (CreateHardLinkW) where the volume has them, else copies. A symbolic link or junction at
// a backup's name is refused, so no backup is written through one. The read-only attribute
// is the owner's write bit; a replaced file keeps its hidden and system attributes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// Names of the program that the system's header makes macros of.
#undef DeleteFile
#undef ReplaceFile

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/rtl/Files.h"
#include "platform/rtl/OsWin32.h"
#include "platform/rtl/StagedFile.h"

namespace rtl {

namespace {

constexpr std::string_view kStagingMark = ".fw-";
constexpr std::string_view kStagingEnd = ".tmp";
// This comes to 255 - 1 - 4 - 10 - 1 - 10 - 4 = 225 bytes; ten digits are enough for any 32-bit
// number.
constexpr size_t kStagingNameRoom = 255 - 1 - kStagingMark.size() - 10 - 1 - 10 - kStagingEnd.size();

[[noreturn]] void Raise(const std::string& target, int error) {
  throw EStagedWriteError(target, std::generic_category().message(error));
}

// Call it straight after the system call that failed: another call in between may overwrite the
// last error.
[[noreturn]] void RaiseSystem(const std::string& target) {
  Raise(target, win32::ErrnoOf(::GetLastError()));
}

// Shared by the whole process and read when a file is flushed and again when it is committed, so a
// change also reaches files that are already staged.
std::atomic<bool> flushes{true};

std::string StagingName(const std::string& folder, const std::string& name, unsigned n) {
  // The room is counted in UTF-16 units by the file system; a cut never splits a character.
  std::string cut = name.substr(0, kStagingNameRoom);
  while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
  // The loop above takes the continuation bytes, this line the lead byte they belonged to: an
  // ending C3 A9 loses A9 there and C3 here, so no broken UTF-8 is left before the mark.
  if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0) cut.pop_back();
  return folder + "." + cut + std::string(kStagingMark) + std::to_string(win32::ProcessId()) + "-" +
         std::to_string(n) + std::string(kStagingEnd);
}

unsigned NextNumber() {
  static std::atomic<unsigned> counter{0};
  return counter.fetch_add(1);
}

bool isLinkMode(const struct stat& st) {
  // The type is a value in these four bits, not a set of flags: a regular file (0x8000) shares a
  // bit with 0xA000, so the whole field is compared.
  return (st.st_mode & 0xF000) == 0xA000;
}

void CheckWritable(const std::string& target, const struct stat& st) {
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) Raise(target, EACCES);
}

void CheckReplaceable(const std::string& target, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) Raise(target, EISDIR);
  if (!S_ISREG(st.st_mode)) throw EStagedWriteError(target, "Not a regular file");
  CheckWritable(target, st);
}

// The attributes a replaced file keeps.
DWORD keptAttributes(const std::string& real) {
  const DWORD a = ::GetFileAttributesW(win32::SystemPath(real).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set; without the test a failed query would make the new
  // file hidden and system.
  return a == INVALID_FILE_ATTRIBUTES ? 0 : a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

}  // namespace

void TStagedFile::SetFlushes(bool on) {
  flushes = on;
}

TStagedFile::TStagedFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode,
                         const TKnownTarget* known)
    : target_(target), real_(known && !known->isLink ? target : ResolveLinks(target)), folder_(ExtractFilePath(real_)) {
  struct stat old {};
  // With `known` the caller's stat is taken and the disk is not asked; the comma expression copies
  // it and yields true. Otherwise a failed stat counts as no old file, and Create then has no old
  // mode to keep.
  const bool replacing = known ? (old = known->st, true) : win32::Stat(real_, old) == 0;
  if (replacing) CheckReplaceable(target_, old);
  Create(ExtractFileName(real_), mode, replacing, old, [&](int& fd) { return WriteAll(fd, bytes); });
}

TStagedFile::TStagedFile(const std::string& target, const std::function<void(const std::string& staging)>& write,
                         std::optional<mode_t> mode)
    : target_(target), real_(ResolveLinks(target)), folder_(ExtractFilePath(real_)) {
  struct stat old {};
  const bool replacing = win32::Stat(real_, old) == 0;
  if (replacing) CheckReplaceable(target_, old);
  Create(ExtractFileName(real_), mode, replacing, old, [&](int& fd) {
    ::_close(fd);
    // Marks the handle as gone, so that Create does not close it a second time when `write`
    // throws.
    fd = -1;
    write(temp_);
    // Opened without O_CREAT: a writer that removed the staging file and left none gets an error
    // here, not an empty file. The negative fd then tells Create to discard and raise.
    fd = win32::Open(temp_, O_WRONLY);
    return fd < 0 ? errno : 0;
  }, true);
}

// Ends in one of three states: nothing staged (temp_ empty, so Commit returns at once), a hard
// link (temp_ set but no open handle, so Flush has nothing to do), or a copy left open by Create.
TStagedFile TStagedFile::BackupOf(const std::string& original, const std::string& backup, const std::string* oldBytes,
                                  const struct stat* originalStat, const std::optional<struct stat>* atBackup) {
  TStagedFile staged;
  staged.target_ = backup;
  staged.real_ = backup;
  staged.folder_ = ExtractFilePath(backup);
  struct stat from {};
  if (originalStat)
    from = *originalStat;
  else if (win32::Stat(original, from) != 0)
    Raise(backup, errno);
  struct stat there {};
  bool replacing = false;
  if (atBackup) {
    // A null `atBackup` means the caller has not looked; a pointer to an empty optional means it
    // looked and found nothing.
    replacing = atBackup->has_value();
    if (replacing) there = **atBackup;
  } else {
    replacing = win32::LStat(backup, there) == 0;
  }
  if (replacing) {
    // The name itself is asked as well as the stat, so a stat handed in by the caller does not
    // settle this alone.
    if (isLinkMode(there) || win32::IsLink(backup))
      throw EStagedWriteError(backup, "A symbolic link or junction stands at its name");
    if (S_ISDIR(there.st_mode)) Raise(backup, EISDIR);
    CheckWritable(backup, there);
    if (there.st_dev == from.st_dev && there.st_ino == from.st_ino && win32::SameFile(original, backup)) return staged;
  }
  const std::string name = ExtractFileName(backup);
  // Only an original with a single name is linked. Had it others, a later write in place through
  // one of them would change the backup too.
  if (from.st_nlink == 1) {
    // CreateHardLinkW given a symbolic link would link the link itself, so the real file is looked
    // up first.
    const std::wstring source = win32::SystemPath(ResolveLinks(original));
    for (int attempt = 0; attempt < 100; ++attempt) {
      staged.temp_ = StagingName(staged.folder_, name, NextNumber());
      if (::CreateHardLinkW(win32::SystemPath(staged.temp_).c_str(), source.c_str(), nullptr)) return staged;
      // Only a taken name is worth another number; any other error, such as a volume without hard
      // links, leads to the copy below.
      if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    // The last name tried was not created here. Left in temp_, it would be deleted by the
    // destructor if reading the original raises.
    staged.temp_.clear();
  }
  std::string read;
  if (!oldBytes) {
    if (!ReadFileBytes(original, read)) Raise(backup, errno);
    oldBytes = &read;
  }
  // `replacing` is true even when no backup stands there yet: the mode is given, and
  // keptAttributes yields 0 for a missing name.
  staged.Create(name, from.st_mode & 07777, true, from, [&](int& fd) { return WriteAll(fd, *oldBytes); });
  return staged;
}

// Leaves the staging file filled and open in fd_, or raises with the file removed. `fill` may
// close and reopen the handle through its reference, so fd is checked again afterwards.
void TStagedFile::Create(const std::string& forName, std::optional<mode_t> mode, bool replacing,
                         const struct stat& old, const std::function<int(int& fd)>& fill, bool) {
  if (!mode && replacing) mode = old.st_mode & 07777;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_ = StagingName(folder_, forName, NextNumber());
    // O_EXCL makes a name in use fail with EEXIST instead of opening another writer's file; the
    // loop then takes the next number.
    fd = win32::Open(temp_, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0 && errno != EEXIST) {
      const int error = errno;
      // Nothing was created under this name, so it must not be left for Discard to delete.
      temp_.clear();
      Raise(target_, error);
    }
  }
  if (fd < 0) {
    temp_.clear();
    Raise(target_, EEXIST);
  }
  int error = 0;
  try {
    error = fill(fd);
  } catch (...) {
    if (fd >= 0) ::_close(fd);
    Discard();
    throw;
  }
  if (fd < 0) {
    Discard();
    Raise(target_, error);
  }
  // Hidden and system stay with a replaced file; a mode without the owner's write bit is
  // the read-only attribute, set when the file is in place (a read-only file cannot be
  // replaced, the staging file neither).
  const DWORD kept = replacing ? keptAttributes(real_) : 0;
  // Set on the staging file because a rename carries the file's own attributes to the new name.
  if (!error && kept && !::SetFileAttributesW(win32::SystemPath(temp_).c_str(), kept))
    error = win32::ErrnoOf(::GetLastError());
  if (error) {
    ::_close(fd);
    Discard();
    Raise(target_, error);
  }
  // A mode of 0444 sets this and 0644 does not; with no mode at all it stays false.
  readOnlyAfterCommit_ = mode && !(*mode & S_IWUSR);
  fd_ = fd;
}

TStagedFile::TStagedFile(TStagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      real_(std::move(other.real_)),
      folder_(std::move(other.folder_)),
      temp_(std::move(other.temp_)),
      fd_(other.fd_),
      committed_(other.committed_),
      readOnlyAfterCommit_(other.readOnlyAfterCommit_) {
  // A moved-from string may still hold text; without these two lines the source's destructor could
  // delete the staging file and close the handle now owned here.
  other.temp_.clear();
  other.fd_ = -1;
}

TStagedFile::~TStagedFile() {
  Discard();
}

void TStagedFile::Discard() {
  // The handle goes first, since Windows may refuse to delete a file that is still open.
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
  if (!committed_ && !temp_.empty()) ::DeleteFileW(win32::SystemPath(temp_).c_str());
  temp_.clear();
}

void TStagedFile::Flush() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Given up before anything can raise, so the destructor never closes the same descriptor twice.
  fd_ = -1;
  int error = flushes ? win32::FlushFile(fd) : 0;
  // The handle is closed even after a failed flush, and the flush error, being the first, is the
  // one reported.
  if (::_close(fd) != 0 && !error) error = errno;
  if (error) Raise(target_, error);
}

void TStagedFile::Close() {
  // Windows has no flush of a whole volume for an unprivileged program: the content is
  // flushed here, before the handle goes.
  Flush();
}

void TStagedFile::Commit() {
  if (temp_.empty()) return;
  // An open handle could block the move. A failed flush raises here, before the target has been
  // touched.
  if (fd_ >= 0) Flush();
  const DWORD how = MOVEFILE_REPLACE_EXISTING | (flushes ? MOVEFILE_WRITE_THROUGH : 0);
  if (!::MoveFileExW(win32::SystemPath(temp_).c_str(), win32::SystemPath(real_).c_str(), how)) RaiseSystem(target_);
  // Set before the read-only step: if that step fails, the error is raised but the new content is
  // already in place.
  committed_ = true;
  if (readOnlyAfterCommit_) {
    const int error = win32::SetReadOnly(real_, true);
    if (error) Raise(target_, error);
  }
}

// MOVEFILE_WRITE_THROUGH has made each rename durable, and Close has flushed each file.
void TFolderSync::Sync(const std::function<void(const std::string& folder, int error)>&) {
  folders_.clear();
}

void TFolderSync::SyncFileSystems(const std::function<void(const std::string& folder, int error)>&) {
  folders_.clear();
}

void TFolderSync::Sync(const std::string&) {
  folders_.clear();
}

void ReplaceFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode) {
  TStagedFile staged(target, bytes, mode);
  staged.Flush();
  staged.Commit();
}

void ReplaceFileKeepingBackup(const std::string& target, const std::string& backup, std::string_view bytes) {
  struct stat st {};
  if (backup.empty() || win32::Stat(target, st) != 0) return ReplaceFile(target, bytes);
  // The new content is staged before the backup is touched, so a full disk at this point leaves
  // both old files as they were.
  TStagedFile file(target, bytes);
  TStagedFile kept = TStagedFile::BackupOf(target, backup);
  kept.Flush();
  file.Flush();
  // Both contents are flushed by now. If the run stops between the two renames, the backup holds
  // the old content and the target is still unchanged.
  kept.Commit();
  file.Commit();
}

// For ".a.txt.fw-12-3.tmp" the body is ".a.txt.fw-12-3", the mark is found at 6, the numbers are
// "12-3" and `pid` gets 12. On false `pid` is left untouched.
bool IsStagingFileName(std::string_view name, pid_t* pid) {
  if (name.size() < 1 + kStagingMark.size() + 3 + kStagingEnd.size() || name.front() != '.' ||
      name.substr(name.size() - kStagingEnd.size()) != kStagingEnd)
    return false;
  const std::string_view body = name.substr(0, name.size() - kStagingEnd.size());
  // Searched from the end, because the file's own name may contain the mark too. A mark at 0 would
  // leave no separate leading dot, so it is refused.
  const size_t mark = body.rfind(kStagingMark);
  if (mark == std::string_view::npos || mark == 0) return false;
  const std::string_view numbers = body.substr(mark + kStagingMark.size());
  const size_t dash = numbers.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == numbers.size() || dash > 10 ||
      numbers.size() - dash - 1 > 10)
    return false;
  long long value = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i == dash) continue;
    // Also refuses a second dash, as in "1-2-3".
    if (numbers[i] < '0' || numbers[i] > '9') return false;
    if (i < dash) value = value * 10 + (numbers[i] - '0');
  }
  // Ten digits can reach 9999999999, which fits in `value` but not in a 32-bit process number.
  if (value <= 0 || value > 0x7fffffff) return false;
  if (pid) *pid = static_cast<pid_t>(value);
  return true;
}

int RemoveStaleStagingFiles(const std::string& folder) {
  WIN32_FIND_DATAW data{};
  // The pattern and the names are appended directly, so `folder` must come with its trailing
  // separator; an empty one means the current folder.
  const std::string base = folder.empty() ? std::string(".\\") : folder;
  HANDLE find = ::FindFirstFileExW(win32::SystemPath(base + "*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    const std::string name = win32::Utf8(data.cFileName);
    pid_t pid = 0;
    // This process's own files are passed over, as they may still be waiting for their Commit.
    if (!IsStagingFileName(name, &pid) || pid == win32::ProcessId()) continue;
    // A number that now belongs to another running process keeps the file as well; a later call
    // can remove it.
    if (win32::ProcessRuns(pid)) continue;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    // A file that cannot be deleted is left out of the count and does not stop the loop.
    if (::DeleteFileW(win32::SystemPath(base + name).c_str())) ++removed;
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return removed;
}

}  // namespace rtl
