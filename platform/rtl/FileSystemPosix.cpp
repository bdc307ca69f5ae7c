// The file system layer on POSIX (Linux): descriptors, *at calls relative to open folders.
#include "platform/rtl/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <nss.h>
#include <sys/auxv.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace rtl {

namespace {

int Fd(const THandle& h) {
  return static_cast<int>(h.Native());
}

int FolderFd(const TFolder& folder) {
  return folder.IsOpen() ? static_cast<int>(folder.Native()) : AT_FDCWD;
}

TFileType TypeOf(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return TFileType::Regular;
    case S_IFDIR:
      return TFileType::Directory;
    case S_IFLNK:
      return TFileType::Link;
    case S_IFIFO:
      return TFileType::Pipe;
    case S_IFSOCK:
      return TFileType::Socket;
    case S_IFCHR:
    case S_IFBLK:
      return TFileType::Device;
    default:
      return TFileType::Other;
  }
}

void Fill(const struct stat& st, TFileInfo& info) {
  info.type = TypeOf(st.st_mode);
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.inode = static_cast<std::uint64_t>(st.st_ino);
  info.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  info.links = static_cast<std::uint64_t>(st.st_nlink);
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.owner = static_cast<std::uint32_t>(st.st_uid);
  info.group = static_cast<std::uint32_t>(st.st_gid);
  info.modified = static_cast<std::int64_t>(st.st_mtime);
}

int Result(int rc) {
  return rc == 0 ? 0 : errno;
}

// The process's file creation mask, read before main (it can only be read by setting it,
// which must not happen while other threads create files).
mode_t ReadUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}
const mode_t kUmask = ReadUmask();

}  // namespace

std::string ErrorText(int error) {
  // Thread-safe, unlike strerror.
  return std::generic_category().message(error);
}

int THandle::Close() {
  if (native_ == kNoHandle) return 0;
  const int fd = static_cast<int>(native_);
  native_ = kNoHandle;
  return Result(::close(fd));
}

