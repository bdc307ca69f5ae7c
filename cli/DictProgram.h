#pragma once
// "formwright-cli dict ...": the dictionary commands live in a program of their own beside
// formwright-cli (formwright-cli-dict, in the same folder as the real executable), so the
// form commands start without the libraries of the exchange formats.

#include <string>
#include <vector>

namespace cli {

inline constexpr const char* kDictProgramName = "formwright-cli-dict";

// Replaces this process with the dictionary program, handing it `arguments` as they were
// given. Returns only when it cannot be started: exit 1, the reason on standard error.
int RunDictProgram(const std::vector<std::string>& arguments);

}  // namespace cli
