#include "platform/rtl/Program.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
  std::optional<std::vector<std::string>> argumentsOverride;
  std::optional<std::string> folderOverride;
  std::optional<std::string> userFolderOverride;
};

ProgramState& state() {
  static ProgramState s;
  return s;
}

std::string withSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string realExecutablePath() {
  std::string path(static_cast<size_t>(PATH_MAX), '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return state().argv0;
  path.resize(static_cast<size_t>(n));
  return path;
}

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

void makeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    ::mkdir(folder.substr(0, slash).c_str(), 0777);
}

}  // namespace

void SetProgramArguments(int argc, const char* const* argv) {
  std::lock_guard lock(state().mutex);
  state().argv0 = argc > 0 && argv[0] ? argv[0] : "";
  state().arguments.clear();
  for (int i = 1; i < argc; ++i) state().arguments.emplace_back(argv[i] ? argv[i] : "");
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
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return withSlash(xdg) + "formwright/";
  return withSlash(homeFolder()) + ".config/formwright/";
}

std::string ReadPathBesideExecutable(const std::string& name) {
  std::string perUser = UserConfigFolder() + name;
  if (FileExists(perUser)) return perUser;
  return ExecutableFolder() + name;
}

std::string WritePathBesideExecutable(const std::string& name) {
  const std::string folder = ExecutableFolder();
  if (::access(folder.c_str(), W_OK) == 0) return folder + name;
  makeFolders(UserConfigFolder());
  return UserConfigFolder() + name;
}

}  // namespace rtl
