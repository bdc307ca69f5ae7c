#pragma once
// The Windows side of the runtime layer's file calls, in the shape of the POSIX calls the
// rest of the program was written against, so that a caller needs one `#ifdef _WIN32` line
// per call and no Windows header.
//
// Names are UTF-8 inside the program and UTF-16 at the system: every call goes through the
// wide-character API. Both "/" and "\" separate folders; a long absolute name gets the
// "\\?\" prefix, so the 260-character limit does not apply. Files are opened with every
// sharing mode (read, write and delete), as a POSIX program expects of other processes,
// and handed out as C runtime descriptors (_open_osfhandle), so read/write/close work.
//
// `struct stat` is the C runtime's: its 16-bit st_ino cannot hold a file's number, so the
// identity of a file (volume serial number and 64-bit file index) is packed into st_dev and
// st_ino: st_ino holds the index's low 16 bits and st_dev the serial number mixed with the
// bits above them. Two names of one file always compare equal; two files of one volume
// never do while their index fits in 48 bits (NTFS's record numbers do).
//
// Errors are errno values (ENOENT, EACCES, EEXIST, ELOOP, EWOULDBLOCK, ...), mapped from the
// system's codes.
#ifdef _WIN32

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace rtl::win32 {

// --- names ---

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The name as the system takes it: separators made "\", long absolute names prefixed.
std::wstring SystemPath(const std::string& path);
// errno for a system error code (GetLastError).
int ErrnoOf(unsigned long error);

// --- files by name ---

// O_RDONLY / O_WRONLY / O_RDWR, O_CREAT, O_EXCL, O_TRUNC, O_APPEND from <fcntl.h>;
// `noFollow`: a reparse point (symbolic link, junction) at the name is refused with ELOOP.
// A folder opened for reading gives EISDIR. The descriptor is binary. -1 and errno on failure.
int Open(const std::string& path, int flags, bool noFollow = false);
// A C stream on Open's descriptor ("ab": appending; "rb", "wb"); nullptr and errno on failure.
std::FILE* OpenStdioFile(const std::string& path, const char* mode);
// stat (links followed) and lstat (a reparse point described as S_IFLNK).
int Stat(const std::string& path, struct stat& st);
int LStat(const std::string& path, struct stat& st);
int FStat(int fd, struct stat& st);
// Whether the name is a reparse point that stands for another name (a symbolic link or a
// junction; other reparse points, such as files kept elsewhere, are files).
bool IsLink(const std::string& path);
// Whether two names are one file (volume serial number and the whole file index).
bool SameFile(const std::string& a, const std::string& b);
// The final name of an existing file or folder, links and ".." resolved; "" on failure.
std::string RealPath(const std::string& path);
// The read-only attribute: set it or clear it.
int SetReadOnly(const std::string& path, bool readOnly);

// --- open files ---

// An exclusive LockFileEx lock of one byte far past any file's end (so the content stays
// readable through other handles); `wait` false returns EWOULDBLOCK at once when
// another handle holds it. Released when the descriptor is closed.
int Lock(int fd, bool wait);
// FlushFileBuffers: the file's content (and size) on disk.
int FlushFile(int fd);

// --- the machine and the process ---

// The program's arguments from the system's wide command line, the program's name first.
std::vector<std::string> CommandLineArguments();
// Binary standard streams (no CR added to a LF), UTF-8 on the console.
void InitConsole();

std::uint64_t PhysicalMemory();
std::int64_t ProcessId();
// False only when no process of that number exists.
bool ProcessRuns(std::int64_t pid);
// A new file of a unique name in the folder for temporary files; `path` gets its name.
int CreateTempFile(const std::string& prefix, const std::string& suffix, std::string& path);
// Runs the program with the arguments (each quoted for the program's parser), waits for it and
// gives its exit code; -1 when it cannot start.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace rtl::win32

#endif
