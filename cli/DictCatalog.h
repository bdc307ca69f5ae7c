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

// The row reads and writes messages (PO, XLIFF, TS).
bool IsCatalogFormat(const TExchangeFormat& format);
// The name ends in ".pot" (a template), letter case aside.
bool IsTemplateName(const std::string& fileName);

// What a file's header says of the dictionary, so that two exports of one dictionary are
// the same bytes: its project name and the time of its last change (-1: unknown).
struct CatalogHeader {
  std::string project;
  long long changed = -1;
};

// Writes the messages from the default column with the texts of the column `language`
// (a name as the dictionary has it) as translations; empty: the template. A language the
// dictionary has no column for gives every message untranslated, the header naming it (a
// new translation). Raises on failure.
void ExportCatalog(TItemSession& d, const std::string& output, const TExchangeFormat& format,
                   const std::string& language, const CatalogHeader& header = {});

struct CatalogImport {
  bool update = false;       // --update: fill columns that are there, made only with create
  bool create = false;       // may make the target (and default) column
  std::string language;      // the target column (a name); empty: the file's language
  bool lossy = false;        // "?" for what the code page cannot hold, long texts cut (counted)
  bool firstPlural = false;  // a plural message is taken by its first form
};

// Brings one PO, XLIFF or TS file into the dictionary, merged by context and source
// (UpdateFromCatalog), so that a file imported twice adds nothing the second time. Without
// update the columns are made as needed and new entries take the file's remarks. Raises
// on failure; the file is read and checked whole (CheckCatalogTexts) before the dictionary
// changes; a file without a message is refused.
struct CatalogImportResult : TCatalogResult {
  int Replaced = 0;  // texts stored with "?" (lossy)
  int Cut = 0;       // texts longer than a dictionary text holds (lossy)
};
CatalogImportResult ImportCatalog(TItemSession& d, const std::string& input, const TExchangeFormat& format,
                                  const CatalogImport& how);

}  // namespace cli
