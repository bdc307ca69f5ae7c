/*
 * Keeps a table of entries against language columns in step while words, entries and columns come
 * and go. Each column has its own word list, whose rows link back to entries, and an entry knows
 * its text in a column only as a position in that list. Changes to single words go through
 * InsertWord and RemoveWord, which also shift the positions of the other entries through
 * FPositions. One column index addresses FLanguages, FWordLists and FPositions alike, so a column
 * operation must change all three. Replacing an entry means deleting it and calling AddEntry,
 * which puts the new one at the end of FEntries.
 */
#include "localiser/Dictionary.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Program.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A list without rows counts as all empty too.
bool AllEmpty(const rtl::TStrings& texts) {
  for (int i = 0; i < texts.Count(); ++i)
    if (!texts.Strings(i).empty()) return false;
  return true;
}

}  // namespace

// ---- construction ----

TItemSession::TItemSession() : FLanguages(std::make_unique<TLanguageList>()) {
  for (int i = 1; i <= rtl::ParamCount(); ++i)
    if (rtl::UpperCase(rtl::ParamStr(i)) == "-LRDEBUG") DebugMode = true;
}

// The word lists go first because their rows refer to entries; the entries follow, last to first,
// and then the columns. FPositions, as a member, outlives this body and with it the entries.
TItemSession::~TItemSession() {
  for (auto it = FWordLists.rbegin(); it != FWordLists.rend(); ++it) it->reset();
  FWordLists.clear();
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) it->reset();
  FEntries.clear();
  FLanguages.reset();
}

// ---- helpers ----

void TItemSession::CheckLanguage(const TLanguage& lang, const std::string& shown) const {
  // The row at the column's own index is the likely match; any row will do.
  if (FLanguages->IsValidIndex(lang.Index) && rtl::SameText(FLanguages->Strings(lang.Index), lang.Name))
    return;
  if (!FLanguages->Exists(lang.Name)) throw ELangException("Language not registration.\r\nThis is " + shown);
}

TOneLangList* TItemSession::WordList(int index) const {
  if (index < 0 || index >= static_cast<int>(FWordLists.size()))
    throw rtl::EListError::IndexOutOfBounds(index);
  return FWordLists[static_cast<std::size_t>(index)].get();
}

// Raises on a bad index, for operations that need the entry; GetEntry answers null instead.
TLanguageItem* TItemSession::EntryAt(int EntryIndex) const {
  if (EntryIndex < 0 || EntryIndex >= static_cast<int>(FEntries.size()))
    throw rtl::EListError::IndexOutOfBounds(EntryIndex);
  return FEntries[static_cast<std::size_t>(EntryIndex)].get();
}

// Inserting rule: the word goes to the leftmost place among equal words, and every other
// entry at or after that place moves up by one.
void TItemSession::InsertWord(TLanguageItem& entry, int column, const std::string& text) {
  TOneLangList* list = WordList(column);
  const int p = list->Add(text);
  // With words at 0 to 2 and p = 1, the entries at 1 and 2 move to 2 and 3. The entry's own
  // position is set only afterwards, because the shift would otherwise carry an entry already in
  // the table on to 2.
  FPositions.ShiftUp(column, p);
  entry.SetPositionAt(column, p);
  list->SetEntry(p, &entry);
}

// Removing rule: every entry after the word moves down by one.
void TItemSession::RemoveWord(TLanguageItem& entry, int column, bool keepPosition) {
  const int p = entry.PositionAt(column);
  if (p == -1) return;
  WordList(column)->Delete(p);
  // With p = 1 the entry at position 2 moves to 1. The entry losing its word still holds 1, which
  // is not after p, so it stays put until it is reset below.
  FPositions.ShiftDown(column, p);
  if (!keepPosition) entry.SetPositionAt(column, -1);
}

// The words must leave the lists while the entry still exists, since its positions say which rows
// to delete and those rows point to it. The positions need no reset because the entry is destroyed
// right after.
void TItemSession::DestroyEntryAt(int EntryIndex) {
  TLanguageItem* entry = EntryAt(EntryIndex);
  for (int c = 0; c < FLanguageCount; ++c) RemoveWord(*entry, c, true);
  FEntries.erase(FEntries.begin() + EntryIndex);
}

// Texts that are all empty pass whatever their number, because AddEntry answers them with null.
// With three columns, two rows holding "a" and "b" raise, while two empty rows pass.
void TItemSession::CheckTextsFitColumns(const rtl::TStrings& Texts) const {
  if (!AllEmpty(Texts) && Texts.Count() != FLanguageCount)
    throw ELangException("Add no possible. Word not find.");
}

