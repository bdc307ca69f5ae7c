#pragma once
// The program's own interface dictionary, "Convert.lgf". Its source is the text exchange
// file app/Convert.lgt, kept in UTF-8 so that every language reads right in the
// repository; the build converts it to the ANSI code page and turns it into the binary
// dictionary with the program's own text import and save (tools/MakeInterfaceDictionary).
//
// Columns, in this order, each numbered: English, German, French and Spanish, captioned
// "English", "Deutsch", "Français", "Español" (in the ANSI code page), tagged "-English:",
// "-German:", "-French:", "-Spanish:". "mmi" + a column's name names its Language menu
// item (a character that cannot stand in a component name becomes "_").

#include <string>

class TItemSession;

extern const char* const kInterfaceDictionaryName;  // "Convert.lgf"

// Adds the four columns to an empty dictionary.
void AddInterfaceColumns(TItemSession& dictionary);

// Makes the dictionary file from the UTF-8 text exchange file: the columns, the text
// converted to the ANSI code page and imported, then saved. Every entry must have a text
// in every column. False with a message naming the file when anything fails.
bool MakeInterfaceDictionary(const std::string& utf8TextFile, const std::string& dictionaryFile,
                             std::string& error);
