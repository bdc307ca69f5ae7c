// The file system layer on Windows: the wide-character API throughout. Names are UTF-8 in
// the program and UTF-16 at the system; "/" and "\" both separate folders; a name of 240
// characters or more is made absolute and given the "\\?\" prefix, which lifts the classic
// 260-character limit. Every file and folder is opened with all three sharing modes (read,
// write, delete), as a POSIX program expects of other processes.
//
// A folder is an open directory handle; a name relative to it is resolved against the
// folder's final path (GetFinalPathNameByHandleW), so a folder renamed or swapped after it
// was opened is still the one the name goes into.
//
// A symbolic link or a junction is a Link (other reparse points are the files they stand
// for); the read-only attribute is the owner's write bit of `mode`; the hidden and system
// attributes are carried as such. A file's identity is the volume's serial number and the
// file's 64-bit index. Errors are mapped to the errno values FileSystem.h documents.
#include "platform/rtl/FileSystem.h"

// <windows.h> first: the other system headers build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace rtl {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Names past this length get the long-name prefix (CreateDirectoryW's limit is 248).
constexpr size_t kLongName = 240;

HANDLE H(const THandle& handle) {
  return reinterpret_cast<HANDLE>(handle.Native());
}

TNativeHandle N(HANDLE handle) {
  return reinterpret_cast<TNativeHandle>(handle);
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

bool HasPrefix(const std::wstring& w) {
  return w.rfind(L"\\\\?\\", 0) == 0;
}

// "\\?\C:\x" back to "C:\x", "\\?\UNC\server\x" to "\\server\x".
std::wstring WithoutPrefix(const std::wstring& w) {
  if (w.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + w.substr(8);
  if (HasPrefix(w)) return w.substr(4);
  return w;
}

// Whether a name has a "." or ".." part, which the long-name prefix would not resolve.
bool HasDotParts(const std::wstring& w) {
  size_t start = HasPrefix(w) ? 4 : 0;
  while (start <= w.size()) {
    size_t end = start;
    while (end < w.size() && !IsSeparator(w[end])) ++end;
    const std::wstring_view part(w.data() + start, end - start);
    if (part == L"." || part == L"..") return true;
    start = end + 1;
  }
  return false;
}

std::wstring FullPath(const std::wstring& w) {
  const DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return w;
  full.resize(got);
  return full;
}

std::wstring Prefixed(const std::wstring& full) {
  if (HasPrefix(full)) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// A wide name as the system takes it: separators "\", "." and ".." resolved where the
// prefix is wanted, long names prefixed.
std::wstring SystemName(std::wstring w) {
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  if (HasPrefix(w)) {
    if (!HasDotParts(w)) return w;
    w = WithoutPrefix(w);
  }
  if (w.size() < kLongName) return w;
  return Prefixed(FullPath(w));
}

std::wstring SystemPath(const std::string& path) {
  return SystemName(Wide(path.empty() ? "." : path));
}

bool IsAbsoluteName(const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
  return name.size() >= 2 && name[1] == ':';
}

// The final path of an open handle ("\\?\C:\..."); empty when the system cannot tell.
std::wstring FinalPath(HANDLE h) {
  std::wstring name(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return name;
    }
    name.resize(n + 1);
  }
  return {};
}

// `name` in `folder`: the folder's final path and the name; a name from the root stands
// on its own, and "" is the current folder.
std::wstring PathAt(const TFolder& folder, const std::string& name) {
  if (!folder.IsOpen() || IsAbsoluteName(name)) return SystemPath(name);
  std::wstring base = FinalPath(H(folder));
  if (base.empty()) base = Prefixed(FullPath(SystemPath(folder.Path())));
  if (!base.empty() && !IsSeparator(base.back())) base += L'\\';
  return SystemName(base + Wide(name));
}

// The folder part of a wide name, or "" when it has none.
std::wstring ParentOf(const std::wstring& w) {
  const size_t slash = w.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : w.substr(0, slash);
}

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_NO_MORE_FILES:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_DELETE_PENDING:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_SHARING_VIOLATION:
      return EBUSY;
    case ERROR_LOCK_VIOLATION:
      return EWOULDBLOCK;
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
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return EPERM;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    default:
      return EIO;
  }
}