TLanguageItem* TItemSession::AppendEntry(std::unique_ptr<TLanguageItem> entry) {
  // Until it is attached, an entry takes no part in the column shifts, so its positions must
  // already be final here.
  entry->Dictionary = this;
  entry->Attach(FPositions);
  FEntries.push_back(std::move(entry));
  return FEntries.back().get();
}

// ---- queries ----

void TItemSession::GetWordOf(int Position, const TLanguage& Lang, std::string& Text) {
  Text.clear();
  CheckLanguage(Lang, Lang.Name);
  WordList(Lang.Index)->GetWord(Position, Text);
}

// The text stays empty when the entry has no word in the column; a bad entry index raises.
void TItemSession::GetEntryText(int EntryIndex, const TLanguage& Lang, std::string& Text) {
  Text.clear();
  CheckLanguage(Lang, Lang.Name);
  TLanguageItem* entry = EntryAt(EntryIndex);
  const int p = entry->PositionIn(Lang);
  if (p != -1) WordList(Lang.Index)->GetWord(p, Text);
}

int TItemSession::WordCount(const TLanguage& Lang) {
  CheckLanguage(Lang, Lang.Name);
  return WordList(Lang.Index)->Count();
}

int TItemSession::EntryCount() {
  return static_cast<int>(FEntries.size());
}

int TItemSession::GetLanguageCount() {
  return FLanguageCount;
}

TLanguageList* TItemSession::GetLanguages() {
  return FLanguages.get();
}

// Does not check the column's name as the other queries do; only an index outside the word lists
// raises.
int TItemSession::WordPosition(const std::string& Word, const TLanguage& Lang) {
  return WordList(Lang.Index)->IndexOf(Word);
}

TLanguageItem* TItemSession::FindEntry(const std::string& Word, const TLanguage& Lang) {
  CheckLanguage(Lang, Lang.Caption);
  TOneLangList* list = WordList(Lang.Index);
  const int p = list->IndexOf(Word);
  return p == -1 ? nullptr : list->Entry(p);
}

// Answers null for a column or position out of range, so callers may probe without a check.
TLanguageItem* TItemSession::EntryAtPosition(int Position, const TLanguage& Lang) {
  if (Lang.Index < 0 || Lang.Index >= FLanguageCount) return nullptr;
  TOneLangList* list = WordList(Lang.Index);
  if (Position < 0 || Position >= list->Count()) return nullptr;
  return list->Entry(Position);
}

TLanguageItem* TItemSession::GetEntry(int EntryIndex) {
  if (EntryIndex < 0 || EntryIndex >= static_cast<int>(FEntries.size())) return nullptr;
  return FEntries[static_cast<std::size_t>(EntryIndex)].get();
}

// A linear search by address, so its cost grows with the number of entries; -1 when absent.
int TItemSession::IndexOfEntry(const TLanguageItem* Entry) {
  for (std::size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].get() == Entry) return static_cast<int>(i);
  return -1;
}

// ---- columns ----

TLanguage* TItemSession::AddLanguage(std::unique_ptr<TLanguage>& Lang) {
  if (!Lang || FLanguages->Exists(Lang->Name)) return nullptr;
  // Kept as a plain pointer because Lang is empty once the list has taken the column over.
  TLanguage* lang = Lang.get();
  FWordLists.push_back(std::make_unique<TOneLangList>());
  lang->Index = FLanguages->AddLanguage(std::move(Lang));
  FPositions.InsertColumn(lang->Index);
  Modified = true;
  ++FLanguageCount;
  RenumberLanguages(*FLanguages);
  NumberLanguages(*FLanguages);
  return lang;
}

void TItemSession::UpdateLanguage(TLanguage& Lang, const TLanguage& NewValues) {
  CheckLanguage(Lang, Lang.Caption);
  const int row = FLanguages->IndexOf(Lang.Name);
  // The change goes to the dictionary's own column, also when a copy names it.
  TLanguage* own = FLanguages->Language(row);
  // Columns are found by name, letter case aside: a second column of one name could never
  // be told apart, and a file holding one would not open again.
  const int taken = FLanguages->IndexOf(NewValues.Name);
  // Finding the column's own row is allowed, so a change of letter case in the name, or of the tag
  // alone, goes through.
  if (taken != -1 && taken != row)
    throw ELangException("Language already registration.\r\nThis is " + NewValues.Name);
  // Taken by value first: NewValues may be the column itself.
  const std::string name = NewValues.Name, tag = NewValues.Tag, caption = NewValues.Caption;
  const bool numbered = NewValues.Numbered, isRemark = NewValues.IsRemark, userFlag = NewValues.UserFlag;
  // The name is held twice, as the row's string and in the column itself. Lookups search the
  // string and compare it with the column's Name, so both must change together.
  FLanguages->SetStrings(row, name);
  own->Name = name;
  own->Tag = tag;
  own->Caption = caption;
  own->Numbered = numbered;
  own->IsRemark = isRemark;
  own->UserFlag = userFlag;
  NumberLanguages(*FLanguages);
  RenumberLanguages(*FLanguages);
  if (&NewValues != own) own->Image.AssignGraphic(NewValues.Image);  // no size bound here
  Modified = true;
}

