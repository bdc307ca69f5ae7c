#pragma once
// The file system as the program sees it: the one place that talks to the operating system
// about files and folders. Everything above the runtime layer goes through these calls (or
// through what is built on them: StagedFile.h, Files.h, DirList.h); nothing above it
// includes an operating system's header.
//
// Names are resolved once, then handles are used. A folder is opened once (TFolder) and its
// entries are listed, stat'ed, opened, linked, renamed and removed relative to it, so a name
// swapped for a link after it was looked at cannot send a later step somewhere else. Calls
// that take a plain path resolve it there and then; they are for names the user gave.
//
// Errors are errno values of the generic category (std::errc: ENOENT, EACCES, ELOOP, ...),
// 0 for success; ErrorText gives the system's wording. An implementation for another system
// maps its own errors to these.
//
// One implementation per operating system, each in one file: FileSystemPosix.cpp (POSIX,
// Linux) and FileSystemWin32.cpp (Windows: the wide-character API; names are UTF-8 here and
// UTF-16 at the system, "/" and "\\" both separate folders, a long name gets the "\\?\"
// prefix; the read-only attribute is the owner's write bit, a symbolic link or junction is
// a Link). What is the same on both (reading a whole file) is FileSystem.cpp, built on
// the calls of this interface.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rtl {

// What ends a folder's name in a path, and what a program's file name ends with.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
inline constexpr const char* kExecutableSuffix = ".exe";
inline constexpr bool kDotNamesHidden = false;  // the hidden attribute hides a file
// Whether FlushFileSystem is open to every user (Windows flushes a volume for an
// administrator only, so durability there is each file's flush and each rename's).
inline constexpr bool kFileSystemFlushForEveryUser = false;
// Whether a rename may replace a file that is open (Windows refuses while any handle is).
inline constexpr bool kRenameReplacesOpenFiles = false;
#else
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr const char* kExecutableSuffix = "";
inline constexpr bool kDotNamesHidden = true;  // a name starting with "." is hidden
inline constexpr bool kFileSystemFlushForEveryUser = true;
inline constexpr bool kRenameReplacesOpenFiles = true;
#endif

// The operating system's handle of an open file or folder (a descriptor on POSIX, a HANDLE
// on Windows).
using TNativeHandle = std::intptr_t;
constexpr TNativeHandle kNoHandle = -1;

enum class TFileType : std::uint8_t {
  Missing,  // nothing of that name
  Regular,
  Directory,
  Link,  // a symbolic link (only where links are not followed)
  Pipe,  // a named pipe (FIFO)
  Socket,
  Device,  // a character or block device
  Other,
};

// What a message calls a thing that is not a regular file: "a folder", "a named pipe",
// "a socket", "a device", "a symbolic link", "a special file"; "no such file" for Missing.
const char* FileTypeText(TFileType type);

// One stat of a name or a handle.
struct TFileInfo {
  TFileType type = TFileType::Missing;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;  // permission bits (07777)
  std::uint64_t links = 0;
  std::uint64_t size = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::int64_t modified = 0;  // seconds since 1970
  // The hidden and system attributes (Windows; never set on POSIX, where a dot name hides).
  bool hidden = false;
  bool system = false;

  bool Exists() const { return type != TFileType::Missing; }
  bool IsRegular() const { return type == TFileType::Regular; }
  bool IsFolder() const { return type == TFileType::Directory; }
  // The owner's write bit: the read-only attribute of the forms' system, the same for
  // every user, root included.
  bool OwnerMayWrite() const { return (mode & 0200) != 0; }
  bool SameFile(const TFileInfo& other) const {
    return Exists() && other.Exists() && device == other.device && inode == other.inode;
  }
};

// An open file or folder; closed with the object. Move-only.
class THandle {
 public:
  THandle() = default;
  explicit THandle(TNativeHandle native) : native_(native) {}
  THandle(THandle&& other) noexcept : native_(other.native_) { other.native_ = kNoHandle; }
  THandle& operator=(THandle&& other) noexcept;
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() { Close(); }

