#pragma once
// `formwright-cli dict export FILE OUT [--format F] [--encoding E] [--by-language NAME]
// [--wide]`: the dictionary as a text exchange file (every entry in entry order; with
// --by-language the entries that have a text in that column, in its word order), a
// workbook (.xlsx, .csv: row 1 the columns, one row per entry; see localiser/ExchangeTable.h)
// or a dictionary file (.lgf; --wide: its strings in UTF-16, which only other programs read).
// The format comes from --format, else OUT's extension (any other is text). Text is UTF-8
// unless --encoding ansi (the 8-bit format of the program's own export). A text export or a
// dictionary file keeps an existing OUT as its backup (its extension prefixed with "~"); a
// workbook replaces it.

#include <ostream>
#include <string>

namespace cli {

struct DictExportOptions {
  std::string file;
  std::string output;
  std::string byLanguage;  // empty: every entry
  bool wide = false;
  std::string format;             // empty: OUT's extension
  std::string encoding = "utf8";  // "utf8" or "ansi"
  // A PO or XLIFF OUT (.po, .pot, .xlf, .xliff; DictCatalog.h): the target column; empty:
  // the template.
  std::string language = "";
};

int RunDictExport(const DictExportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
