#pragma once
// `formwright-cli dict import FILE IN... [--create]`: merges text exchange files into the
// dictionary (each block a new entry, unknown tags new columns) and saves it, keeping the
// old file as its backup. Nothing is saved when an input cannot be read. With --create a
// missing FILE starts as an empty dictionary.

#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct DictImportOptions {
  std::string file;
  std::vector<std::string> inputs;
  bool create = false;
};

int RunDictImport(const DictImportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
