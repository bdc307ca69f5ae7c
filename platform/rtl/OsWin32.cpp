/*
 * Carries out file, lock and process calls on the Windows API while keeping POSIX habits for the
 * caller. A name goes through SystemPath to its wide form, the call yields a handle, and the
 * handle is either examined and closed here or given to a C runtime descriptor that then owns it.
 * Failures go from GetLastError through ErrnoOf, with notFoundErrno refining the missing-path
 * cases. Open, the stat calls, RealPath and RunProgram set errno, while SetReadOnly, Lock,
 * FlushFile and CreateTempFile return the errno value itself, 0 meaning success.
 */
#include "platform/rtl/OsWin32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// Names of the program that the system's header makes macros of.
#undef DeleteFile
#undef ReplaceFile
#include <winioctl.h>

#include <cerrno>
#include <cwchar>

namespace rtl::win32 {

// Converts in two passes: the first call only counts UTF-16 units, the second fills a string of
// that size. The length is passed explicitly, so no terminator is counted. The four UTF-8 bytes of
// an emoji become two units, so neither form's size can stand in for the other's.
std::wstring Wide(std::string_view utf8) {
  // The API fails on a length of zero, so an empty name is answered here.
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The reverse of Wide with the same two passes; for CP_UTF8 the last two arguments have to be
// null.
std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring w = Wide(path);
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  // A name that already has the prefix must not get a second one, and a short name may stay
  // relative.
  if (w.rfind(L"\\\\?\\", 0) == 0 || w.size() < 240) return w;
  // Past the classic limit: the full name with the prefix that lifts it.
  const DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  // Without a buffer the call gives the size with the terminator, with one the length without it:
  // a 300-unit name gives n = 301 and got = 300. The name must be made full first because the
  // prefix turns off the system's own resolving of "." and "..".
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return w;
  full.resize(got);
  // A network name loses its two leading backslashes: "\\server\share\x" becomes
  // "\\?\UNC\server\share\x".
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Many system codes fold into one errno, and a code not listed becomes EIO. Some callers look at
// the raw code first because they need a finer answer: Lock turns "not supported" into ENOLCK, and
// FlushFile takes ERROR_INVALID_FUNCTION as success.
int ErrnoOf(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return EPERM;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    default:
      return EIO;
  }
}

namespace {

// Where the system says a path is not found, POSIX says "Not a directory" when a folder of
// it is a file: the same message on both systems.
int notFoundErrno(const std::string& path, DWORD error) {
  if (error != ERROR_PATH_NOT_FOUND && error != ERROR_DIRECTORY) return ErrnoOf(error);
  std::string folder = path;
  // Walks up from the name to the nearest part that exists. For "a/b.txt/c" with b.txt a file,
  // "a/b.txt" is found and is no folder, so the answer is ENOTDIR. The string gets shorter on each
  // turn, so the loop ends at the latest when no separator is left.
  for (;;) {
    const size_t slash = folder.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0) return ENOENT;
    folder.resize(slash);
    const DWORD a = ::GetFileAttributesW(SystemPath(folder).c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) ? ENOENT : ENOTDIR;
  }
}

// The tag means something only when the reparse attribute is set, so both are tested.
bool isLinkTag(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

// The handle must have been opened with FILE_FLAG_OPEN_REPARSE_POINT; otherwise it stands for the
// link's target and the answer is false. A failed query also counts as "no link".
bool handleIsLink(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         isLinkTag(tag.FileAttributes, tag.ReparseTag);
}

// Fills st from an open handle, which stays open and remains the caller's. Consoles and pipes get
// only a type and mode, since they have no size, time or index to ask for.
void fill(HANDLE h, struct stat& st, bool asLink) {
  st = {};
  switch (::GetFileType(h)) {
    case FILE_TYPE_CHAR:
      st.st_mode = S_IFCHR | 0666;
      return;
    case FILE_TYPE_PIPE:
      st.st_mode = S_IFIFO | 0666;
      return;
    default:
      break;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) {
    // With no details to be had, the handle is described as a plain file of size 0.
    st.st_mode = S_IFREG | 0666;
    return;
  }
  const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  unsigned mode = folder ? (S_IFDIR | 0777) : (S_IFREG | 0666);
  // Clears the three write bits: 0666 becomes 0444, and a folder's 0777 becomes 0555.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) mode &= ~0222u;
  if (asLink) mode = 0xA000 | 0777;  // the POSIX type bits of a link, for code that compares st_mode
  st.st_mode = static_cast<unsigned short>(mode);
  // st_nlink is a signed 16-bit field, so larger counts stop at 32767 instead of turning negative.
  st.st_nlink = static_cast<short>(info.nNumberOfLinks > 32767 ? 32767 : info.nNumberOfLinks);
  // For index 0x0005000000012345, st_ino gets 0x2345 and the serial number is mixed with
  // 0x00000001; the cast to DWORD drops the top 16 bits of the index. Code that needs the whole
  // index uses SameFile.
  const std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  st.st_ino = static_cast<_ino_t>(index & 0xFFFF);
  st.st_dev = static_cast<_dev_t>(info.dwVolumeSerialNumber ^ static_cast<DWORD>(index >> 16));
  st.st_size = folder ? 0 : static_cast<decltype(st.st_size)>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  // 100 ns steps since 1601 to seconds since 1970.
  const std::uint64_t t =
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  // The first division gives whole seconds, and 11644473600 is the number of seconds from 1601 to
  // 1970, so a tick count of 116444736000000000 gives 0.
  st.st_mtime = static_cast<time_t>(t / 10000000ULL - 11644473600ULL);
  st.st_atime = st.st_ctime = st.st_mtime;
}

// Opens a name to look at it (no access to the content), following links or not.
HANDLE openToLook(const std::string& path, bool follow) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all. An empty name means
  // the current folder.
  return ::CreateFileW(SystemPath(path.empty() ? "." : path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

int statByName(const std::string& path, struct stat& st, bool follow) {
  HANDLE h = openToLook(path, follow);
  if (h == INVALID_HANDLE_VALUE) {
    errno = notFoundErrno(path, ::GetLastError());
    return -1;
  }
  // The tag is asked for only when the link itself was opened; a followed name is described as its
  // target.
  fill(h, st, !follow && handleIsLink(h));
  ::CloseHandle(h);
  return 0;
}

}  // namespace

int Open(const std::string& path, int flags, bool noFollow) {
  // O_RDONLY is 0, so reading is recognized by the absence of the two other bits and cannot be
  // tested with a mask of its own.
  const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
  DWORD desired = access == O_WRONLY ? GENERIC_WRITE : access == O_RDWR ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  // Append access without general write access makes the system put each write at the current end
  // of the file, even when several processes append at once.
  if (flags & O_APPEND) desired = FILE_APPEND_DATA | (access == O_RDWR ? GENERIC_READ : 0) | SYNCHRONIZE;
  DWORD disposition = OPEN_EXISTING;
  if ((flags & O_CREAT) && (flags & O_EXCL))
    disposition = CREATE_NEW;
  else if ((flags & O_CREAT) && (flags & O_TRUNC))
    disposition = OPEN_ALWAYS;  // emptied below: CREATE_ALWAYS refuses hidden files
  else if (flags & O_CREAT)
    disposition = OPEN_ALWAYS;
  else if (flags & O_TRUNC)
    disposition = OPEN_EXISTING;
  // Backup semantics lets a folder be opened for reading here, so that the check below can report
  // EISDIR. Sharing deletion lets others rename or delete the file while it is open.
  HANDLE h = ::CreateFileW(SystemPath(path).c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Taken at once, because the attribute query below can overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    // A folder opened for writing.
    if (error == ERROR_ACCESS_DENIED && access != O_RDONLY) {
      const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return -1;
      }
    }
    errno = notFoundErrno(path, error);
    return -1;
  }
  // This check and the folder check come before the truncation, so a name that is refused keeps
  // its content.
  if (noFollow && handleIsLink(h)) {
    ::CloseHandle(h);
    errno = ELOOP;
    return -1;
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(h);
    errno = EISDIR;
    return -1;
  }
  // A newly opened handle stands at offset 0, so setting the end there empties the file. Consoles
  // and pipes have no end to set and are passed over.
  if ((flags & O_TRUNC) && ::GetFileType(h) == FILE_TYPE_DISK && !::SetEndOfFile(h)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    errno = ErrnoOf(error);
    return -1;
  }
  // On success the descriptor owns the handle and closing the descriptor closes both. On failure
  // the handle still belongs to this function, hence the CloseHandle below.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | (access == O_RDONLY ? _O_RDONLY : 0) |
                                                                       (flags & O_APPEND ? _O_APPEND : 0));
  if (fd < 0) {
    ::CloseHandle(h);
    errno = EMFILE;
    return -1;
  }
  return fd;
}

std::FILE* OpenStdioFile(const std::string& path, const char* mode) {
  const std::string m = mode;
  // The first letter of the mode picks the flags: "a" creates and appends, "w" creates and
  // empties, and anything else reads an existing file.
  const int flags = m[0] == 'a' ? O_WRONLY | O_CREAT | O_APPEND : m[0] == 'w' ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
  const int fd = Open(path, flags);
  if (fd < 0) return nullptr;
  std::FILE* file = ::_fdopen(fd, mode);
  if (!file) {
    // Closing the descriptor may change errno, so the reason for the failure is kept across it.
    // Once _fdopen succeeds, fclose closes the descriptor too.
    const int error = errno;
    ::_close(fd);
    errno = error;
  }
  return file;
}

int Stat(const std::string& path, struct stat& st) {
  return statByName(path, st, true);
}

int LStat(const std::string& path, struct stat& st) {
  return statByName(path, st, false);
}

int FStat(int fd, struct stat& st) {
  // The handle is borrowed from the descriptor and must not be closed here.
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  fill(h, st, false);
  return 0;
}

bool IsLink(const std::string& path) {
  // The attributes are those of the name itself, not of a link's target, so ordinary files are
  // answered without opening a handle. Only the tag tells a link from other reparse points.
  const DWORD attributes = ::GetFileAttributesW(SystemPath(path.empty() ? "." : path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  HANDLE h = openToLook(path, false);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool link = handleIsLink(h);
  ::CloseHandle(h);
  return link;
}

// Both names are opened with links followed, so a link and its target are the same file. If either
// cannot be opened or queried, the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  auto info = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& i) {
    HANDLE h = openToLook(path, true);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::GetFileInformationByHandle(h, &i);
    ::CloseHandle(h);
    return ok != 0;
  };
  return info(a, ia) && info(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string RealPath(const std::string& path) {
  HANDLE h = openToLook(path, true);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(::GetLastError());
    return {};
  }
  std::wstring name(512, L'\0');
  // The result is the length without the terminator when the name fits, else the size needed with
  // it. A value not below the buffer's size therefore means "too small" and leads to one more try.
  DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  if (n >= name.size()) {
    name.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(h);
  if (n == 0 || n >= name.size()) {
    errno = ENOENT;
    return {};
  }
  name.resize(n);
  // "\\?\C:\x" back to "C:\x", "\\?\UNC\server\x" to "\\server\x".
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0)
    name = L"\\\\" + name.substr(8);
  else if (name.rfind(L"\\\\?\\", 0) == 0 && name.size() > 6 && name[5] == L':')
    name = name.substr(4);
  return Utf8(name);
}

int SetReadOnly(const std::string& path, bool readOnly) {
  const std::wstring w = SystemPath(path);
  const DWORD attributes = ::GetFileAttributesW(w.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(::GetLastError());
  const DWORD wanted = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
  // An unchanged attribute set is not written again. A file whose one attribute was read-only
  // would end up with 0, and "no attributes" is spelled FILE_ATTRIBUTE_NORMAL.
  if (wanted != attributes && !::SetFileAttributesW(w.c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted))
    return ErrnoOf(::GetLastError());
  return 0;
}

int Lock(int fd, bool wait) {
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  // One byte at the far end of the range a file may have: Windows's locks are mandatory,
  // and one there keeps other runs out without keeping anyone from reading the content.
  OVERLAPPED at{};
  // The two halves make offset 0x7FFFFFFFFFFFFFFE. Every process has to lock this same byte, or
  // the locks would not exclude each other.
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (::LockFileEx(h, flags, 0, 1, 0, &at)) return 0;
  const DWORD error = ::GetLastError();
  // Without waiting, a lock held elsewhere can show up as either of these codes. ENOLCK below
  // means that the file system has no locks, so trying again will not help.
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return EWOULDBLOCK;
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return ENOLCK;
  return ErrnoOf(error);
}

// The system flushes only handles with write access, so a descriptor opened for reading gets an
// error here.
int FlushFile(int fd) {
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  if (::FlushFileBuffers(h)) return 0;
  const DWORD error = ::GetLastError();
  // A pipe or a console has nothing to flush.
  return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION ? 0 : ErrnoOf(error);
}

std::uint64_t PhysicalMemory() {
  MEMORYSTATUSEX status{};
  // The call fails unless the structure states its own size; a failure is reported as 0 bytes.
  status.dwLength = sizeof status;
  return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

std::int64_t ProcessId() {
  return static_cast<std::int64_t>(::GetCurrentProcessId());
}

bool ProcessRuns(std::int64_t pid) {
  // The cast below would cut a larger number down to some other process's id.
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return false;
  HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!h) return ::GetLastError() == ERROR_ACCESS_DENIED;  // runs, and is not ours to look at
  DWORD code = 0;
  // A process that has ended can still be opened while someone holds a handle to it, so its exit
  // code is looked at too.
  const bool running = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  ::CloseHandle(h);
  return running;
}

// Creates the file, closes it and leaves it empty for the caller to open and delete. The path is
// set on success only.
int CreateTempFile(const std::string& prefix, const std::string& suffix, std::string& path) {
  wchar_t folder[MAX_PATH + 2] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return ErrnoOf(::GetLastError());
  const std::string base = Utf8(std::wstring_view(folder, n));
  static unsigned counter = 0;
  // CREATE_NEW tests and creates in one step, so two processes cannot get the same name. A name
  // already taken leads to another try with a new number; any other error ends the search at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const std::string name = base + prefix + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string((static_cast<unsigned>(now.QuadPart) ^ ++counter) & 0xFFFFFF) + suffix;
    HANDLE h = ::CreateFileW(SystemPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY,
                             nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      path = name;
      return 0;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return ErrnoOf(::GetLastError());
  }
  return EEXIST;
}

namespace {

// One argument as the C runtime's command-line parser reads it back.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  // An empty argument has to be written as "" or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  for (size_t i = 0;; ++i) {
    // Backslashes are special only in front of a quote, so each run is counted before it is
    // written. The text a\"b becomes "a\\\"b": one backslash gives 2 * 1 + 1 = 3, then the quote.
    // In C:\a b the single backslash stays as it is.
    size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      // The closing quote follows this run, so the run is doubled to keep that quote from being
      // read as text.
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"')
      line.append(backslashes * 2 + 1, L'\\');
    else
      line.append(backslashes, L'\\');
    line += argument[i];
  }
  line += L'"';
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  const std::wstring exe = SystemPath(program);
  std::wstring line;
  // By convention the first word of the line is the program's own name; the called program's
  // arguments begin after it.
  appendQuoted(line, exe);
  for (const std::string& a : arguments) {
    line += L' ';
    appendQuoted(line, Wide(a));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant. TRUE passes inheritable handles on to the new process.
  if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    errno = ErrnoOf(::GetLastError());
    return -1;
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  // Stays 1, a failure, if the exit code cannot be read.
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace rtl::win32