int LastError() {
  return ErrnoOf(::GetLastError());
}

// Where the system says a path is not found, POSIX says "Not a directory" when one of its
// folders is a file (or the name, ending in a separator, is one): the same answer on both
// systems.
int NotFound(const std::wstring& path, DWORD error) {
  if (error != ERROR_PATH_NOT_FOUND && error != ERROR_DIRECTORY && error != ERROR_FILE_NOT_FOUND &&
      error != ERROR_INVALID_NAME)
    return ErrnoOf(error);
  std::wstring folder = path;
  bool asFolder = false;
  while (!folder.empty() && IsSeparator(folder.back())) {
    folder.pop_back();
    asFolder = true;
  }
  if (asFolder) {
    const DWORD a = ::GetFileAttributesW(folder.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
  }
  for (;;) {
    folder = ParentOf(folder);
    if (folder.empty() || folder.size() <= 3 || folder == L"\\\\?" || folder.back() == L':')
      return ErrnoOf(error);
    const DWORD a = ::GetFileAttributesW(folder.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) ? ErrnoOf(error) : ENOTDIR;
  }
}

bool IsLinkTag(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

bool HandleIsLink(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         IsLinkTag(tag.FileAttributes, tag.ReparseTag);
}

std::int64_t UnixSeconds(const FILETIME& t) {
  // 100 ns steps since 1601.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

int Fill(HANDLE h, TFileInfo& info, bool asLink) {
  info = TFileInfo{};
  switch (::GetFileType(h)) {
    case FILE_TYPE_CHAR:
      info.type = TFileType::Device;
      info.mode = 0666;
      return 0;
    case FILE_TYPE_PIPE:
      info.type = TFileType::Pipe;
      info.mode = 0666;
      return 0;
    default:
      break;
  }
  BY_HANDLE_FILE_INFORMATION bi{};
  if (!::GetFileInformationByHandle(h, &bi)) return LastError();
  const bool folder = bi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  info.type = asLink ? TFileType::Link : folder ? TFileType::Directory : TFileType::Regular;
  info.device = bi.dwVolumeSerialNumber;
  info.inode = (static_cast<std::uint64_t>(bi.nFileIndexHigh) << 32) | bi.nFileIndexLow;
  // Windows keeps no bits for the group and others: theirs read as POSIX gives a new file.
  info.mode = asLink ? 0777 : folder ? 0755 : 0644;
  if (!asLink && (bi.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) info.mode &= ~0222u;
  info.links = bi.nNumberOfLinks;
  info.size = folder || asLink ? 0 : (static_cast<std::uint64_t>(bi.nFileSizeHigh) << 32) | bi.nFileSizeLow;
  info.modified = UnixSeconds(bi.ftLastWriteTime);
  info.hidden = bi.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
  info.system = bi.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM;
  return 0;
}

// Opens a name only to look at it, following a link or not.
HANDLE OpenToLook(const std::wstring& path, bool follow) {
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

int StatName(const std::wstring& path, TFileInfo& info, bool follow) {
  info = TFileInfo{};
  HANDLE h = OpenToLook(path, follow);
  if (h == INVALID_HANDLE_VALUE) return NotFound(path, ::GetLastError());
  const int error = Fill(h, info, !follow && HandleIsLink(h));
  ::CloseHandle(h);
  return error;
}

// Opens a name. `noFollow`: a link at the name is refused (ELOOP); another kind of reparse
// point is opened as the file it stands for.
int OpenName(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags, bool noFollow,
             HANDLE& out) {
  out = INVALID_HANDLE_VALUE;
  HANDLE h = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                           flags | FILE_FLAG_BACKUP_SEMANTICS | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED && (access & (GENERIC_WRITE | FILE_APPEND_DATA))) {
      const DWORD a = ::GetFileAttributesW(path.c_str());
      if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return EISDIR;
    }
    return NotFound(path, error);
  }
  if (noFollow) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (::GetFileType(h) == FILE_TYPE_DISK &&
        ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      ::CloseHandle(h);
      if (IsLinkTag(tag.FileAttributes, tag.ReparseTag)) return ELOOP;
      return OpenName(path, access, disposition == CREATE_NEW ? OPEN_EXISTING : disposition, flags, false,
                      out);
    }
  }
  out = h;
  return 0;
}

bool IsFolderHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION bi{};
  return ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &bi) &&
         (bi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Empties an open disk file (a device or a pipe has nothing to empty).
int Truncate(HANDLE h) {
  if (::GetFileType(h) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER zero{};
  if (!::SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) return LastError();
  return 0;
}

// A folder's handle: read access where the system gives it (a lock needs it), else the
// access to list it.
int OpenFolderName(const std::wstring& path, bool follow, HANDLE& out) {
  int error = OpenName(path, GENERIC_READ, OPEN_EXISTING, 0, !follow, out);
  if (error == EACCES)
    error = OpenName(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, OPEN_EXISTING, 0,
                     !follow, out);
  if (error) return error;
  if (!IsFolderHandle(out)) {
    ::CloseHandle(out);
    out = INVALID_HANDLE_VALUE;
    return ENOTDIR;
  }
  return 0;
}

// A folder's name with its final separator: the one the name already uses, else "/".
std::string WithSeparator(std::string folder) {
  if (folder.empty()) return folder;
  if (folder.back() == '/' || folder.back() == '\\') return folder;
  const size_t last = folder.find_last_of("/\\");
  folder += last == std::string::npos ? '/' : folder[last];
  return folder;
}

std::string Environment(const wchar_t* name) {
  const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(name, value.data(), n);
  value.resize(got < n ? got : 0);
  return Utf8(value);
}

// The reparse data of a symbolic link or a junction, as the system lays it out.
struct ReparseData {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  WORD substituteOffset;
  WORD substituteLength;
  WORD printOffset;
  WORD printLength;
};
constexpr DWORD kSymlinkRelative = 1;

// One argument as the C runtime's parser of a command line reads it back.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    line.append(argument[i] == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    line += argument[i];
  }
  line += L'"';
}

// The wording of the errors this layer gives, as the POSIX build words them (the C
// runtime of Windows has no text for several of them).
const char* Wording(int error) {
  switch (error) {
    case EPERM:
      return "Operation not permitted";
    case ENOENT:
      return "No such file or directory";
    case ESRCH:
      return "No such process";
    case EINTR:
      return "Interrupted system call";
    case EIO:
      return "Input/output error";
    case ENXIO:
      return "No such device or address";
    case E2BIG:
      return "Argument list too long";
    case ENOEXEC:
      return "Exec format error";
    case EBADF:
      return "Bad file descriptor";
    case EAGAIN:
      return "Resource temporarily unavailable";
    case ENOMEM:
      return "Cannot allocate memory";
    case EACCES:
      return "Permission denied";
    case EBUSY:
      return "Device or resource busy";
    case EEXIST:
      return "File exists";
    case EXDEV:
      return "Invalid cross-device link";
    case ENODEV:
      return "No such device";
    case ENOTDIR:
      return "Not a directory";
    case EISDIR:
      return "Is a directory";
    case EINVAL:
      return "Invalid argument";
    case ENFILE:
      return "Too many open files in system";
    case EMFILE:
      return "Too many open files";
    case EFBIG:
      return "File too large";
    case ENOSPC:
      return "No space left on device";
    case ESPIPE:
      return "Illegal seek";
    case EROFS:
      return "Read-only file system";
    case EMLINK:
      return "Too many links";
    case EPIPE:
      return "Broken pipe";
    case ENAMETOOLONG:
      return "File name too long";
    case ENOLCK:
      return "No locks available";
    case ENOSYS:
      return "Function not implemented";
    case ENOTEMPTY:
      return "Directory not empty";
    case ELOOP:
      return "Too many levels of symbolic links";
    case EWOULDBLOCK:
      return "Resource temporarily unavailable";
    case EOPNOTSUPP:
      return "Operation not supported";
    case ETIMEDOUT:
      return "Connection timed out";
    default:
      return nullptr;
  }
}

}  // namespace

