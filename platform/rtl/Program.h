#pragma once
// The program's arguments and the folders it keeps files in. main() captures the
// arguments once; tests replace them and the executable's folder in code, so that no two
// tests share the files kept beside the executable.

#include <string>
#include <vector>

namespace rtl {

void SetProgramArguments(int argc, const char* const* argv);
// Arguments after the program name; replaces what main() captured.
void OverrideProgramArguments(const std::vector<std::string>& arguments);
// Folder used instead of the executable's real one ("/" is appended when missing).
void OverrideExecutableFolder(const std::string& folder);
// Folder used instead of the per-user one.
void OverrideUserConfigFolder(const std::string& folder);
// Back to the captured arguments and the real folders.
void ClearProgramOverrides();

// Number of arguments after the program name.
int ParamCount();
// ParamStr(0): the executable's path (inside the overridden folder when there is one);
// 1..ParamCount: the arguments; anything else: empty.
std::string ParamStr(int index);
// The executable's real folder (from /proc/self/exe), ending with "/".
std::string ExecutableFolder();
// $XDG_CONFIG_HOME/formwright/, else ~/.config/formwright/, ending with "/".
std::string UserConfigFolder();
// Where a file kept beside the executable is read: the per-user file when it exists, else
// the one beside the executable, also when that folder is read-only (an installed program
// brings its own file). The file need not exist.
std::string ReadPathBesideExecutable(const std::string& name);
// Where such a file is written: beside the executable when that folder is writable, else
// the per-user file (its folder is created then).
std::string WritePathBesideExecutable(const std::string& name);

}  // namespace rtl
