#pragma once
// `formwright-cli dict export FILE OUT [--by-language NAME] [--wide] [--kind N]`: the
// dictionary as a text exchange file (every entry in entry order; with --by-language the
// entries that have a text in that column, in its word order), with --wide as a UTF-16
// dictionary stream, or as a spreadsheet workbook when OUT ends in ".xlsx" or ".csv".
// --kind passes an export kind number instead of the name's choice (1 text, 2 workbook,
// 3 UTF-16 stream, any other text). A text export keeps an existing OUT as its backup
// (OUT's extension prefixed with "~"); a workbook replaces it. An OUT ending in ".po",
// ".pot", ".xlf" or ".xliff" is a translators' file (DictCatalog.h) for --language.

#include <limits>
#include <ostream>
#include <string>

namespace cli {

// No --kind given: the file name decides.
inline constexpr int kKindByFileName = std::numeric_limits<int>::min();

struct DictExportOptions {
  std::string file;
  std::string output;
  std::string byLanguage;  // empty: every entry
  bool wide = false;
  int kind = kKindByFileName;
  std::string language = "";  // PO and XLIFF: the target column; empty: a template
};

int RunDictExport(const DictExportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
