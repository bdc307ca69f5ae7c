#pragma once
// The text exchange format (file layout in TextFormat.cpp), as the format table's pair of
// functions and the export of one column's order.

#include <string>

class TItemSession;
class TLanguage;

// Every entry, one line per text in column order. A failure is shown to the user and left
// in the dictionary's StorageError.
void SaveTextFormat(TItemSession& Dictionary, const std::string& FileName);
// Every entry in the order of Lang's word list, one line per column (empty texts too).
// A column not in the dictionary raises ELangException before anything is written.
void SaveTextFormatByLanguage(TItemSession& Dictionary, const std::string& FileName, const TLanguage& Lang);
// Every block becomes a new entry (see TextFormat.cpp); failures as for the export.
void LoadTextFormat(TItemSession& Dictionary, const std::string& FileName);