void TItemSession::DeleteLanguage(const TLanguage& Lang) {
  CheckLanguage(Lang, Lang.Caption);
  // Copied because Lang may be destroyed below, before the last use of its index.
  const int column = Lang.Index;
  if (!FLanguages->IsValidIndex(column)) throw rtl::EListError::IndexOutOfBounds(column);
  // Entries that had a text only in this column go with it.
  std::vector<std::unique_ptr<TLanguageItem>> kept;
  kept.reserve(FEntries.size());
  for (auto& entry : FEntries) {
    bool other = false;
    // When column 1 goes, an entry with positions -1, 4, -1 is dropped and one with 2, 4, -1 is
    // kept. An entry without a text anywhere is dropped as well.
    for (int c = 0; c < FLanguageCount && !other; ++c) other = c != column && entry->PositionAt(c) != -1;
    if (other) kept.push_back(std::move(entry));
  }
  // Destroys the entries not kept. Their words need no RemoveWord, since they stood only in the
  // word list that is erased whole below and no other column has to shift.
  FEntries = std::move(kept);
  FPositions.DeleteColumn(column);
  FWordLists.erase(FWordLists.begin() + column);
  FLanguages->Delete(column);  // may destroy Lang itself
  --FLanguageCount;
  RenumberLanguages(*FLanguages);
  NumberLanguages(*FLanguages);
  Modified = true;
}

void TItemSession::ExchangeLanguages(int Index1, int Index2) {
  if (Index1 == Index2) return;
  // Both indexes are checked before the first exchange, so a bad one leaves the columns as they
  // were.
  for (int index : {Index1, Index2})
    if (!FLanguages->IsValidIndex(index))
      throw ELangException("Language not registration.\r\nThis is Number " + rtl::IntToStr(index));
  // Entries keep their position numbers; the position columns change places along with the word
  // lists those numbers refer to.
  FPositions.ExchangeColumns(Index1, Index2);
  Modified = true;
  FLanguages->Exchange(Index1, Index2);
  std::swap(FWordLists[static_cast<std::size_t>(Index1)], FWordLists[static_cast<std::size_t>(Index2)]);
  RenumberLanguages(*FLanguages);
  NumberLanguages(*FLanguages);
}

// ---- entries ----

TLanguageItem* TItemSession::AddEntry(const rtl::TStrings& Texts) {
  if (AllEmpty(Texts)) return nullptr;
  CheckTextsFitColumns(Texts);
  auto entry = std::make_unique<TLanguageItem>();
  entry->InitPositions(FLanguageCount);
  entry->Dictionary = this;
  // The new entry is not in the table yet, so the shifts pass it over.
  for (int c = 0; c < FLanguageCount; ++c) {
    // An empty text gets no word: "Yes", "", "Ja" adds a word to columns 0 and 2 and leaves column
    // 1 without one.
    const std::string text = Texts.Strings(c);
    if (!text.empty()) InsertWord(*entry, c, text);
  }
  TLanguageItem* added = AppendEntry(std::move(entry));
  Modified = true;
  return added;
}

void TItemSession::DeleteWord(const std::string& Word, const TLanguage& Lang) {
  CheckLanguage(Lang, Lang.Caption);
  TOneLangList* list = WordList(Lang.Index);
  // Equal words may belong to several entries, and each goes with its texts in all columns. The
  // position is looked up afresh on every pass because each deletion shifts the rows.
  int p = 0;
  while (list->Find(Word, p)) DeleteEntryAt(p, Lang);
  Modified = true;
}

void TItemSession::DeleteEntryAt(int Position, const TLanguage& Lang) {
  CheckLanguage(Lang, Lang.Caption);
  TLanguageItem* entry = WordList(Lang.Index)->Entry(Position);
  // Should the entry not be in the list, the index is -1 and DeleteEntry raises before anything
  // changes.
  DeleteEntry(IndexOfEntry(entry));
}

void TItemSession::DeleteEntry(int EntryIndex) {
  DestroyEntryAt(EntryIndex);
  Modified = true;
}

TLanguageItem* TItemSession::ReplaceEntryAt(int Position, const TLanguage& Lang, const rtl::TStrings& Texts) {
  // Texts that are all empty pass this check, so the call then only deletes and returns null.
  CheckTextsFitColumns(Texts);  // before the old entry goes
  DeleteEntryAt(Position, Lang);
  return AddEntry(Texts);
}

