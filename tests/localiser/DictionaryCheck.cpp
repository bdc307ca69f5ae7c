/*
 * Helpers for dictionary tests: some build columns and entries in a TItemSession, others read its
 * state back as plain strings. Snapshot turns the whole state into one text, so two states can be
 * compared with a single string comparison. CheckInvariants walks the columns, their sorted word
 * lists and the entries, and reports where the links between them disagree.
 */
#include "tests/localiser/DictionaryCheck.h"
#include "platform/rtl/CompilerBugs.h"

#include <sstream>

namespace fwtest {

// An empty caption is replaced by the name, and the tag is derived from it: French gives -French:.
std::unique_ptr<TLanguage> MakeLanguage(const std::string& name, const std::string& caption, bool numbered,
                                        bool isRemark) {
  auto lang = std::make_unique<TLanguage>();
  lang->Name = name;
  lang->Caption = caption.empty() ? name : caption;
  lang->Tag = "-" + name + ":";
  lang->Numbered = numbered;
  lang->IsRemark = isRemark;
  return lang;
}

TLanguage* AddColumn(TItemSession& d, const std::string& name, bool isRemark) {
  auto lang = MakeLanguage(name, "", true, isRemark);
  // The caller gets the pointer returned by the dictionary; the local lang ends with this
  // function.
  return d.AddLanguage(lang);
}

std::unique_ptr<TLanguageWord> Texts(std::initializer_list<std::string> texts) {
  auto list = std::make_unique<TLanguageWord>();
  for (const auto& t : texts) list->Add(t);
  return list;
}

TLanguageItem* Add(TItemSession& d, std::initializer_list<std::string> texts) {
  // The list made by Texts lives only until the end of this statement.
  return d.AddEntry(*Texts(texts));
}

std::string TinyBitmap() {
  // The lengths are given because the data contains zero bytes, at which a plain literal would be
  // cut off. The four pieces add up to 14 + 24 + 16 + 4 = 58 bytes.
  std::string b = std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0", 14);
  b += std::string("\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0", 24);
  b += std::string(16, '\0');
  b += std::string("\x10\x20\x30\0", 4);
  return b;
}

std::vector<std::string> Words(TItemSession& d, int column) {
  std::vector<std::string> out;
  TOneLangList* list = d.WordList(column);
  for (int i = 0; i < list->Count(); ++i) out.push_back(list->Strings(i));
  return out;
}

std::vector<std::string> EntryTexts(TItemSession& d, const TLanguageItem& entry) {
  std::vector<std::string> out;
  for (int c = 0; c < d.GetLanguageCount(); ++c) {
    // Declared inside the loop, so no text can carry over from the column before.
    std::string text;
    entry.GetTextAt(c, text);
    out.push_back(text);
  }
  return out;
}

FW_GCC12_BUG105329_BEGIN
std::string Snapshot(TItemSession& d) {
  std::string out;
  for (int c = 0; c < d.GetLanguageCount(); ++c) {
    const TLanguage& l = *d.GetLanguages()->Language(c);
    out += "column " + std::to_string(c) + " " + l.Name + "|" + l.Caption + "|" + l.Tag + "|" +
           std::to_string(l.Index) + "|" + std::to_string(l.Numbered) + std::to_string(l.IsRemark) + "|" +
           std::to_string(l.Ordinal) + "|" + std::to_string(l.Width) + "|" + std::to_string(l.UserFlag) + ":";
    TOneLangList* list = d.WordList(c);
    // Each row is written as its word and the index of its entry: Save belonging to entry 2
    // appears as Save#2. Rows that change places or change their entry thus alter the text.
    for (int p = 0; p < list->Count(); ++p)
      out += " " + list->Word(p) + "#" + std::to_string(d.IndexOfEntry(list->Entry(p)));
    out += "\n";
  }
  for (int e = 0; e < d.EntryCount(); ++e) {
    out += "entry " + std::to_string(e) + ":";
    // The positions are the opposite direction of the rows above, from the entry to its row in
    // each column.
    for (int c = 0; c < d.GetLanguageCount(); ++c) out += " " + std::to_string(d.GetEntry(e)->PositionAt(c));
    out += "\n";
  }
  return out;
}
FW_GCC12_BUG105329_END

std::string CheckInvariants(TItemSession& d) {
  // Findings are collected rather than stopping at the first one; an empty result means that no
  // rule was found broken.
  std::ostringstream err;
  TLanguageList& langs = *d.GetLanguages();
  const int n = d.GetLanguageCount();
  if (langs.Count() != n) err << "LanguageCount " << n << " but " << langs.Count() << " columns; ";
  int languages = 0, remarks = 0;
  for (int i = 0; i < langs.Count(); ++i) {
    const TLanguage* lang = langs.Language(i);
    if (lang->Index != i) err << "column " << i << " has Index " << lang->Index << "; ";  // 1
    if (langs.Strings(i) != lang->Name) err << "row text of column " << i << " is not its Name; ";
    // Languages and remarks are counted separately, and unnumbered columns get -1 without using up
    // a number. Language, remark, unnumbered, language should have the ordinals 0, 0, -1, 1.
    const int ordinal = !lang->Numbered ? -1 : (lang->IsRemark ? remarks++ : languages++);
    if (lang->Ordinal != ordinal)
      err << "column " << i << " Ordinal " << lang->Ordinal << " not " << ordinal << "; ";  // 6
  }
  // Counts, for each column, the entries that claim a row in it; compared with the row counts at
  // the end.
  std::vector<int> owned(static_cast<std::size_t>(n), 0);
  for (int c = 0; c < n; ++c) {
    TOneLangList* list = nullptr;
    try {
      list = d.WordList(c);  // 2
    } catch (const std::exception&) {
      err << "no word list for column " << c << "; ";
      continue;
    }
    // Starts at 1 to compare with the row before, so lists of no or one row pass. Equal neighbours
    // are allowed.
    for (int p = 1; p < list->Count(); ++p)  // 5
      if (CompareWords(list->Word(p - 1), list->Word(p)) > 0)
        err << "column " << c << " unsorted at " << p << "; ";
    for (int p = 0; p < list->Count(); ++p) {
      const TLanguageItem* e = list->Entry(p);
      // The null test comes first, so the branch below may use e.
      if (e == nullptr || d.IndexOfEntry(e) == -1) {
        err << "row " << p << " of column " << c << " has no entry of the dictionary; ";
      } else if (e->PositionAt(c) != p) {
        err << "row " << p << " of column " << c << " points to an entry at " << e->PositionAt(c) << "; ";
      }
    }
  }
  for (int i = 0; i < d.EntryCount(); ++i) {
    const TLanguageItem* e = d.GetEntry(i);
    if (e->Dictionary != &d) err << "entry " << i << " names another dictionary; ";
    if (e->PositionCount() != n) {  // 3
      err << "entry " << i << " has " << e->PositionCount() << " positions; ";
      // With a wrong number of positions the columns cannot be checked one by one, so the entry is
      // left out of the counts too.
      continue;
    }
    for (int c = 0; c < n; ++c) {  // 4
      const int p = e->PositionAt(c);
      // -1 means that the entry has no row in this column, which is allowed.
      if (p == -1) continue;
      ++owned[static_cast<std::size_t>(c)];
      TOneLangList* list = d.WordList(c);
      // The range is tested first, so Entry is asked only for rows that exist.
      if (p < 0 || p >= list->Count() || list->Entry(p) != e)
        err << "entry " << i << " position " << p << " in column " << c << " is not its row; ";
    }
  }
  // Finds surplus rows that the link checks alone could miss: three rows for two entries are
  // reported here.
  for (int c = 0; c < n; ++c)
    if (owned[static_cast<std::size_t>(c)] != d.WordList(c)->Count())
      err << "column " << c << " has " << d.WordList(c)->Count() << " rows for "
          << owned[static_cast<std::size_t>(c)] << " entries; ";
  return err.str();
}

}  // namespace fwtest
