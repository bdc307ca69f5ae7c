/*
 * Hands the arguments to a second executable in the folder of the running one: on Windows as a
 * child whose exit code is passed on, elsewhere through execv, which does not come back on
 * success. A failed start ends in one error line and kExitFailure.
 */
#include "cli/DictProgram.h"

#ifdef _WIN32
#include "platform/rtl/OsWin32.h"
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <iostream>
#include <system_error>

#include "cli/FormFile.h"
#include "platform/rtl/Program.h"

namespace cli {

int RunDictProgram(const std::vector<std::string>& arguments) {
#ifdef _WIN32
  // No exec on Windows: the dictionary program runs as a child and its exit code is ours.
  const std::string program = rtl::ExecutableFolder() + kDictProgramName + ".exe";
  std::cout.flush();
  const int code = rtl::win32::RunProgram(program, arguments);
  if (code >= 0) return code;
  const int error = errno;
#else
  const std::string program = rtl::ExecutableFolder() + kDictProgramName;
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Text still buffered in std::cout would be lost when execv replaces the process.
  std::cout.flush();
  ::execv(program.c_str(), argv.data());
  // Reached only when execv failed; errno is saved before building the message can change it.
  const int error = errno;
#endif
  ReportError(std::cerr, "formwright-cli dict",
              "cannot start " + program + ": " + std::generic_category().message(error));
  return kExitFailure;
}

}  // namespace cli
