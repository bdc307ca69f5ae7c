#pragma once
// gettext PO files (".po", ".pot"), read and written through gettext's own library. A PO
// file holds one target language (the header's Language field; none in a template): the
// message is the entry's default text, the translation its text in the target column.

#include <string>
#include <string_view>

#include "localiser/MessageCatalog.h"

class TItemSession;
class TLanguage;

// Writes the catalog (header with Language, UTF-8 Content-Type, X-Generator; the remarks as
// translator comments) over FileName, the old file kept as its backup. Raises on failure.
void WritePoFile(const TCatalog& Catalog, const std::string& FileName, const std::string& SourceLanguage);
// Reads the messages of every domain of a PO file: fuzzy ones counted and left out,
// obsolete ones ("#~") and the header left out. Raises on a file gettext refuses.
// The common files are read by a reader of our own (gettext's library takes several times
// as long); a file it does not take exactly as the library does goes to the library.
TCatalog ReadPoFile(const std::string& FileName, std::string* SourceLanguage = nullptr);
// Our own reader over a file's bytes: the messages (fuzzy ones counted, obsolete ones and the
// header left out) and the header's text; false, the catalog then unusable, for a file it
// leaves to gettext's library (anything but the common entries, a rare escape, malformed
// UTF-8, a message defined twice).
bool ReadPoQuickly(std::string_view Bytes, TCatalog& Catalog, std::string& Header);
// The same through gettext's library alone (what ReadPoFile must agree with).
TCatalog ReadPoFileWithLibrary(const std::string& FileName, std::string* SourceLanguage = nullptr);

// The format table's pair. Save: the first language column after the default one as the
// target (a ".pot" name: the template). Load: every message a
// new entry (AddCatalogEntries). Failures are shown to the user and kept as StorageError.
void SavePoFormat(TItemSession& Dictionary, const std::string& FileName);
void LoadPoFormat(TItemSession& Dictionary, const std::string& FileName);
// The export of one target column (null: the template).
void SavePoFormatFor(TItemSession& Dictionary, const std::string& FileName, const TLanguage* Target);
