#pragma once
// `formwright-cli dict duplicates FILE`: the words each language column holds more than
// once, under the column's caption ("  word:count").

#include <ostream>
#include <string>

namespace cli {

struct DictDuplicatesOptions {
  std::string file;
};

int RunDictDuplicates(const DictDuplicatesOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