  bool IsOpen() const { return native_ != kNoHandle; }
  TNativeHandle Native() const { return native_; }
  // 0, or the error the close reports (the last word of a write that failed).
  int Close();
  TNativeHandle Release() {
    const TNativeHandle n = native_;
    native_ = kNoHandle;
    return n;
  }

 private:
  TNativeHandle native_ = kNoHandle;
};

// An open folder. `Path` is the name it was opened by ("" for the current folder, else
// ending in "/", or on Windows in the separator the name uses), for messages and for the
// callers that still need a path.
class TFolder : public THandle {
 public:
  TFolder() = default;
  TFolder(TNativeHandle native, std::string path) : THandle(native), path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// An open file.
class TFile : public THandle {
 public:
  using THandle::THandle;
};

// One entry of a folder: its name and the one stat of it (a link is not followed).
// For a link, `target` holds what the link leads to (Missing when it dangles).
struct TFolderEntry {
  std::string name;
  TFileInfo info;
  TFileInfo target;
  // The entry as a link-following stat sees it.
  const TFileInfo& Followed() const { return info.type == TFileType::Link ? target : info; }
};

std::string ErrorText(int error);

namespace fs {

// --- folders ---

// Opens a folder by a path the user gave (links followed; "" is the current folder).
int OpenFolder(const std::string& path, TFolder& folder);
// Opens the subfolder `name` of an open folder; a link there is refused (ELOOP) unless
// `followLink`.
int OpenFolderAt(const TFolder& parent, const std::string& name, TFolder& folder, bool followLink = false);
// Every entry but "." and "..", in the order the system gives them, each with one stat.
// With `stat`, only the names it takes are stat'ed; the others carry the type the folder's
// listing tells (Missing where it tells none) and nothing else.
int List(const TFolder& folder, std::vector<TFolderEntry>& entries);
int List(const TFolder& folder, std::vector<TFolderEntry>& entries,
         const std::function<bool(const std::string& name)>& stat);

// --- stat ---

int Stat(const std::string& path, TFileInfo& info, bool followLinks = true);
int StatAt(const TFolder& folder, const std::string& name, TFileInfo& info, bool followLinks = false);
int Info(const THandle& handle, TFileInfo& info);
// The target of the link `name` in `folder` as written in the link.
int ReadLinkAt(const TFolder& folder, const std::string& name, std::string& target);
int ReadLink(const std::string& path, std::string& target);

// --- opening and reading ---

// Opens `name` in `folder` for reading without following a link (ELOOP for a link) and
// without waiting (a pipe or a device is opened, not read).
int OpenForReadingAt(const TFolder& folder, const std::string& name, TFile& file);
// Opens a path the user gave for reading (links followed).
int OpenForReading(const std::string& path, TFile& file);
// The whole file from where it stands; `sizeHint` (its size by stat) saves reallocations.
int ReadAll(const TFile& file, std::string& bytes, std::uint64_t sizeHint = 0);
// The whole of a file named by a path (links followed).
int ReadWholeFile(const std::string& path, std::string& bytes);
// Up to `count` bytes from where the file stands; `done` gets how many (0 at its end).
int ReadSome(const TFile& file, void* buffer, std::uint64_t count, std::int64_t& done);
// Moves the file's position: `from` 0 its start, 1 where it stands, 2 its end.
int Seek(const TFile& file, std::int64_t offset, int from, std::int64_t& position);
// Standard input to its end.
int ReadStandardInput(std::string& bytes);

// --- locks ---

// An exclusive advisory lock on the open file (or folder), released when it is closed. `waitMs`: 0 does
// not wait, a negative value waits for ever. 0 when held; EWOULDBLOCK when another holds it
// (after waiting that long); ENOLCK when the file system has no locks.
int Lock(const THandle& file, std::int64_t waitMs);

// --- writing ---

// Creates `name` in `folder` exclusively (EEXIST when it exists) for writing, with
// permission bits `mode` less the process's mask.
int CreateExclusiveAt(const TFolder& folder, const std::string& name, std::uint32_t mode, TFile& file);
// Opens `name` in `folder` for writing without emptying it or following a link.
int OpenForWritingAt(const TFolder& folder, const std::string& name, TFile& file);
// Opens a path for writing where it is (a device or a pipe named as an output), created when
// missing, emptied when not.
int OpenForWritingInPlace(const std::string& path, TFile& file);
// Opens a path for writing at its end, created when missing (a log).
int OpenForAppending(const std::string& path, TFile& file);
// All of `bytes`, through short writes; ENOSPC for a write that takes nothing.
int WriteAll(const TFile& file, std::string_view bytes);
int SetOwner(const TFile& file, std::uint32_t owner, std::uint32_t group);
int SetMode(const TFile& file, std::uint32_t mode);

// --- names ---

// Makes `toName` in `toFolder` a second name of the open file (not of whatever its old name
// leads to now). EXDEV across file systems, EMLINK for too many links, EPERM where links
// cannot be made; EEXIST when `toName` exists.
int LinkOpenFile(const TFile& file, const TFolder& toFolder, const std::string& toName);
// Renames, replacing what stands at the new name (never following it).
int RenameAt(const TFolder& fromFolder, const std::string& fromName, const TFolder& toFolder,
             const std::string& toName);
// Renames only where nothing stands at the new name (EEXIST).
int RenameNoReplace(const std::string& from, const std::string& to);
int RemoveAt(const TFolder& folder, const std::string& name);
int Remove(const std::string& path);
// Makes the folder (and the folders above it) when missing.
int MakeFolders(const std::string& path);

// --- durability ---

// Starts writing the file's content out without waiting.
int StartWriteOut(const TFile& file);
// Waits until the file's content is on disk.
int FlushData(const TFile& file);
// Makes the folder's entries durable; EINVAL where the file system cannot (a rename is then
// made durable by the file's own flush).
int FlushFolder(const TFolder& folder);
// Flushes the whole file system holding the handle: every file's content and every name.
int FlushFileSystem(const THandle& handle);

// --- temporary files ---

// The folder for temporary files: TMPDIR when it is set and not empty, else the system's,
// with a final separator.
std::string TempFolder();
// Creates a new empty file of a unique name in TempFolder(), starting with `prefix` and
// ending with `suffix`, readable and writable by its owner only; `path` gets its name.
int CreateTempFile(const std::string& prefix, const std::string& suffix, TFile& file, std::string& path);

// --- the process ---

// The process's id and effective user and group: asked of the system once, and again in a
// forked child (which has its own id); a process that changes its user must do so before
// it asks.
std::int64_t ProcessId();
// False only when no process of that number exists (one we may not signal runs).
bool ProcessRuns(std::int64_t pid);
std::uint32_t EffectiveUser();
std::uint32_t EffectiveGroup();
// The process's file creation mask as it stood at start-up.
std::uint32_t CreationMask();
// The limit of open files of the process (0: none known).
std::uint64_t OpenFileLimit();
// The machine's memory in bytes (0: not known).
std::uint64_t PhysicalMemory();
// Whether the process may write into the folder at `path` by the system's rules of access.
bool MayWriteInFolder(const std::string& path);
// The running program's own file, links resolved ("" when the system does not say).
std::string ExecutablePath();
// The user's home folder (HOME, else the user database; on Windows USERPROFILE, else
// HOMEDRIVE and HOMEPATH; "" when none says).
std::string HomeFolder();
// The folder that holds the user's settings of every program, with a final separator:
// XDG_CONFIG_HOME, else ~/.config/ (POSIX); %APPDATA%\\ (Windows).
std::string UserConfigBase();
// The program's arguments, its own name first: `argv` on POSIX; on Windows the system's
// wide command line as UTF-8 (the narrow argv holds only what the ANSI code page can).
std::vector<std::string> ProgramArguments(int argc, const char* const* argv);
// Standard input and output pass bytes unchanged (Windows: binary, no CR added; a console
// shows UTF-8). Nothing to do on POSIX.
void SetUpStandardStreams();
// Whether standard input (0), output (1) or error (2) is a terminal.
bool IsTerminal(int stream);
// Runs `program` in place of this process with `arguments` (the first is its name); returns
// only when it could not be started, with the reason. (Windows has no exec: the program runs
// as a child, and this process ends with its exit code when it ends.)
int RunInstead(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace fs

}  // namespace rtl
