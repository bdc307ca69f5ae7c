/*
 * Carries the columns and entries of a dictionary and decides where an entry's positions are kept.
 * An entry starts with them in FOwn; Attach moves them into a slot of a shared position table and
 * Detach brings them back, while the accessors test FTable to find the current store. An entry
 * holds no text: its position leads to a row of the column's word list. List operations here leave
 * Index and Ordinal alone, so RenumberLanguages and NumberLanguages have to follow a change of
 * rows.
 */
#include "localiser/DictionaryModel.h"

#include <utility>

#include "localiser/Dictionary.h"
#include "platform/rtl/SysUtils.h"

// ---- TLanguage ----

TLanguage::~TLanguage() = default;

void TLanguage::SetImage(const TLanguagePicture* Source) {
  if (Source == nullptr || Source == &Image) return;
  Image.AssignGraphic(*Source);
  if (Image.Height > 32) Image.Height = 32;
  if (Image.Width > 32) Image.Width = 32;
}

void TLanguage::Assign(const TLanguage& source) {
  if (&source == this) return;
  Name = source.Name;
  Tag = source.Tag;
  Caption = source.Caption;
  Numbered = source.Numbered;
  IsRemark = source.IsRemark;
  Index = source.Index;
  Ordinal = source.Ordinal;
  Image.AssignGraphic(source.Image);
}

// ---- TLanguageList ----

TLanguageList::~TLanguageList() {
  // Once the base destructor runs, this override is out of reach, so the columns are deleted here.
  TLanguageList::Clear();
}

void TLanguageList::Clear() {
  for (int i = Count() - 1; i >= 0; --i) {
    delete Language(i);
    // No row may keep a pointer to a deleted column while the base list clears.
    PutObject(i, nullptr);
  }
  rtl::TStringList::Clear();
}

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

int TLanguageList::AddLanguage(std::unique_ptr<TLanguage> lang) {
  // Copied first, because lang is null after release() and the order in which arguments are
  // evaluated is not fixed.
  const std::string name = lang->Name;
  return AddObject(name, lang.release());
}

// ---- TLanguageWord ----

void TLanguageWord::Reset(int n) {
  Clear();
  for (int i = 0; i < n; ++i) Add("");
}

// ---- TLanguageItem ----

TLanguageItem::~TLanguageItem() {
  // Touches the table, which therefore has to outlive its attached entries.
  if (FTable != nullptr) FTable->FreeSlot(FSlot);
}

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

void TLanguageItem::GetText(const TLanguage& lang, std::string& text) const {
  text.clear();
  // The name only decides whether to go on; the row comes from lang.Index, which must be the
  // column's index in this dictionary.
  if (Dictionary == nullptr || !Dictionary->GetLanguages()->Exists(lang.Name)) return;
  GetTextAt(lang.Index, text);
}

void TLanguageItem::GetTextAt(int langIndex, std::string& text) const {
  text.clear();
  if (Dictionary == nullptr) return;
  const int position = PositionAt(langIndex);
  if (position == -1) return;
  text = Dictionary->WordList(langIndex)->Word(position);
}

void TLanguageItem::Attach(TPositionTable& table) {
  if (FTable == &table) return;
  Detach();
  // FTable is set only after the slot exists, so a failed allocation leaves the entry with its own
  // positions.
  FSlot = table.AllocSlot(FOwn);
  FTable = &table;
  FOwn.clear();
}

void TLanguageItem::Detach() {
  if (FTable == nullptr) return;
  FOwn.resize(static_cast<std::size_t>(FTable->ColumnCount()));
  // Copied before FreeSlot, after which the slot no longer belongs to this entry.
  for (int c = 0; c < FTable->ColumnCount(); ++c) FOwn[static_cast<std::size_t>(c)] = FTable->Get(c, FSlot);
  FTable->FreeSlot(FSlot);
  FTable = nullptr;
  FSlot = -1;
}

// ---- unit functions ----

void RenumberLanguages(TLanguageList& list) {
  for (int i = 0; i < list.Count(); ++i) list.Language(i)->Index = i;
}

// Numbered language, numbered remark, unnumbered column, numbered language get 0, 0, -1, 1.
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
