#pragma once
// The translators' formats on the command line: `dict export ... [--language NAME]` and
// `dict import ... [--update [--language NAME]]` for PO (.po, .pot) and XLIFF (.xlf,
// .xliff) files, or any name with --format po / xliff. A PO or XLIFF file holds one target
// language.

#include <string>

#include "localiser/MessageCatalog.h"

class TItemSession;
struct TExchangeFormat;

namespace cli {

// The row is "po" or "xliff".
bool IsCatalogFormat(const TExchangeFormat& format);
// The name ends in ".pot" (a template), letter case aside.
bool IsTemplateName(const std::string& fileName);

// Writes the messages from the default column with the texts of the column `language`
// (a name as the dictionary has it) as translations; empty: the template. A language the
// dictionary has no column for gives every message untranslated, the header naming it (a
// new translation). Raises on failure.
void ExportCatalog(TItemSession& d, const std::string& output, const TExchangeFormat& format,
                   const std::string& language);

struct CatalogImport {
  bool update = false;   // fill a target column instead of adding every message
  bool create = false;   // may make the target (and default) column
  std::string language;  // the target column (a name); empty: the file's language
};

// Brings one PO or XLIFF file into the dictionary. Without update every message is a new
// entry (Added counts them); with it UpdateFromCatalog fills the target column. Raises on
// failure; the file is read whole before the dictionary changes.
TCatalogResult ImportCatalog(TItemSession& d, const std::string& input, const TExchangeFormat& format,
                             const CatalogImport& how);

}  // namespace cli
