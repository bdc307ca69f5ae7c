#pragma once
// The translators' formats on the command line: `dict export ... --language NAME` and
// `dict import ... [--update] [--language NAME]` for PO (.po, .pot) and XLIFF (.xlf,
// .xliff) files. A PO or XLIFF file holds one target language.

#include <ostream>
#include <string>

class TItemSession;

namespace cli {

// The file's name claims PO or XLIFF.
bool IsCatalogFile(const std::string& fileName);

// Writes the messages from the default column into the column `language` (empty: the
// template, no translations). A ".pot" name with a language is refused before (usage).
void ExportCatalog(TItemSession& d, const std::string& output, const std::string& language);

struct CatalogImport {
  bool update = false;   // fill a target column instead of adding every message
  bool create = false;   // may make the target (and default) column
  std::string language;  // the target column; empty: the file's language
};

// Brings one PO or XLIFF file into the dictionary; reports the counts on `out`. Raises
// on failure (nothing reported then).
void ImportCatalog(TItemSession& d, const std::string& input, const CatalogImport& how, std::ostream& out);

}  // namespace cli
