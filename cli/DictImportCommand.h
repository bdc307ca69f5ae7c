#pragma once
// `formwright-cli dict import FILE IN... [--create] [--kind N]`: merges text exchange files
// and spreadsheet workbooks (an IN ending in ".xlsx" or ".csv") into the dictionary (each
// block or row a new entry, unknown tags or header names new columns) and saves it,
// keeping the old file as its backup. Nothing is saved when an input cannot be read. With
// --create a missing FILE starts as an empty dictionary. --kind passes an import kind
// number for every IN instead of the names' choice (3 workbook, any other text).

#include <ostream>

#include <string>
#include <vector>
#include "cli/DictExportCommand.h"

namespace cli {

struct DictImportOptions {
  std::string file;
  std::vector<std::string> inputs;
  bool create = false;
  int kind = kKindByFileName;
  // PO and XLIFF inputs (DictCatalog.h): fill the target column instead of adding entries,
  // and the column (empty: the file's language).
  bool update = false;
  std::string language = "";
};

int RunDictImport(const DictImportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
