/*
 * Finds soffice on PATH and runs it through the shell to convert one file. OfficeConvert looks the
 * program up again on each call, and a missing program, a failed run or an absent output file all
 * give an empty string.
 */
#include "tests/platform/automation/OfficeRun.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fwtest {

namespace {

// Single quotes allow no escape inside them, so a quote closes the run, adds \' and reopens it:
// it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

}  // namespace

std::string OfficeProgram() {
#ifdef _WIN32
  return {};  // no office suite under Wine: the tests that open workbooks in one skip
#else
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::filesystem::path candidate = std::filesystem::path(folder) / "soffice";
    // The shell would read an empty PATH entry as the current directory; here it is passed over.
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
#endif
}

std::string OfficeConvert(const std::string& profileDir, const std::string& input, const std::string& outDir,
                          const std::string& target, const std::string& extension,
                          const std::string& inputFilter) {
  std::string command =
      Quote(OfficeProgram()) + " -env:UserInstallation=file://" + profileDir + " --headless --norestore";
  if (!inputFilter.empty()) command += " --infilter=" + Quote(inputFilter);
  command += " --convert-to " + Quote(target) + " --outdir " + Quote(outDir) + " " + Quote(input) +
             " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  std::filesystem::path out = std::filesystem::path(outDir) / std::filesystem::path(input).stem();
  // Appended, not replaced, so a.b.csv gives a.b.xlsx.
  out += "." + extension;
  return std::filesystem::exists(out) ? out.string() : std::string();
}

}  // namespace fwtest
