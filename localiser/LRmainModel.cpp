/*
 * Holds the dictionary's data model: the languages, one word list per language, and the entries
 * that tie words together across languages. An entry stores one position per language; GetTextAt
 * uses it as a row number in that language's word list. Positions live in the entry itself until
 * Attach moves them to a slot of a shared TPositionTable, and Detach brings them back.
 * TLanguage::Index selects the column, so RenumberLanguages has to run after the language list
 * changes order or length and before texts are looked up by language.
 */
#include "localiser/LRmainModel.h"

#include <utility>

#include "localiser/LRmainSession.h"
#include "platform/rtl/SysUtils.h"

// ---- TLanguage ----

TLanguage::TLanguage() = default;

TLanguage::~TLanguage() = default;

void TLanguage::Assign(const TLanguage& source) {
  if (&source == this) return;
  Name = source.Name;
  Tag = source.Tag;
  Caption = source.Caption;
  Numbered = source.Numbered;
  IsRemark = source.IsRemark;
  Index = source.Index;
  Ordinal = source.Ordinal;
}

// ---- TLanguageList ----

TLanguageList::~TLanguageList() {
  TLanguageList::Clear();
}

// The list owns its TLanguage objects. Each slot is set to null right after its object is deleted,
// so no dangling pointer is left when the base class clears the rows.
void TLanguageList::Clear() {
  for (int i = Count() - 1; i >= 0; --i) {
    delete Language(i);
    PutObject(i, nullptr);
  }
  rtl::TStringList::Clear();
}

// The index is checked first, so a bad one raises before anything is deleted.
void TLanguageList::Delete(int index) {
  CheckIndex(index);
  delete Language(index);
  rtl::TStringList::Delete(index);
}

void TLanguageList::Exchange(int index1, int index2) {
  rtl::TStringList::Exchange(index1, index2);
}

bool TLanguageList::Exists(const std::string& name) const {
  return IndexOf(name) != -1;
}

TLanguage* TLanguageList::Language(int index) const {
  return static_cast<TLanguage*>(GetObject(index));
}

// Takes ownership. The name is copied before release() because the order in which arguments are
// evaluated is not fixed, and lang may already be empty when its name is read.
int TLanguageList::AddLanguage(std::unique_ptr<TLanguage> lang) {
  const std::string name = lang->Name;
  return AddObject(name, lang.release());
}

// ---- TOneLangList ----

TOneLangList::~TOneLangList() = default;

void TOneLangList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) throw rtl::EListError::IndexOutOfBounds(index);
}

std::string TOneLangList::Get(int index) const {
  return Word(index);
}

// The reference stays valid while other rows are inserted or exchanged, since each row is a
// separate heap object and only pointers move. It ends when this row is deleted.
const std::string& TOneLangList::Word(int index) const {
  CheckIndex(index);
  return FRows[static_cast<std::size_t>(index)]->word;
}

TLanguageItem* TOneLangList::Entry(int index) const {
  CheckIndex(index);
  return FRows[static_cast<std::size_t>(index)]->entry;
}

void TOneLangList::SetEntry(int index, TLanguageItem* entry) {
  CheckIndex(index);
  FRows[static_cast<std::size_t>(index)]->entry = entry;
}

// Refused on a sorted list, because a changed word could break the order that Find depends on.
void TOneLangList::Put(int index, const std::string& s) {
  if (FSorted) throw rtl::EListError::SortedListError();
  CheckIndex(index);
  FRows[static_cast<std::size_t>(index)]->word = s;
}

rtl::TObject* TOneLangList::GetObject(int index) const {
  return Entry(index);
}

// Null is accepted and unlinks the row; an object of another class raises before the row is
// touched.
void TOneLangList::PutObject(int index, rtl::TObject* object) {
  CheckIndex(index);
  auto* entry = dynamic_cast<TLanguageItem*>(object);
  if (object != nullptr && entry == nullptr)
    throw ELangException("This object is not TLanguageItem.\r\nThis is " + object->ClassName());
  FRows[static_cast<std::size_t>(index)]->entry = entry;
}

// Does not check the index: callers pass one from 0 to GetCount().
int TOneLangList::InsertRow(int index, const std::string& s, TLanguageItem* entry) {
  auto row = std::make_unique<Row>();
  row->word = s;
  row->entry = entry;
  FRows.insert(FRows.begin() + index, std::move(row));
  return index;
}

int TOneLangList::Add(const std::string& s) {
  return AddObject(s, nullptr);
}

// On a sorted list Find supplies the place even when the word is absent. Duplicates are accepted,
// and a new one goes in front of its equals.
int TOneLangList::AddObject(const std::string& s, rtl::TObject* object) {
  auto* entry = dynamic_cast<TLanguageItem*>(object);
  if (object != nullptr && entry == nullptr)
    throw ELangException("This object is not TLanguageItem.\r\nThis is " + object->ClassName());
  int position = GetCount();
  if (FSorted) Find(s, position);
  return InsertRow(position, s, entry);
}

void TOneLangList::Insert(int index, const std::string& s) {
  if (FSorted) throw rtl::EListError::SortedListError();
  if (index < 0 || index > GetCount()) throw rtl::EListError::IndexOutOfBounds(index);
  InsertRow(index, s, nullptr);
}

void TOneLangList::Delete(int index) {
  CheckIndex(index);
  FRows.erase(FRows.begin() + index);
}

void TOneLangList::Clear() {
  FRows.clear();
}

void TOneLangList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FRows[static_cast<std::size_t>(index1)], FRows[static_cast<std::size_t>(index2)]);
}

