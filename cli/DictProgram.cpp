/*
 * Swaps the running process for the dictionary program through execv, so code after that call runs
 * only on failure.
 */
#include "cli/DictProgram.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <system_error>

#include "cli/FormFile.h"
#include "platform/rtl/Program.h"

namespace cli {

int RunDictProgram(const std::vector<std::string>& arguments) {
  const std::string program = rtl::ExecutableFolder() + kDictProgramName;
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // A successful execv discards this process's memory, and text still buffered in cout with it.
  std::cout.flush();
  ::execv(program.c_str(), argv.data());
  // Saved first, since building the message may change errno.
  const int error = errno;
  ReportError(std::cerr, "formwright-cli dict",
              "cannot start " + program + ": " + std::generic_category().message(error));
  return kExitFailure;
}

}  // namespace cli
