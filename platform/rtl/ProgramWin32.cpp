/*
 * Gives the Windows answers for the program's arguments, its executable's folder and its per-user
 * folder, together with the console setup. The captured arguments and the overrides live in one
 * state behind a mutex that is not recursive, so no function calls another locking one while
 * holding it. The executable's path and the environment are asked for anew on each call and are
 * not kept. Paths are UTF-8 here and become wide only at the system calls.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// Names of the program that the system's header makes macros of.
#undef DeleteFile
#undef ReplaceFile
#include <shellapi.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include "platform/rtl/Files.h"
#include "platform/rtl/OsWin32.h"
#include "platform/rtl/Program.h"

namespace rtl {

namespace {

struct ProgramState {
  std::mutex mutex;
  std::vector<std::string> arguments;
  // Unset means "use the captured arguments", while an empty list means "no arguments".
  std::optional<std::vector<std::string>> argumentsOverride;
  std::optional<std::string> folderOverride;
  std::optional<std::string> userFolderOverride;
};

ProgramState& state() {
  static ProgramState s;
  return s;
}

// The separator a folder is written with: "/" where the name uses it (a name given in that
// style keeps it), else the system's "\".
char separatorOf(const std::string& folder) {
  // "C:/x" gives "/", while "C:\x", the mixed "C:\x/y" and a bare "x" give "\".
  return folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos ? '/' : '\\';
}

std::string withSlash(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += separatorOf(folder);
  return folder;
}

std::string realExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A buffer that is too small gets a cut-off name and n equal to its size, so only a smaller n
    // proves that the name is whole. The buffer then doubles, from 260 to 520 and so on.
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Takes the long-name prefix off a drive path, so that folders built from it look like ordinary
  // names.
  if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() > 6 && path[5] == L':') path = path.substr(4);
  return win32::Utf8(path);
}

std::string environment(const wchar_t* name) {
  const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(name, value.data(), n);
  // The first call counts the terminator and the second does not, so got is normally n - 1. If the
  // variable grew between the calls, got is not below n and the result is empty, just as for an
  // unset variable.
  value.resize(got < n ? got : 0);
  return win32::Utf8(value);
}

void makeFolders(const std::string& folder) {
  const std::wstring w = win32::SystemPath(folder);
  for (size_t i = 0; i < w.size(); ++i) {
    // Each separator ends a parent folder to create, except the leading one, the one after a
    // drive's colon and the second of a pair. For "C:\a\b\" this makes "C:\a" and then "C:\a\b".
    // Results are ignored because a folder that exists already also counts as a failure; a real
    // one shows when the file is written.
    if (w[i] != L'\\' || i == 0 || (i >= 1 && w[i - 1] == L':') || (i >= 1 && w[i - 1] == L'\\')) continue;
    ::CreateDirectoryW(w.substr(0, i).c_str(), nullptr);
  }
  ::CreateDirectoryW(w.c_str(), nullptr);
}

// A folder is writable when a file can be made in it: the read-only attribute of a folder
// does not keep files out, the folder's access list does.
bool folderWritable(const std::string& folder) {
  // The process id keeps two running copies from colliding on the probe. CREATE_NEW leaves an
  // existing file alone, and the delete-on-close flag removes the probe with its handle.
  const std::string probe = folder + ".fw-probe-" + std::to_string(::GetCurrentProcessId()) + ".tmp";
  HANDLE h = ::CreateFileW(win32::SystemPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

}  // namespace

void SetProgramArguments(int argc, const char* const* argv) {
  // The narrow arguments are in the ANSI code page and lose what it cannot hold: the
  // system's own wide command line is taken instead.
  std::vector<std::string> arguments = win32::CommandLineArguments();
  // Used only when the wide command line could not be split; a null entry becomes an empty
  // argument.
  if (arguments.empty())
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  std::lock_guard lock(state().mutex);
  // The program's name is left out, so that ParamStr(1) is the first stored element.
  state().arguments.assign(arguments.size() > 1 ? arguments.begin() + 1 : arguments.end(), arguments.end());
}

void OverrideProgramArguments(const std::vector<std::string>& arguments) {
  std::lock_guard lock(state().mutex);
  state().argumentsOverride = arguments;
}

void OverrideExecutableFolder(const std::string& folder) {
  std::lock_guard lock(state().mutex);
  state().folderOverride = withSlash(folder);
}

void OverrideUserConfigFolder(const std::string& folder) {
  std::lock_guard lock(state().mutex);
  state().userFolderOverride = withSlash(folder);
}

void ClearProgramOverrides() {
  std::lock_guard lock(state().mutex);
  state().argumentsOverride.reset();
  state().folderOverride.reset();
  state().userFolderOverride.reset();
}

int ParamCount() {
  std::lock_guard lock(state().mutex);
  // The reference points into the shared state and must not outlive the lock.
  const auto& args = state().argumentsOverride ? *state().argumentsOverride : state().arguments;
  return static_cast<int>(args.size());
}

std::string ParamStr(int index) {
  if (index == 0) {
    // Looked up before locking, since it needs nothing from the state. With an override only the
    // file name of the real path is kept: folder "D:\t\" and "C:\app\fw.exe" give "D:\t\fw.exe".
    const std::string real = realExecutablePath();
    std::lock_guard lock(state().mutex);
    return state().folderOverride ? *state().folderOverride + ExtractFileName(real) : real;
  }
  std::lock_guard lock(state().mutex);
  const auto& args = state().argumentsOverride ? *state().argumentsOverride : state().arguments;
  if (index < 0 || static_cast<size_t>(index) > args.size()) return {};
  return args[static_cast<size_t>(index) - 1];
}

std::string ExecutableFolder() {
  {
    std::lock_guard lock(state().mutex);
    if (state().folderOverride) return *state().folderOverride;
  }
  return withSlash(ExtractFilePath(realExecutablePath()));
}

std::string UserConfigFolder() {
  {
    std::lock_guard lock(state().mutex);
    if (state().userFolderOverride) return *state().userFolderOverride;
  }
  std::string base = environment(L"APPDATA");
  // Tried in order, the next only when the one before is unset or empty.
  if (base.empty()) base = environment(L"USERPROFILE");
  if (base.empty()) base = environment(L"TEMP");
  base = withSlash(base);
  // withSlash guarantees a last character, and repeating it closes the name in the same style as
  // the base.
  return base + "formwright" + base.back();
}

std::string ReadPathBesideExecutable(const std::string& name) {
  const std::string perUser = UserConfigFolder() + name;
  if (FileExists(perUser)) return perUser;
  return ExecutableFolder() + name;
}

std::string WritePathBesideExecutable(const std::string& name) {
  const std::string folder = ExecutableFolder();
  // The probe runs on each call, so a change of the folder's access rights is noticed. Only the
  // fallback creates folders.
  if (folderWritable(folder)) return folder + name;
  makeFolders(UserConfigFolder());
  return UserConfigFolder() + name;
}

namespace win32 {

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  // The array and its strings are one block, released by the single LocalFree below after the
  // strings have been copied. An empty result tells SetProgramArguments to fall back on argv.
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (!wide) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

// Call it before the first read or write on the standard streams, since data already passed
// through them was handled in the earlier mode.
void InitConsole() {
  // The program's bytes pass through the standard streams unchanged (no CR added), and a
  // console shows its UTF-8.
  ::_setmode(_fileno(stdin), _O_BINARY);
  ::_setmode(_fileno(stdout), _O_BINARY);
  ::_setmode(_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace win32

}  // namespace rtl