// However many entries hold the word, one new entry takes their place; it is added even when none
// did.
TLanguageItem* TItemSession::ReplaceWord(const std::string& Word, const TLanguage& Lang,
                                         const rtl::TStrings& Texts) {
  CheckTextsFitColumns(Texts);
  DeleteWord(Word, Lang);
  return AddEntry(Texts);
}

TLanguageItem* TItemSession::ReplaceEntry(int EntryIndex, const rtl::TStrings& Texts) {
  CheckTextsFitColumns(Texts);
  DeleteEntry(EntryIndex);
  return AddEntry(Texts);
}

// ---- remarks ----

TLanguageItem* TItemSession::SetRemarks(int EntryIndex, const rtl::TStrings& Texts) {
  bool any = false;
  // Every remark row is read here, so a short Texts fails before anything changes.
  for (int c = 0; c < FLanguageCount; ++c)
    if (FLanguages->Language(c)->IsRemark && !Texts.Strings(c).empty()) any = true;
  // At least one remark text is required; DeleteRemarks is the way to clear them all.
  if (!any) throw ELangException("Add no possible. Remark not find.");
  TLanguageItem* entry = EntryAt(EntryIndex);
  for (int c = 0; c < FLanguageCount; ++c) {
    if (!FLanguages->Language(c)->IsRemark) continue;
    // The old remark goes even when the new text is empty. Its position is reset to -1, so that a
    // column given no new text reads as having none.
    RemoveWord(*entry, c, false);
    const std::string text = Texts.Strings(c);
    if (!text.empty()) InsertWord(*entry, c, text);
  }
  Modified = true;
  return entry;
}

// The entry stays in the list, even when its remarks were its only texts.
void TItemSession::DeleteRemarks(int EntryIndex) {
  TLanguageItem* entry = EntryAt(EntryIndex);
  for (int c = 0; c < FLanguageCount; ++c)
    if (FLanguages->Language(c)->IsRemark) RemoveWord(*entry, c, false);
  Modified = true;
}

// Lang only serves to find the entry and need not be a remark column; the remarks in all remark
// columns go.
void TItemSession::DeleteRemarksAt(int Position, const TLanguage& Lang) {
  if (!FLanguages->Exists(Lang.Name))
    throw ELangException("Remark not registration.\r\nThis is " + Lang.Caption);
  TLanguageItem* entry = WordList(Lang.Index)->Entry(Position);
  DeleteRemarks(IndexOfEntry(entry));
}

// ---- clearing ----

void TItemSession::ClearEntries() {
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) it->reset();
  FEntries.clear();
  FPositions.ClearSlots();
  for (auto& list : FWordLists) list->Clear();
}

// The entries go while their columns still exist. The count is reset by hand because the column
// loops run on FLanguageCount, not on the list sizes.
void TItemSession::ClearAll() {
  ClearEntries();
  FWordLists.clear();
  FLanguages->Clear();
  FPositions.Clear();
  FLanguageCount = 0;
}

// ---- low-level text changes ----

// An entry index outside the list, or a column outside the columns, changes nothing: the
// entry has no text there.
void TItemSession::RemoveText(int EntryIndex, int LangIndex) {
  TLanguageItem* entry = GetEntry(EntryIndex);
  if (entry == nullptr || LangIndex < 0 || LangIndex >= FLanguageCount || entry->PositionAt(LangIndex) == -1)
    return;
  // The entry stays even when this was its last text, so entry indexes remain valid for a
  // following InsertText.
  RemoveWord(*entry, LangIndex, false);
  Modified = true;
}

void TItemSession::InsertText(int EntryIndex, int LangIndex, const std::string& Text) {
  TLanguageItem* entry = GetEntry(EntryIndex);
  // A column that already has a text is left alone, since a second word would leave the first in
  // the list with no position leading to it.
  if (entry == nullptr || LangIndex < 0 || LangIndex >= FLanguageCount || entry->PositionAt(LangIndex) != -1)
    return;
  InsertWord(*entry, LangIndex, Text);
  Modified = true;
}

void RemoveTextAt(TItemSession& Dictionary, int EntryIndex, int LangIndex) {
  Dictionary.RemoveText(EntryIndex, LangIndex);
}

void InsertTextAt(TItemSession& Dictionary, int EntryIndex, int LangIndex, const std::string& Text) {
  Dictionary.InsertText(EntryIndex, LangIndex, Text);
}

// The old text must go first, because InsertText passes over a column that is still occupied.
// Other columns of the entry keep their texts.
void ReplaceTextAt(TItemSession& Dictionary, int EntryIndex, int LangIndex, const std::string& Text) {
  RemoveTextAt(Dictionary, EntryIndex, LangIndex);
  InsertTextAt(Dictionary, EntryIndex, LangIndex, Text);
}