std::string ErrorText(int error) {
  if (const char* text = Wording(error)) return text;
  return std::generic_category().message(error);
}

int THandle::Close() {
  if (native_ == kNoHandle) return 0;
  HANDLE h = reinterpret_cast<HANDLE>(native_);
  native_ = kNoHandle;
  return ::CloseHandle(h) ? 0 : LastError();
}

namespace fs {

int OpenFolder(const std::string& path, TFolder& folder) {
  HANDLE h = INVALID_HANDLE_VALUE;
  if (const int error = OpenFolderName(SystemPath(path), true, h)) return error;
  folder = TFolder(N(h), WithSeparator(path));
  return 0;
}

int OpenFolderAt(const TFolder& parent, const std::string& name, TFolder& folder, bool followLink) {
  HANDLE h = INVALID_HANDLE_VALUE;
  if (const int error = OpenFolderName(PathAt(parent, name), followLink, h)) return error;
  folder = TFolder(N(h), WithSeparator(IsAbsoluteName(name) ? name : parent.Path() + name));
  return 0;
}

int List(const TFolder& folder, std::vector<TFolderEntry>& entries) {
  return List(folder, entries, nullptr);
}

int List(const TFolder& folder, std::vector<TFolderEntry>& entries,
         const std::function<bool(const std::string& name)>& stat) {
  entries.clear();
  std::wstring base = folder.IsOpen() ? FinalPath(H(folder)) : Prefixed(FullPath(L"."));
  if (base.empty()) base = Prefixed(FullPath(SystemPath(folder.Path())));
  if (!IsSeparator(base.back())) base += L'\\';
  WIN32_FIND_DATAW data{};
  HANDLE find = ::FindFirstFileExW((base + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : NotFound(base, error);
  }
  int error = 0;
  do {
    const std::wstring_view wide = data.cFileName;
    if (wide == L"." || wide == L"..") continue;
    TFolderEntry entry;
    entry.name = Utf8(wide);
    const bool link = IsLinkTag(data.dwFileAttributes, data.dwReserved0);
    if (stat && !stat(entry.name)) {
      // The listing tells the type.
      entry.info.type = link                                                 ? TFileType::Link
                        : (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileType::Directory
                                                                             : TFileType::Regular;
      entries.push_back(std::move(entry));
      continue;
    }
    const std::wstring path = base + std::wstring(wide);
    if (StatName(path, entry.info, false) != 0) continue;  // gone meanwhile
    if (entry.info.type == TFileType::Link) StatName(path, entry.target, true);
    entries.push_back(std::move(entry));
  } while (::FindNextFileW(find, &data));
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = LastError();
  ::FindClose(find);
  return error;
}

int Stat(const std::string& path, TFileInfo& info, bool followLinks) {
  return StatName(SystemPath(path), info, followLinks);
}

int StatAt(const TFolder& folder, const std::string& name, TFileInfo& info, bool followLinks) {
  return StatName(PathAt(folder, name), info, followLinks);
}

int Info(const THandle& handle, TFileInfo& info) {
  if (!handle.IsOpen()) {
    info = TFileInfo{};
    return EBADF;
  }
  return Fill(H(handle), info, false);
}

namespace {

int ReadLinkName(const std::wstring& path, std::string& target) {
  target.clear();
  HANDLE h = OpenToLook(path, false);
  if (h == INVALID_HANDLE_VALUE) return NotFound(path, ::GetLastError());
  std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  const BOOL ok = ::DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                    static_cast<DWORD>(buffer.size()), &got, nullptr);
  const DWORD error = ::GetLastError();
  ::CloseHandle(h);
  if (!ok) return error == ERROR_NOT_A_REPARSE_POINT ? EINVAL : ErrnoOf(error);
  if (got < sizeof(ReparseData)) return EINVAL;
  ReparseData head{};
  std::memcpy(&head, buffer.data(), sizeof head);
  size_t names = sizeof head;
  bool relative = false;
  if (head.tag == IO_REPARSE_TAG_SYMLINK) {
    DWORD flags = 0;
    std::memcpy(&flags, buffer.data() + names, sizeof flags);
    relative = flags & kSymlinkRelative;
    names += sizeof flags;
  } else if (head.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return EINVAL;
  }
  auto text = [&](WORD offset, WORD length) {
    if (names + offset + length > got) return std::wstring();
    std::wstring w(length / sizeof(wchar_t), L'\0');
    std::memcpy(w.data(), buffer.data() + names + offset, w.size() * sizeof(wchar_t));
    return w;
  };
  std::wstring name = text(head.printOffset, head.printLength);
  if (name.empty()) {
    name = text(head.substituteOffset, head.substituteLength);
    if (!relative && name.rfind(L"\\??\\", 0) == 0) name = name.substr(4);
  }
  target = Utf8(name);
  return 0;
}

}  // namespace

int ReadLinkAt(const TFolder& folder, const std::string& name, std::string& target) {
  return ReadLinkName(PathAt(folder, name), target);
}

int ReadLink(const std::string& path, std::string& target) {
  return ReadLinkName(SystemPath(path), target);
}

int OpenForReadingAt(const TFolder& folder, const std::string& name, TFile& file) {
  HANDLE h = INVALID_HANDLE_VALUE;
  if (const int error = OpenName(PathAt(folder, name), GENERIC_READ, OPEN_EXISTING, 0, true, h)) return error;
  file = TFile(N(h));
  return 0;
}

int OpenForReading(const std::string& path, TFile& file) {
  HANDLE h = INVALID_HANDLE_VALUE;
  if (const int error = OpenName(SystemPath(path), GENERIC_READ, OPEN_EXISTING, 0, false, h)) return error;
  file = TFile(N(h));
  return 0;
}

int ReadSome(const TFile& file, void* buffer, std::uint64_t count, std::int64_t& done) {
  done = 0;
  DWORD n = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>(count, 1u << 30));
  if (!::ReadFile(H(file), buffer, chunk, &n, nullptr)) {
    const DWORD error = ::GetLastError();
    // The writing end of a pipe closed: its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_ACCESS_DENIED) {
      if (IsFolderHandle(H(file))) return EISDIR;
    }
    return ErrnoOf(error);
  }
  done = n;
  return 0;
}