namespace fs {

int OpenFolder(const std::string& path, TFolder& folder) {
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string shown = path;
  if (!shown.empty() && shown.back() != '/') shown += '/';
  folder = TFolder(fd, shown);
  return 0;
}

int OpenFolderAt(const TFolder& parent, const std::string& name, TFolder& folder, bool followLink) {
  const int fd = ::openat(FolderFd(parent), name.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return errno;
  folder = TFolder(fd, parent.Path() + name + "/");
  return 0;
}

int List(const TFolder& folder, std::vector<TFolderEntry>& entries) {
  return List(folder, entries, nullptr);
}

int List(const TFolder& folder, std::vector<TFolderEntry>& entries,
         const std::function<bool(const std::string& name)>& stat) {
  entries.clear();
  // A listing of its own: the folder's handle keeps its own position untouched.
  const int fd = ::openat(FolderFd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  errno = 0;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      error = errno;
      break;
    }
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    TFolderEntry entry;
    entry.name = name;
    if (stat && e->d_type != DT_UNKNOWN && !stat(entry.name)) {
      entry.info.type = e->d_type == DT_DIR                          ? TFileType::Directory
                        : e->d_type == DT_REG                        ? TFileType::Regular
                        : e->d_type == DT_LNK                        ? TFileType::Link
                        : e->d_type == DT_FIFO                       ? TFileType::Pipe
                        : e->d_type == DT_SOCK                       ? TFileType::Socket
                        : e->d_type == DT_CHR || e->d_type == DT_BLK ? TFileType::Device
                                                                     : TFileType::Other;
      entries.push_back(std::move(entry));
      continue;
    }
    struct stat st {};
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    Fill(st, entry.info);
    if (entry.info.type == TFileType::Link && ::fstatat(fd, e->d_name, &st, 0) == 0) Fill(st, entry.target);
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return error;
}

int Stat(const std::string& path, TFileInfo& info, bool followLinks) {
  struct stat st {};
  const int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  info = TFileInfo{};
  if (rc != 0) return errno;
  Fill(st, info);
  return 0;
}

int StatAt(const TFolder& folder, const std::string& name, TFileInfo& info, bool followLinks) {
  struct stat st {};
  info = TFileInfo{};
  if (::fstatat(FolderFd(folder), name.c_str(), &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return errno;
  Fill(st, info);
  return 0;
}

int Info(const THandle& handle, TFileInfo& info) {
  struct stat st {};
  info = TFileInfo{};
  if (::fstat(Fd(handle), &st) != 0) return errno;
  Fill(st, info);
  return 0;
}

int ReadLinkAt(const TFolder& folder, const std::string& name, std::string& target) {
  target.assign(static_cast<size_t>(PATH_MAX), '\0');
  const ssize_t n = ::readlinkat(FolderFd(folder), name.c_str(), target.data(), target.size());
  if (n < 0) return errno;
  target.resize(static_cast<size_t>(n));
  return 0;
}

int ReadLink(const std::string& path, std::string& target) {
  TFolder here;
  return ReadLinkAt(here, path, target);
}

int OpenForReadingAt(const TFolder& folder, const std::string& name, TFile& file) {
  const int fd =
      ::openat(FolderFd(folder), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  file = TFile(fd);
  return 0;
}

int OpenForReading(const std::string& path, TFile& file) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  file = TFile(fd);
  return 0;
}

int ReadSome(const TFile& file, void* buffer, std::uint64_t count, std::int64_t& done) {
  for (;;) {
    const ssize_t n = ::read(Fd(file), buffer, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done = n;
    return 0;
  }
}

int Seek(const TFile& file, std::int64_t offset, int from, std::int64_t& position) {
  const int whence = from == 0 ? SEEK_SET : from == 1 ? SEEK_CUR : SEEK_END;
  const off_t r = ::lseek(Fd(file), static_cast<off_t>(offset), whence);
  if (r < 0) return errno;
  position = static_cast<std::int64_t>(r);
  return 0;
}

int ReadStandardInput(std::string& bytes) {
  TFile input(STDIN_FILENO);
  const int error = ReadAll(input, bytes, 0);
  input.Release();  // standard input stays open
  return error;
}

int Lock(const THandle& file, std::int64_t waitMs) {
  const int fd = Fd(file);
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return ENOLCK;
  if (errno != EWOULDBLOCK) return errno;
  if (waitMs == 0) return EWOULDBLOCK;
  if (waitMs < 0) {
    int rc = 0;
    while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return rc == 0 ? 0 : errno;
  }
  // A bounded wait: a blocking lock cannot be given a time, so it is asked again and again.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, end - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

int CreateExclusiveAt(const TFolder& folder, const std::string& name, std::uint32_t mode, TFile& file) {
  const int fd = ::openat(FolderFd(folder), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
  if (fd < 0) return errno;
  file = TFile(fd);
  return 0;
}

int OpenForWritingAt(const TFolder& folder, const std::string& name, TFile& file) {
  const int fd = ::openat(FolderFd(folder), name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) return errno;
  file = TFile(fd);
  return 0;
}

int OpenForWritingInPlace(const std::string& path, TFile& file) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return errno;
  file = TFile(fd);
  return 0;
}

int OpenForAppending(const std::string& path, TFile& file) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return errno;
  file = TFile(fd);
  return 0;
}

int WriteAll(const TFile& file, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(Fd(file), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int SetOwner(const TFile& file, std::uint32_t owner, std::uint32_t group) {
  return Result(::fchown(Fd(file), static_cast<uid_t>(owner), static_cast<gid_t>(group)));
}

int SetMode(const TFile& file, std::uint32_t mode) {
  return Result(::fchmod(Fd(file), static_cast<mode_t>(mode)));
}

int LinkOpenFile(const TFile& file, const TFolder& toFolder, const std::string& toName) {
  // The open file itself, through its entry in /proc: a name that leads elsewhere by now
  // cannot be linked in its place.
  const std::string self = "/proc/self/fd/" + std::to_string(Fd(file));
  return Result(::linkat(AT_FDCWD, self.c_str(), FolderFd(toFolder), toName.c_str(), AT_SYMLINK_FOLLOW));
}

int RenameAt(const TFolder& fromFolder, const std::string& fromName, const TFolder& toFolder,
             const std::string& toName) {
  return Result(::renameat(FolderFd(fromFolder), fromName.c_str(), FolderFd(toFolder), toName.c_str()));
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace flag: a second name, then the old one removed.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  return Result(::unlink(from.c_str()));
}

int RemoveAt(const TFolder& folder, const std::string& name) {
  return Result(::unlinkat(FolderFd(folder), name.c_str(), 0));
}

int Remove(const std::string& path) {
  return Result(::unlink(path.c_str()));
}

int MakeFolders(const std::string& path) {
  int last = 0;
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty()) last = ::mkdir(part.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
    if (slash == std::string::npos) break;
  }
  return last;
}

int StartWriteOut(const TFile& file) {
  return Result(::sync_file_range(Fd(file), 0, 0, SYNC_FILE_RANGE_WRITE));
}

int FlushData(const TFile& file) {
  return Result(::fdatasync(Fd(file)));
}

int FlushFolder(const TFolder& folder) {
  if (folder.IsOpen()) return Result(::fsync(Fd(folder)));
  TFolder here;
  if (const int error = OpenFolder("", here)) return error;
  return Result(::fsync(Fd(here)));
}

int FlushFileSystem(const THandle& handle) {
  return Result(::syncfs(Fd(handle)));
}

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

int CreateTempFile(const std::string& prefix, const std::string& suffix, TFile& file, std::string& path) {
  std::string name = TempFolder() + prefix + "XXXXXX" + suffix;
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return errno;
  file = TFile(fd);
  path = name;
  return 0;
}

namespace {

// The process's id and effective user and group, asked once per process: a batch names and
// hands over every file it stages with them. A forked child asks again (the program changes
// no process's user; a child that does so does it before it stages anything).
struct ProcessIds {
  std::atomic<bool> known{false};
  std::atomic<std::int64_t> pid{0};
  std::atomic<std::uint32_t> user{0}, group{0};
};

ProcessIds& Ids() {
  static ProcessIds ids;
  static const bool forgottenAtFork =
      ::pthread_atfork(nullptr, nullptr, [] { ids.known.store(false, std::memory_order_relaxed); }) == 0;
  if (!forgottenAtFork || !ids.known.load(std::memory_order_acquire)) {
    ids.pid.store(static_cast<std::int64_t>(::getpid()), std::memory_order_relaxed);
    ids.user.store(static_cast<std::uint32_t>(::geteuid()), std::memory_order_relaxed);
    ids.group.store(static_cast<std::uint32_t>(::getegid()), std::memory_order_relaxed);
    ids.known.store(forgottenAtFork, std::memory_order_release);
  }
  return ids;
}

}  // namespace

std::int64_t ProcessId() {
  return Ids().pid.load(std::memory_order_relaxed);
}

bool ProcessRuns(std::int64_t pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

std::uint32_t EffectiveUser() {
  return Ids().user.load(std::memory_order_relaxed);
}

std::uint32_t EffectiveGroup() {
  return Ids().group.load(std::memory_order_relaxed);
}

std::uint32_t CreationMask() {
  return static_cast<std::uint32_t>(kUmask);
}

std::uint64_t OpenFileLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::uint64_t PhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

bool MayWriteInFolder(const std::string& path) {
  return ::access(path.empty() ? "." : path.c_str(), W_OK) == 0;
}

std::string ExecutablePath() {
  std::string path(static_cast<size_t>(PATH_MAX), '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
#if defined(__GLIBC__)
  // A static program (no dynamic loader: the static formwright-cli) must not load the C
  // library's modules of the user database, which crash it; the passwd file, which the
  // static library reads by itself, answers alone there.
  if (::getauxval(AT_BASE) == 0) ::__nss_configure_lookup("passwd", "files");
#endif
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

std::string UserConfigBase() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    std::string folder = xdg;
    if (folder.back() != '/') folder += '/';
    return folder;
  }
  std::string home = HomeFolder();
  if (home.empty()) home = "/tmp";
  if (home.back() != '/') home += '/';
  return home + ".config/";
}

std::vector<std::string> ProgramArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  return arguments;
}

void SetUpStandardStreams() {}

bool IsTerminal(int stream) {
  return ::isatty(stream) == 1;
}

int RunInstead(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  return errno;
}

}  // namespace fs

}  // namespace rtl
