#include "cli/DictProgram.h"

#include <iostream>

#include "cli/FormFile.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Program.h"

namespace cli {

int RunDictProgram(const std::vector<std::string>& arguments) {
  const std::string program = rtl::ExecutableFolder() + kDictProgramName + rtl::kExecutableSuffix;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::cout.flush();
  const int error = rtl::fs::RunInstead(program, argv);
  ReportError(std::cerr, "formwright-cli dict", "cannot start " + program + ": " + rtl::ErrorText(error));
  return kExitFailure;
}

}  // namespace cli
