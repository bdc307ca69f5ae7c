#pragma once
// A command function of the command line called as the tests call it: its exit code and
// what it wrote to standard output and standard error.

#include <sstream>
#include <string>

namespace fwtest {

struct Outcome {
  int code = -1;
  std::string out, err;
};

// `run(options, out, err)`, as every command function of the command line is called.
template <class Options, class Run>
Outcome Call(Run run, const Options& options) {
  std::ostringstream out, err;
  const int code = run(options, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace fwtest
