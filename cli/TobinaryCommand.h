#pragma once
// `formwright-cli tobinary FILE [-o OUT] [--raw]`: a form file (text, or binary with or
// without the resource header) to a binary form file with the resource header, or to a
// bare "TPF0" stream with --raw. FILE "-" is standard input, OUT "-" standard output; a
// failed write names the output.

#include <ostream>
#include <string>

namespace cli {

struct TobinaryOptions {
  std::string input;
  std::string output;  // empty or "-": standard output
  bool raw = false;
};

int RunTobinary(const TobinaryOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
