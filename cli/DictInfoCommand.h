#pragma once
// `formwright-cli dict info FILE`: the columns of a dictionary (name, caption, tag,
// numbered, remark, index, number of words) and its number of entries.

#include <ostream>
#include <string>

namespace cli {

struct DictInfoOptions {
  std::string file;
};

int RunDictInfo(const DictInfoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