int Seek(const TFile& file, std::int64_t offset, int from, std::int64_t& position) {
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER now{};
  const DWORD method = from == 0 ? FILE_BEGIN : from == 1 ? FILE_CURRENT : FILE_END;
  if (::GetFileType(H(file)) != FILE_TYPE_DISK) return ESPIPE;
  if (!::SetFilePointerEx(H(file), distance, &now, method)) return LastError();
  position = now.QuadPart;
  return 0;
}

int ReadStandardInput(std::string& bytes) {
  bytes.clear();
  HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return 0;  // none: nothing to read
  TFile input(N(h));
  const int error = ReadAll(input, bytes, 0);
  input.Release();  // standard input stays open
  return error;
}

namespace {

// One byte at the far end of the range a file may have: Windows's locks are mandatory, and
// one there keeps other runs out without keeping anyone from reading or writing the content.
int TryLock(HANDLE h, bool wait) {
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (::LockFileEx(h, flags, 0, 1, 0, &at)) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return EWOULDBLOCK;
  // A folder's handle or a file system without byte-range locks.
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_PARAMETER ||
      error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE)
    return ENOLCK;
  return ErrnoOf(error);
}

}  // namespace

int Lock(const THandle& file, std::int64_t waitMs) {
  if (!file.IsOpen()) return EBADF;
  HANDLE h = H(file);
  const int first = TryLock(h, false);
  if (first != EWOULDBLOCK || waitMs == 0) return first;
  if (waitMs < 0) return TryLock(h, true);
  // A bounded wait: asked again and again, each pause longer, up to 50 ms.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const int error = TryLock(h, false);
    if (error != EWOULDBLOCK) return error;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, end - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

int CreateExclusiveAt(const TFolder& folder, const std::string& name, std::uint32_t mode, TFile& file) {
  HANDLE h =
      ::CreateFileW(PathAt(folder, name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                    CREATE_NEW, (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return NotFound(PathAt(folder, name), error);
  }
  file = TFile(N(h));
  return 0;
}

int OpenForWritingAt(const TFolder& folder, const std::string& name, TFile& file) {
  HANDLE h = INVALID_HANDLE_VALUE;
  if (const int error = OpenName(PathAt(folder, name), GENERIC_WRITE, OPEN_EXISTING, 0, true, h))
    return error;
  if (IsFolderHandle(h)) {
    ::CloseHandle(h);
    return EISDIR;
  }
  file = TFile(N(h));
  return 0;
}

int OpenForWritingInPlace(const std::string& path, TFile& file) {
  HANDLE h = INVALID_HANDLE_VALUE;
  // Opened, then emptied: CREATE_ALWAYS refuses a hidden file.
  if (const int error =
          OpenName(SystemPath(path), GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, false, h))
    return error;
  file = TFile(N(h));
  if (IsFolderHandle(h)) {
    file.Close();
    return EISDIR;
  }
  return Truncate(h);
}

int OpenForAppending(const std::string& path, TFile& file) {
  HANDLE h = INVALID_HANDLE_VALUE;
  if (const int error = OpenName(SystemPath(path), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, false, h))
    return error;
  file = TFile(N(h));
  if (IsFolderHandle(h)) {
    file.Close();
    return EISDIR;
  }
  return 0;
}

int WriteAll(const TFile& file, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    DWORD n = 0;
    if (!::WriteFile(H(file), bytes.data() + done, chunk, &n, nullptr)) return LastError();
    if (n == 0) return ENOSPC;
    done += n;
  }
  return 0;
}

int SetOwner(const TFile&, std::uint32_t, std::uint32_t) {
  // Files have no POSIX owner and group here (EffectiveUser and every file's owner are 0).
  return ENOSYS;
}

int SetMode(const TFile& file, std::uint32_t mode) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(H(file), FileBasicInfo, &basic, sizeof basic)) return LastError();
  DWORD attributes = basic.FileAttributes;
  if (mode & 0200)
    attributes &= ~DWORD{FILE_ATTRIBUTE_READONLY};
  else
    attributes |= FILE_ATTRIBUTE_READONLY;
  if (attributes == basic.FileAttributes) return 0;
  FILE_BASIC_INFO change{};  // times left as they are (0)
  change.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return ::SetFileInformationByHandle(H(file), FileBasicInfo, &change, sizeof change) ? 0 : LastError();
}

