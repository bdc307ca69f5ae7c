#include <fcntl.h>
#include <io.h>
#include <windows.h>
// Names of the program that the system's header makes macros of.
#undef DeleteFile
#undef ReplaceFile

#include <cerrno>

#include "platform/rtl/Files.h"
#include "platform/rtl/OsWin32.h"

namespace rtl {

namespace {

// Where the name part of a path begins: after its last separator, or after a drive's colon.
size_t nameStart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;
  return start;
}

DWORD attributesOf(const std::string& path) {
  return ::GetFileAttributesW(win32::SystemPath(path).c_str());
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return win32::Stat(path, st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = attributesOf(path);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
  struct stat st {};
  return win32::Stat(path, st) == 0 && S_ISDIR(st.st_mode);  // a link to a missing folder is none
}

bool DeleteFile(const std::string& path) {
  if (::DeleteFileW(win32::SystemPath(path).c_str())) return true;
  errno = win32::ErrnoOf(::GetLastError());
  return false;
}

bool RenameFile(const std::string& oldPath, const std::string& newPath) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails where the new name exists.
  if (::MoveFileExW(win32::SystemPath(oldPath).c_str(), win32::SystemPath(newPath).c_str(), 0)) return true;
  errno = win32::ErrnoOf(::GetLastError());
  return false;
}

int WriteAll(int fd, std::string_view bytes) {
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  for (size_t done = 0; done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    DWORD n = 0;
    if (!::WriteFile(h, bytes.data() + done, chunk, &n, nullptr)) return win32::ErrnoOf(::GetLastError());
    if (n == 0) return ENOSPC;
    done += n;
  }
  return 0;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = win32::Open(path, O_RDONLY);
  if (fd < 0) return false;
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  bool ok = true;
  int error = 0;
  for (;;) {
    char buffer[65536];
    DWORD n = 0;
    if (!::ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
      const DWORD e = ::GetLastError();
      ok = e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF;
      if (!ok) error = win32::ErrnoOf(e);
      break;
    }
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  ::_close(fd);
  errno = error;
  return ok;
}

std::string ExtractFilePath(const std::string& path) {
  return path.substr(0, nameStart(path));
}

std::string ExtractFileName(const std::string& path) {
  return path.substr(nameStart(path));
}

std::string ResolveLinks(std::string path) {
  // The system follows every link of a chain at once; a dangling one keeps its own name,
  // which the system refuses to write through.
  if (!win32::IsLink(path)) return path;
  const std::string real = win32::RealPath(path);
  return real.empty() ? path : real;
}

}  // namespace rtl
