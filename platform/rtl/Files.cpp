#include "platform/rtl/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>

namespace rtl {

namespace {

bool statIs(const std::string& path, mode_t kind) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

bool writeAll(int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes bytes to a new temporary file beside target and renames it over target. mode, when
// given, becomes the file's permission bits; otherwise an existing target's bits are kept.
bool replaceFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode,
                 bool failIfExists) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = ExtractFilePath(target);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && failIfExists) {
    errno = EEXIST;
    return false;
  }
  if (!mode && exists) mode = old.st_mode & 07777;

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "." + ExtractFileName(target).substr(0, 200) + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  // A replaced file stays its owner's and its group's, as an overwrite in place would keep
  // them; who may not hand a file over (anyone but root, for another owner) keeps it as the
  // system gives it.
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    [[maybe_unused]] const int refused = ::fchown(fd, old.st_uid, old.st_gid);
  }
  bool ok = writeAll(fd, bytes) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && failIfExists) {
    // link() refuses an existing name, so a file that appeared meanwhile is not replaced.
    ok = ::link(temp.c_str(), target.c_str()) == 0;
    error = errno;
    ::unlink(temp.c_str());
  } else if (ok) {
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = error;
    return false;
  }
  // Make the rename itself durable.
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace

bool FileExists(const std::string& path) {
  return statIs(path, S_IFREG);
}

bool DirectoryExists(const std::string& path) {
  return statIs(path, S_IFDIR);
}

bool DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& oldPath, const std::string& newPath) {
  if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check first.
  struct stat st {};
  if (::lstat(newPath.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

bool CopyFile(const std::string& source, const std::string& target, bool failIfExists) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  std::string bytes;
  if (!ReadFileBytes(source, bytes)) return false;
  return replaceFile(ResolveLinks(target), bytes, st.st_mode & 07777, failIfExists);
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (;;) {
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  return replaceFile(ResolveLinks(path), bytes, std::nullopt, false);
}

std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolveLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return path;
    target.resize(static_cast<size_t>(n));
    path = target.front() == '/' ? target : ExtractFilePath(path) + target;
  }
  return path;
}

}  // namespace rtl
