#pragma once
// `formwright-cli dict translate FILE WORD --from NAME --to NAME`: the dictionary's word
// translation (trailing punctuation kept, numbers left alone). Prints the translation; a
// word without one is printed unchanged and the exit code is 1.

#include <ostream>
#include <string>

namespace cli {

struct DictTranslateOptions {
  std::string file;
  std::string word;
  std::string from;
  std::string to;
};

int RunDictTranslate(const DictTranslateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
