#include "platform/rtl/StagedFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <system_error>

#include "platform/rtl/Files.h"

namespace rtl {

namespace {

constexpr std::string_view kStagingMark = ".fw-";
constexpr std::string_view kStagingEnd = ".tmp";
// Room for the mark, the process and counter numbers and the end in a 255-byte name.
constexpr size_t kStagingNameRoom = 255 - 1 - kStagingMark.size() - 10 - 1 - 10 - kStagingEnd.size();

[[noreturn]] void Raise(const std::string& target, int error) {
  // Thread-safe, unlike strerror: files are staged on several threads at once.
  throw EStagedWriteError(target, std::generic_category().message(error));
}

// Who runs the program, asked once.
uid_t EffectiveUser() {
  static const uid_t uid = ::geteuid();
  return uid;
}
gid_t EffectiveGroup() {
  static const gid_t gid = ::getegid();
  return gid;
}
pid_t ThisProcess() {
  static const pid_t pid = ::getpid();
  return pid;
}
// The process's file creation mask, read before main (umask can only be read by setting
// it, which must not happen while other threads create files).
mode_t ReadUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}
const mode_t kUmask = ReadUmask();

std::atomic<bool> flushes{true};

std::string StagingName(const std::string& folder, const std::string& name, unsigned n) {
  return folder + "." + name.substr(0, kStagingNameRoom) + std::string(kStagingMark) + std::to_string(ThisProcess()) +
         "-" + std::to_string(n) + std::string(kStagingEnd);
}

unsigned NextNumber() {
  static std::atomic<unsigned> counter{0};
  return counter.fetch_add(1);
}

// Refuses a file its owner may not write: the owner's write bit decides, so the answer is
// the same for every user, root included.
void CheckWritable(const std::string& target, const struct stat& st) {
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) Raise(target, EACCES);
}

// A target reached through its name must be a regular file: renaming over a device, a
// pipe or a folder would put a file where the system keeps something else (as root, over
// /dev/null itself). Writers that may meet such a target write to it in place instead.
void CheckReplaceable(const std::string& target, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) Raise(target, EISDIR);
  if (!S_ISREG(st.st_mode)) throw EStagedWriteError(target, "Not a regular file");
  CheckWritable(target, st);
}

}  // namespace

void TStagedFile::SetFlushes(bool on) {
  flushes = on;
}

TStagedFile::TStagedFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode,
                         const TKnownTarget* known)
    : target_(target), real_(known && !known->isLink ? target : ResolveLinks(target)), folder_(ExtractFilePath(real_)) {
  struct stat old {};
  const bool replacing = known ? (old = known->st, true) : ::stat(real_.c_str(), &old) == 0;
  if (replacing) CheckReplaceable(target_, old);
  Create(ExtractFileName(real_), mode, replacing, old, [&](int& fd) { return WriteAll(fd, bytes); });
}

TStagedFile::TStagedFile(const std::string& target, const std::function<void(const std::string& staging)>& write,
                         std::optional<mode_t> mode)
    : target_(target), real_(ResolveLinks(target)), folder_(ExtractFilePath(real_)) {
  struct stat old {};
  const bool replacing = ::stat(real_.c_str(), &old) == 0;
  if (replacing) CheckReplaceable(target_, old);
  // The writer opens the staging file by its name (and may make it anew); the file it
  // leaves then gets the owner and bits.
  Create(ExtractFileName(real_), mode, replacing, old, [&](int& fd) {
    ::close(fd);
    fd = -1;
    write(temp_);
    fd = ::open(temp_.c_str(), O_WRONLY | O_CLOEXEC);
    return fd < 0 ? errno : 0;
  }, true);
}

TStagedFile TStagedFile::BackupOf(const std::string& original, const std::string& backup, const std::string* oldBytes,
                                  const struct stat* originalStat, const std::optional<struct stat>* atBackup) {
  TStagedFile staged;
  staged.target_ = backup;
  staged.real_ = backup;
  staged.folder_ = ExtractFilePath(backup);
  struct stat from {};
  if (originalStat)
    from = *originalStat;
  else if (::stat(original.c_str(), &from) != 0)
    Raise(backup, errno);
  struct stat there {};
  bool replacing = false;
  if (atBackup) {
    replacing = atBackup->has_value();
    if (replacing) there = **atBackup;
  } else {
    replacing = ::lstat(backup.c_str(), &there) == 0;
  }
  if (replacing) {
    if (S_ISDIR(there.st_mode)) Raise(backup, EISDIR);
    CheckWritable(backup, there);
    // Already another name of the original (a run stopped between putting the backup and
    // the form in place): it holds the old content as it is.
    if (there.st_dev == from.st_dev && there.st_ino == from.st_ino) return staged;
  }
  const std::string name = ExtractFileName(backup);
  if (from.st_nlink == 1) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      staged.temp_ = StagingName(staged.folder_, name, NextNumber());
      if (::linkat(AT_FDCWD, original.c_str(), AT_FDCWD, staged.temp_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return staged;
      }
      if (errno != EEXIST) break;
    }
    staged.temp_.clear();
  }
  // No link: a copy of the old bytes, with the original's bits and owner as a link would have.
  std::string read;
  if (!oldBytes) {
    if (!ReadFileBytes(original, read)) Raise(backup, errno);
    oldBytes = &read;
  }
  staged.Create(name, from.st_mode & 07777, true, from, [&](int& fd) { return WriteAll(fd, *oldBytes); });
  return staged;
}

