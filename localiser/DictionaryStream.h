#pragma once
// Dictionary storage: the binary dictionary stream, dictionary files with their backups,
// and the text exchange format. The operations themselves are TItemSession's slots
// 31 to 42 and 47 to 49; this header holds the helpers around them.
//
// Binary dictionary stream (tagged values as in form streams: 00 end of list, 01 list,
// 02/03/04 integer of 1/2/4 bytes, 06 string up to 255 bytes, 0C longer string, 12 UTF-16
// string, 08/09 false/true, 0A binary block), five sections and nothing around them:
//   1. magic     the string "LRstream"
//   2. columns   01, per column Name, Caption, Tag (strings), Index (integer), Numbered,
//                IsRemark (booleans), Width (integer), UserFlag (boolean), 00
//   3. entries   01, per entry 01 and one position per column (integer, -1 for none) 00, 00
//   4. words     per column 01, its words in word-list order with line breaks encoded, 00
//   5. pictures  01, per column "N" for a remark column, else "Y" and the column's picture
//                holder written as a root component ("TPF0" ... TImage ...), 00
// The wide form writes every string as UTF-16 with its line breaks unencoded; the readers
// accept only the 8-bit form, so a wide stream fails at its magic.

#include <functional>
#include <string>

// How storage errors reach the user. The stream writers use the application's standard
// error box; the text exchange a message dialog with the Error icon and an OK button.
// Without an installed handler they go there through the window layer's Application (the
// headless backend records them), or to standard error when there is no Application.
// A handler installed here (tests, the command line) receives every message instead.
enum class TDictionaryErrorStyle { ErrorBox, MessageDialog };
using TDictionaryErrorBox = std::function<void(const std::string& message)>;
void SetDictionaryErrorBox(TDictionaryErrorBox box);
void ShowDictionaryError(const std::string& message,
                         TDictionaryErrorStyle style = TDictionaryErrorStyle::ErrorBox);

// Looks for an existing file for the name: the name itself when it has a folder part, then
// its file-name part in the executable's folder, then in the current folder. On success
// the name holds the path found; otherwise it is unchanged.
bool ResolveFileName(std::string& FileName);

// The backup of a file: its folder (the executable's folder for a bare name), its file-name
// part up to its last dot ("name." when it has none), "~" and the extension:
// "C:/Dict/Convert.lgf" -> "C:/Dict/Convert.~lgf", "Dict" -> "<exe folder>/Dict.~".
std::string BackupName(const std::string& FileName);
