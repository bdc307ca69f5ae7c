#pragma once
// `formwright-cli dict export FILE OUT [--by-language NAME] [--wide]`: the dictionary as a
// text exchange file (every entry in entry order; with --by-language the entries that have
// a text in that column, in its word order), or with --wide as a UTF-16 dictionary stream.
// An existing OUT is kept as its backup (OUT's extension prefixed with "~").

#include <ostream>
#include <string>

namespace cli {

struct DictExportOptions {
  std::string file;
  std::string output;
  std::string byLanguage;  // empty: every entry
  bool wide = false;
};

int RunDictExport(const DictExportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