int LinkOpenFile(const TFile& file, const TFolder& toFolder, const std::string& toName) {
  // The open file itself, by the name the system now knows it by: a name that leads
  // elsewhere by now cannot be linked in its place.
  const std::wstring self = FinalPath(H(file));
  if (self.empty()) return LastError();
  const std::wstring to = PathAt(toFolder, toName);
  if (::CreateHardLinkW(Prefixed(to.size() < kLongName ? FullPath(to) : to).c_str(), self.c_str(), nullptr))
    return 0;
  const DWORD error = ::GetLastError();
  // A volume without links (FAT, some network shares).
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_ACCESS_DENIED) {
    TFileInfo there;
    if (StatName(to, there, false) == 0) return EEXIST;
    return EPERM;
  }
  return ErrnoOf(error);
}

int RenameAt(const TFolder& fromFolder, const std::string& fromName, const TFolder& toFolder,
             const std::string& toName) {
  const std::wstring from = PathAt(fromFolder, fromName), to = PathAt(toFolder, toName);
  // A replaced file keeps its hidden and system attributes, as the system's own
  // replacement of a file does.
  const DWORD old = ::GetFileAttributesW(to.c_str());
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY) && (old & kept)) {
    const DWORD mine = ::GetFileAttributesW(from.c_str());
    if (mine != INVALID_FILE_ATTRIBUTES)
      ::SetFileAttributesW(from.c_str(), (mine & ~DWORD{FILE_ATTRIBUTE_NORMAL}) | (old & kept));
  }
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    TFileInfo there;
    if (StatName(to, there, false) == 0 && there.IsFolder()) return EISDIR;
  }
  return NotFound(from, error);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  const std::wstring f = SystemPath(from), t = SystemPath(to);
  if (::MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  return NotFound(f, ::GetLastError());
}

