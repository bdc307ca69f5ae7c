#pragma once
// XLIFF 1.2 files (".xlf", ".xliff"), written and read with pugixml: one <file> with the
// source and target language, one <trans-unit> per message (id from CatalogId, <source>,
// <target> marked state="needs-translation" while empty, the remarks as <note>). A file
// with a document type declaration or entity declarations is refused before parsing.

#include <string>

#include "localiser/MessageCatalog.h"

class TItemSession;
class TLanguage;

void WriteXliffFile(const TCatalog& Catalog, const std::string& FileName, const std::string& SourceLanguage,
                    const std::string& Original);
// Units whose target a translator marked for review count as fuzzy and are left out.
TCatalog ReadXliffFile(const std::string& FileName, std::string* SourceLanguage = nullptr);

// The format table's pair, as for PO (PoFormat.h; no template name here).
void SaveXliffFormat(TItemSession& Dictionary, const std::string& FileName);
void LoadXliffFormat(TItemSession& Dictionary, const std::string& FileName);
void SaveXliffFormatFor(TItemSession& Dictionary, const std::string& FileName, const TLanguage* Target);
