#pragma once
// The binary dictionary stream. Its readers and writers are members of TItemSession
// (DictionaryStream.cpp); files by name are DictionaryFiles.h, error reporting
// DictionaryErrors.h (both included here for the stream's users).
//
// Binary dictionary stream (tagged values as in form streams: 00 end of list, 01 list,
// 02/03/04 integer of 1/2/4 bytes, 06 string up to 255 bytes, 0C longer string, 12 UTF-16
// string, 08/09 false/true, 0A binary block), five sections and nothing around them:
//   1. magic     the string "LRstream"
//   2. columns   01, per column Name, Caption, Tag (strings), Index (integer), Numbered,
//                IsRemark (booleans), Width (integer), UserFlag (boolean), 00
//   3. entries   01, per entry 01 and one position per column (integer, -1 for none) 00, 00
//   4. words     per column 01, its words with line breaks encoded, 00; in word-list order,
//                unless decoding would reorder them (see StoredOrder in the .cpp)
//   5. pictures  01, per column "N" for a remark column, else "Y" and the column's picture
//                record ("TPF0" ... TImage ..., LanguagePicture.h), 00
// The wide form writes every string as UTF-16 with its line breaks unencoded; the readers
// accept only the 8-bit form, so a wide stream fails at its magic.

#include "localiser/DictionaryErrors.h"
#include "localiser/DictionaryFiles.h"
