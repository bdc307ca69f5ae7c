#pragma once
// Qt Linguist's translation files (".ts", TS 2.1), written and read with pugixml, so that
// translators who work in Linguist take a dictionary in their own tool. One <context> named
// after the dictionary holds a <message> per message: <source>, the context as the
// <comment> (Linguist's disambiguation), the remarks as <extracomment>, and <translation>,
// marked type="unfinished" while empty; <extra-generator> names this program (Linguist and
// lconvert keep it), so the remark lines make their columns again when the file comes back. Reading takes
// every context; an unfinished translation with a text is a draft (counted as fuzzy and left out), "vanished"
// and "obsolete" messages are left out. A document type other than the bare <!DOCTYPE TS>, and any entity
// declaration, is refused before parsing.

#include <string>

#include "localiser/MessageCatalog.h"

class TItemSession;
class TLanguage;

void WriteTsFile(const TCatalog& Catalog, const std::string& FileName, const TLanguage* Source);
TCatalog ReadTsFile(const std::string& FileName, std::string* SourceLanguage = nullptr);

// The format table's pair, as for PO (PoFormat.h): saved with the first language column
// after the default one as the target; loaded every message a new entry.
void SaveTsFormat(TItemSession& Dictionary, const std::string& FileName);
void LoadTsFormat(TItemSession& Dictionary, const std::string& FileName);
