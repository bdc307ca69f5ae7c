/*
 * Wraps the POSIX file calls, turning most results into true or false and leaving errno for the
 * caller. The read and write loops carry on after short transfers and signals. The path helpers
 * work on the text alone, except ResolveLinks, which asks the file system at each step.
 */
#include "platform/rtl/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace rtl {

namespace {

bool statIs(const std::string& path, mode_t kind) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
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
  // The kernel checks and renames in one step, so a newPath created meanwhile by another process
  // is not overwritten.
  if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check first.
  struct stat st {};
  // lstat, unlike stat, also finds a dangling link, so that name counts as taken too.
  if (::lstat(newPath.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

int WriteAll(int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Without this, a write that takes nothing would be repeated forever.
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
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
    // Only end of file counts as success; after an error, bytes keeps what had arrived.
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  // close may change errno, which has to keep the reason for a failed read.
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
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
  // The limit ends a loop of links that name each other.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return path;
    target.resize(static_cast<size_t>(n));
    // A relative target counts from the link's own folder: /etc/a pointing to b/c becomes
    // /etc/b/c.
    path = target.front() == '/' ? target : ExtractFilePath(path) + target;
  }
  return path;
}

}  // namespace rtl