namespace {

int RemoveName(const std::wstring& path) {
  if (::DeleteFileW(path.c_str())) return 0;
  DWORD error = ::GetLastError();
  const DWORD a = ::GetFileAttributesW(path.c_str());
  if (error == ERROR_ACCESS_DENIED && a != INVALID_FILE_ATTRIBUTES) {
    // A link to a folder is a folder to the system: removed as one, the folder it leads to
    // untouched.
    if ((a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_REPARSE_POINT))
      return ::RemoveDirectoryW(path.c_str()) ? 0 : LastError();
    if (a & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    // The read-only attribute keeps a name from being removed here; on POSIX the folder's
    // permissions decide, so it is taken off first.
    if (a & FILE_ATTRIBUTE_READONLY) {
      if (!::SetFileAttributesW(path.c_str(), a & ~DWORD{FILE_ATTRIBUTE_READONLY})) return LastError();
      if (::DeleteFileW(path.c_str())) return 0;
      error = ::GetLastError();
      ::SetFileAttributesW(path.c_str(), a);
    }
  }
  return NotFound(path, error);
}

}  // namespace

int RemoveAt(const TFolder& folder, const std::string& name) {
  return RemoveName(PathAt(folder, name));
}

int Remove(const std::string& path) {
  return RemoveName(SystemPath(path));
}

int MakeFolders(const std::string& path) {
  const std::wstring w = Prefixed(FullPath(WithoutPrefix(SystemPath(path))));
  // The root ("\\?\C:\", "\\?\UNC\server\share\") is there already.
  size_t root = 4;
  if (w.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    root = w.find(L'\\', 8);
    root = root == std::wstring::npos ? w.size() : w.find(L'\\', root + 1);
  } else {
    root = w.find(L'\\', 4);
  }
  if (root == std::wstring::npos) return 0;
  int last = 0;
  for (size_t slash = w.find(L'\\', root + 1);; slash = w.find(L'\\', slash + 1)) {
    const std::wstring part = w.substr(0, slash);
    if (part.size() > root + 1) {
      last = ::CreateDirectoryW(part.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS
                 ? 0
                 : LastError();
    }
    if (slash == std::wstring::npos) break;
  }
  return last;
}

int StartWriteOut(const TFile&) {
  // Windows has no call that starts a write-out without waiting for it; the flush does both.
  return ENOSYS;
}

int FlushData(const TFile& file) {
  if (::FlushFileBuffers(H(file))) return 0;
  const DWORD error = ::GetLastError();
  // A console or a pipe has nothing to flush.
  return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION ? 0 : ErrnoOf(error);
}

int FlushFolder(const TFolder& folder) {
  // The renames are written through (MOVEFILE_WRITE_THROUGH); a folder's own flush is for
  // a handle with write access, which the layer's folders do not have.
  if (folder.IsOpen() && ::FlushFileBuffers(H(folder))) return 0;
  return EINVAL;
}

int FlushFileSystem(const THandle& handle) {
  // The volume's handle, which only an administrator may open for writing.
  const std::wstring path = handle.IsOpen() ? WithoutPrefix(FinalPath(H(handle))) : std::wstring();
  if (path.size() < 2 || path[1] != L':') return EINVAL;
  const std::wstring volume = L"\\\\.\\" + path.substr(0, 2);
  HANDLE h = ::CreateFileW(volume.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  const int error = ::FlushFileBuffers(h) ? 0 : LastError();
  ::CloseHandle(h);
  return error;
}

std::string TempFolder() {
  std::string folder = Environment(L"TMPDIR");
  if (folder.empty()) {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    folder = n > 0 && n <= MAX_PATH ? Utf8(std::wstring_view(buffer, n)) : "C:\\Windows\\Temp\\";
  }
  if (folder.back() != '/' && folder.back() != '\\') folder += '\\';
  return folder;
}

int CreateTempFile(const std::string& prefix, const std::string& suffix, TFile& file, std::string& path) {
  const std::string base = TempFolder();
  static std::atomic<std::uint32_t> counter{0};  // threads make temporary files too
  for (int attempt = 0; attempt < 100; ++attempt) {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const std::uint32_t salt = (static_cast<std::uint32_t>(now.QuadPart) * 2654435761u) ^ ++counter;
    char unique[16];
    std::snprintf(unique, sizeof unique, "%06x", static_cast<unsigned>(salt & 0xFFFFFF));
    const std::string name = base + prefix + unique + suffix;
    HANDLE h = ::CreateFileW(SystemPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      file = TFile(N(h));
      path = name;
      return 0;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return LastError();
  }
  return EEXIST;
}

std::int64_t ProcessId() {
  return static_cast<std::int64_t>(::GetCurrentProcessId());
}

bool ProcessRuns(std::int64_t pid) {
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return false;
  HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!h) return ::GetLastError() == ERROR_ACCESS_DENIED;  // runs, and is not ours to look at
  DWORD code = 0;
  const bool running = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  ::CloseHandle(h);
  return running;
}

std::uint32_t EffectiveUser() {
  return 0;  // no POSIX user ids: every file's owner reads as 0 too
}

std::uint32_t EffectiveGroup() {
  return 0;
}

std::uint32_t CreationMask() {
  return 0;  // a new file's attributes are the ones it is created with
}

std::uint64_t OpenFileLimit() {
  return 0;  // the system's handles know no limit a batch could reach
}

std::uint64_t PhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

bool MayWriteInFolder(const std::string& path) {
  // The read-only attribute of a folder keeps no file out; its access list does, so a file
  // is made there (and goes when closed).
  std::string probe = WithSeparator(path.empty() ? "." : path);
  probe += ".fw-probe-" + std::to_string(::GetCurrentProcessId()) + ".tmp";
  HANDLE h = ::CreateFileW(SystemPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Utf8(WithoutPrefix(path));
}

std::string HomeFolder() {
  if (std::string home = Environment(L"USERPROFILE"); !home.empty()) return home;
  const std::string drive = Environment(L"HOMEDRIVE"), folder = Environment(L"HOMEPATH");
  return folder.empty() ? std::string() : drive + folder;
}

std::string UserConfigBase() {
  std::string base = Environment(L"APPDATA");
  if (base.empty()) base = HomeFolder();
  if (base.empty()) base = TempFolder();
  return WithSeparator(
      base.find('/') == std::string::npos && base.find('\\') == std::string::npos ? base + "\\" : base);
}

std::vector<std::string> ProgramArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  int count = 0;
  if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
  }
  // A caller that hands its own arguments (not the process's) keeps them.
  if (arguments.size() != static_cast<size_t>(argc)) {
    arguments.clear();
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  }
  return arguments;
}

void SetUpStandardStreams() {
  ::_setmode(0, _O_BINARY);
  ::_setmode(1, _O_BINARY);
  ::_setmode(2, _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
}

bool IsTerminal(int stream) {
  const DWORD which = stream == 0 ? STD_INPUT_HANDLE : stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  HANDLE h = ::GetStdHandle(which);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(h, &mode);
}

int RunInstead(const std::string& program, const std::vector<std::string>& arguments) {
  const std::wstring exe = SystemPath(program);
  std::wstring line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i) line += L' ';
    AppendQuoted(line, Wide(arguments[i]));
  }
  if (arguments.empty()) AppendQuoted(line, exe);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::fflush(nullptr);
  if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
    return NotFound(exe, ::GetLastError());
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  // This process ends as the program that took its place did.
  std::exit(static_cast<int>(code));
}

}  // namespace fs

}  // namespace rtl