void TStagedFile::Create(const std::string& forName, std::optional<mode_t> mode, bool replacing,
                         const struct stat& old, const std::function<int(int& fd)>& fill, bool remade) {
  if (!mode && replacing) mode = old.st_mode & 07777;
  // Created with its bits where the mask leaves them all: no change of mode is needed then.
  const mode_t created = mode && !(*mode & 07000) ? *mode : 0666;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_ = StagingName(folder_, forName, NextNumber());
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
    if (fd < 0 && errno != EEXIST) {
      const int error = errno;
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
    if (fd >= 0) ::close(fd);
    Discard();
    throw;
  }
  if (fd < 0) {
    Discard();
    Raise(target_, error);
  }
  // A replaced file stays its owner's and its group's, as an overwrite in place would keep
  // them; who may not hand a file over (anyone but root, for another owner) keeps the file
  // as the system gives it. Handing over clears the set-id bits, so the mode comes after.
  bool handedOver = false;
  if (!error && replacing && (old.st_uid != EffectiveUser() || old.st_gid != EffectiveGroup()))
    handedOver = ::fchown(fd, old.st_uid, old.st_gid) == 0;
  const bool modeRight = mode && !handedOver && !remade && created == *mode && !(*mode & kUmask);
  if (!error && mode && !modeRight && ::fchmod(fd, *mode) != 0) error = errno;
  // Start the disk write now; Flush waits for it.
  if (!error && flushes) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (error) {
    ::close(fd);
    Discard();
    Raise(target_, error);
  }
  fd_ = fd;
}

TStagedFile::TStagedFile(TStagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      real_(std::move(other.real_)),
      folder_(std::move(other.folder_)),
      temp_(std::move(other.temp_)),
      fd_(other.fd_),
      committed_(other.committed_) {
  other.temp_.clear();
  other.fd_ = -1;
}

TStagedFile::~TStagedFile() {
  Discard();
}

void TStagedFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void TStagedFile::Flush() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  int error = flushes && ::fdatasync(fd) != 0 ? errno : 0;
  // The last chance to hear of a write that failed (a full disk on a network file system).
  if (::close(fd) != 0 && !error) error = errno;
  if (error) Raise(target_, error);
}

void TStagedFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Raise(target_, errno);
}

void TStagedFile::Commit() {
  if (temp_.empty()) return;
  if (fd_ >= 0) Flush();
  if (::rename(temp_.c_str(), real_.c_str()) != 0) Raise(target_, errno);
  committed_ = true;
}

void TFolderSync::Sync(const std::function<void(const std::string& folder, int error)>& failed) {
  if (!flushes) folders_.clear();
  for (const std::string& folder : folders_) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = fd < 0 ? errno : (::fsync(fd) == 0 ? 0 : errno);
    if (fd >= 0) ::close(fd);
    // A file system that cannot flush a folder on its own (EINVAL) makes a rename durable
    // with the file's own flush.
    if (error && error != EINVAL) failed(folder, error);
  }
  folders_.clear();
}

void TFolderSync::SyncFileSystems(const std::function<void(const std::string& folder, int error)>& failed) {
  if (!flushes) folders_.clear();
  std::map<dev_t, int> done;  // file system, and its error
  for (const std::string& folder : folders_) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      failed(folder, errno);
      continue;
    }
    struct stat st {};
    int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (!error) {
      auto [it, first] = done.emplace(st.st_dev, 0);
      if (first) it->second = ::syncfs(fd) == 0 ? 0 : errno;
      error = it->second;
    }
    ::close(fd);
    if (error) failed(folder, error);
  }
  folders_.clear();
}

void TFolderSync::Sync(const std::string& target) {
  int first = 0;
  Sync([&](const std::string&, int error) {
    if (!first) first = error;
  });
  if (first) Raise(target, first);
}

void ReplaceFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode) {
  TStagedFile staged(target, bytes, mode);
  staged.Flush();
  staged.Commit();
  TFolderSync folder;
  folder.Add(staged.Folder());
  folder.Sync(target);
}

void ReplaceFileKeepingBackup(const std::string& target, const std::string& backup, std::string_view bytes) {
  struct stat st {};
  // Nothing to keep when there is no old file: an existing backup then stays as it is.
  if (backup.empty() || ::stat(target.c_str(), &st) != 0) return ReplaceFile(target, bytes);
  TStagedFile file(target, bytes);
  TStagedFile kept = TStagedFile::BackupOf(target, backup);
  kept.Flush();
  file.Flush();
  kept.Commit();
  TFolderSync sync;
  sync.Add(kept.Folder());
  sync.Sync(backup);
  file.Commit();
  sync.Add(file.Folder());
  sync.Sync(target);
}

bool IsStagingFileName(std::string_view name, pid_t* pid) {
  if (name.size() < 1 + kStagingMark.size() + 3 + kStagingEnd.size() || name.front() != '.' ||
      name.substr(name.size() - kStagingEnd.size()) != kStagingEnd)
    return false;
  const std::string_view body = name.substr(0, name.size() - kStagingEnd.size());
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
    if (numbers[i] < '0' || numbers[i] > '9') return false;
    if (i < dash) value = value * 10 + (numbers[i] - '0');
  }
  if (value <= 0 || value > 0x7fffffff) return false;
  if (pid) *pid = static_cast<pid_t>(value);
  return true;
}

int RemoveStaleStagingFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    pid_t pid = 0;
    if (!IsStagingFileName(entry->d_name, &pid) || pid == ThisProcess()) continue;
    // A process of that number that still runs (or that we may not signal) may be a run
    // still staging: its files stay.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace rtl