// Both branches return the first of several equal words, and -1 when there is none.
int TOneLangList::IndexOf(const std::string& s) const {
  if (FSorted) {
    int position = 0;
    return Find(s, position) ? position : -1;
  }
  // While a reader fills the list unsorted, fall back to a scan.
  for (int i = 0; i < GetCount(); ++i)
    if (CompareWords(FRows[static_cast<std::size_t>(i)]->word, s) == 0) return i;
  return -1;
}

// Must give the same order as Find, or a binary search over rows sorted with it would miss words.
int TOneLangList::CompareStrings(const std::string& a, const std::string& b) const {
  return CompareWords(a, b);
}

// Binary search for the leftmost match: on equality it notes the hit and goes on to the left. In
// a, b, b, c a search for b tests row 1, then row 0, and ends with position 1. Without a match,
// position is where s would be inserted, which is GetCount() when s is greater than all rows.
bool TOneLangList::Find(const std::string& s, int& position) const {
  int lo = 0;
  int hi = GetCount() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareWords(FRows[static_cast<std::size_t>(mid)]->word, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  position = lo;
  return found;
}

// Sorts only when switching from unsorted to sorted; switching off leaves the rows in their
// present order.
void TOneLangList::SetSorted(bool value) {
  if (value && !FSorted) Sort();
  FSorted = value;
}

void TOneLangList::GetWord(int position, std::string& text) const {
  text.clear();
  if (position < 0 || position >= GetCount())
    throw ELangException("Element have this index not find.\r\n Index:" + rtl::IntToStr(position));
  text = FRows[static_cast<std::size_t>(position)]->word;
}

// ---- TLanguageWord ----

void TLanguageWord::Reset(int n) {
  Clear();
  for (int i = 0; i < n; ++i) Add("");
}

// ---- TLanguageItem ----

TLanguageItem::~TLanguageItem() {
  if (FTable != nullptr) FTable->FreeSlot(FSlot);
}

// Appends to the entry's own positions, so calls with 2 and then 1 leave three. An attached entry
// has as many positions as its table has columns and cannot grow alone.
void TLanguageItem::InitPositions(int n) {
  if (n <= 0) return;
  if (FTable != nullptr)
    throw ELangException("An entry of a dictionary has one position per column.\r\nThis is " +
                         rtl::IntToStr(n));
  FOwn.insert(FOwn.end(), static_cast<std::size_t>(n), TPositionTable::kNone);
}

int TLanguageItem::PositionCount() const {
  return FTable != nullptr ? FTable->ColumnCount() : static_cast<int>(FOwn.size());
}

void TLanguageItem::CheckPosition(int langIndex) const {
  if (langIndex < 0 || langIndex >= PositionCount()) throw rtl::EListError::IndexOutOfBounds(langIndex);
}

int TLanguageItem::PositionAt(int langIndex) const {
  CheckPosition(langIndex);
  return FTable != nullptr ? FTable->Get(langIndex, FSlot) : FOwn[static_cast<std::size_t>(langIndex)];
}

void TLanguageItem::SetPositionAt(int langIndex, int position) {
  CheckPosition(langIndex);
  if (FTable != nullptr)
    FTable->Set(langIndex, FSlot, position);
  else
    FOwn[static_cast<std::size_t>(langIndex)] = position;
}

// The language is looked up by name, but the text is read through lang.Index, so that index must
// be current. An unknown language gives an empty text.
void TLanguageItem::GetText(const TLanguage& lang, std::string& text) const {
  text.clear();
  if (Dictionary == nullptr || !Dictionary->GetLanguages()->Exists(lang.Name)) return;
  GetTextAt(lang.Index, text);
}

// A position of -1 means no word in this language and gives an empty text. An index out of range
// raises, but only when a dictionary is set.
void TLanguageItem::GetTextAt(int langIndex, std::string& text) const {
  text.clear();
  if (Dictionary == nullptr) return;
  const int position = PositionAt(langIndex);
  if (position == -1) return;
  text = Dictionary->WordList(langIndex)->Word(position);
}

// The slot is filled from FOwn, so a previous table must be detached first: Detach copies its
// values back there.
void TLanguageItem::Attach(TPositionTable& table) {
  if (FTable == &table) return;
  Detach();
  FSlot = table.AllocSlot(FOwn);
  FTable = &table;
  FOwn.clear();
}

// The values are copied out before the slot is freed; afterwards the entry works on its own again.
void TLanguageItem::Detach() {
  if (FTable == nullptr) return;
  FOwn.resize(static_cast<std::size_t>(FTable->ColumnCount()));
  for (int c = 0; c < FTable->ColumnCount(); ++c) FOwn[static_cast<std::size_t>(c)] = FTable->Get(c, FSlot);
  FTable->FreeSlot(FSlot);
  FTable = nullptr;
  FSlot = -1;
}

// ---- unit functions ----

void RenumberLanguages(TLanguageList& list) {
  for (int i = 0; i < list.Count(); ++i) list.Language(i)->Index = i;
}

// Languages and remarks are counted separately, each from 0. Numbered language, numbered remark,
// numbered language, unnumbered gives 0, 0, 1, -1.
void NumberLanguages(TLanguageList& list) {
  int languages = 0;
  int remarks = 0;
  for (int i = 0; i < list.Count(); ++i) {
    TLanguage* lang = list.Language(i);
    if (lang->Numbered && !lang->IsRemark)
      lang->Ordinal = languages++;
    else if (lang->Numbered && lang->IsRemark)
      lang->Ordinal = remarks++;
    else
      lang->Ordinal = -1;
  }
}
