/*
 * Answers questions about the program's arguments and folders from one shared state guarded by a
 * mutex. SetProgramArguments fills in the captured values, and the overrides, while set, win over
 * them until ClearProgramOverrides removes them. Reading and writing paths are built on the
 * executable's folder and the per-user folder, so an override of either reaches them too. The
 * mutex is not recursive: a function must let go of it before it calls another that locks.
 */
#include "platform/rtl/Program.h"

#include "platform/rtl/FileSystem.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/rtl/Files.h"

namespace rtl {

namespace {

struct ProgramState {
  std::mutex mutex;
  std::string argv0;
  std::vector<std::string> arguments;
  // An optional, because an override with no arguments differs from no override.
  std::optional<std::vector<std::string>> argumentsOverride;
  std::optional<std::string> folderOverride;
  std::optional<std::string> userFolderOverride;
};

// Built on first use, so it is ready even for code that runs during static initialization.
ProgramState& state() {
  static ProgramState s;
  return s;
}

// A folder with its final separator: the one the name already uses where it uses one of
// the system's ("\\" on Windows), else "/".
std::string withSlash(std::string folder) {
  if (!folder.empty() && kPathSeparators.find(folder.back()) != std::string_view::npos) return folder;
  const size_t last = folder.find_last_of(kPathSeparators);
  folder += last == std::string::npos ? '/' : folder[last];
  return folder;
}

std::string realExecutablePath() {
  std::string path = fs::ExecutablePath();
  return path.empty() ? state().argv0 : path;
}

void makeFolders(const std::string& folder) {
  fs::MakeFolders(folder);
}

}  // namespace

void SetProgramArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments = fs::ProgramArguments(argc, argv);
  std::lock_guard lock(state().mutex);
  state().argv0 = arguments.empty() ? "" : arguments.front();
  // Drops the program's name: {"prog", "a", "b"} leaves {"a", "b"}. The size test keeps begin() +
  // 1 from going past the end of an empty list.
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
  // A reference into the shared state, not a copy, so it is valid only while the lock is held.
  const auto& args = state().argumentsOverride ? *state().argumentsOverride : state().arguments;
  return static_cast<int>(args.size());
}

std::string ParamStr(int index) {
  if (index == 0) {
    const std::string real = realExecutablePath();
    std::lock_guard lock(state().mutex);
    return state().folderOverride ? *state().folderOverride + ExtractFileName(real) : real;
  }
  std::lock_guard lock(state().mutex);
  const auto& args = state().argumentsOverride ? *state().argumentsOverride : state().arguments;
  // Index 0 was handled above, so with two arguments 1 and 2 are valid and 3 gives an empty
  // string.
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
  return withSlash(fs::UserConfigBase() + "formwright");
}

std::string ReadPathBesideExecutable(const std::string& name) {
  std::string perUser = UserConfigFolder() + name;
  if (FileExists(perUser)) return perUser;
  return ExecutableFolder() + name;
}

std::string WritePathBesideExecutable(const std::string& name) {
  const std::string folder = ExecutableFolder();
  // The per-user folder is made only when it is needed. ReadPathBesideExecutable looks there
  // first, so it finds what was written.
  if (fs::MayWriteInFolder(folder)) return folder + name;
  makeFolders(UserConfigFolder());
  return UserConfigFolder() + name;
}

}  // namespace rtl
