#pragma once
// Helpers shared by the dictionary tests: building columns and text rows, and a check
// of every invariant of the in-memory table.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "localiser/Dictionary.h"

namespace fwtest {

std::unique_ptr<TLanguage> MakeLanguage(const std::string& name, const std::string& caption = "",
                                        bool numbered = true, bool isRemark = false);
// Adds a column and returns the dictionary's own column object.
TLanguage* AddColumn(TItemSession& d, const std::string& name, bool isRemark = false);
// A text row, one text per column.
std::unique_ptr<TLanguageWord> Texts(std::initializer_list<std::string> texts);
TLanguageItem* Add(TItemSession& d, std::initializer_list<std::string> texts);

// A 1 x 1 BMP file image of 24 bits.
std::string TinyBitmap();

// Words of a column's word list in order.
std::vector<std::string> Words(TItemSession& d, int column);
// Texts of an entry, one per column ("" where it has none).
std::vector<std::string> EntryTexts(TItemSession& d, const TLanguageItem& entry);

// The state of a dictionary as text: every column's fields, every word list with the
// entry index of each row, every entry's positions.
std::string Snapshot(TItemSession& d);

// Empty when the table keeps invariants 1 to 6 (and LanguageCount), otherwise what is wrong.
std::string CheckInvariants(TItemSession& d);

}  // namespace fwtest
