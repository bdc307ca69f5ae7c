#pragma once
// `formwright-cli totext FILE [-o OUT]`: a form file (binary with or without the resource
// header; a text form is re-laid out) to its text form. FILE "-" is standard input, OUT "-"
// standard output; a failed write names the output.

#include <ostream>
#include <string>

namespace cli {

struct TotextOptions {
  std::string input;
  std::string output;  // empty or "-": standard output
};

int RunTotext(const TotextOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
