/*
 * Stores conversion rules as owning pointers, so a rule keeps its address while the vector grows
 * or positions shift. Add, Delete and AppendAll pass that ownership on by move. InitCharLo must
 * run before the shared list is used.
 */
#include "convert/CharLo.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

TCharactersList* CharactersList = nullptr;

TCharacterItem* TCharactersList::Items(int index) const {
  if (index < 0 || index >= Count()) throw rtl::EListError::IndexOutOfBounds(index);
  return FItems[static_cast<size_t>(index)].get();
}

int TCharactersList::Add(std::unique_ptr<TCharacterItem> item) {
  FItems.push_back(std::move(item));
  return Count() - 1;
}

std::unique_ptr<TCharacterItem> TCharactersList::Delete(int index) {
  if (index < 0 || index >= Count()) throw rtl::EListError::IndexOutOfBounds(index);
  auto item = std::move(FItems[static_cast<size_t>(index)]);
  // The moved-from slot holds null until erased; later rules then move down one position.
  FItems.erase(FItems.begin() + index);
  return item;
}

void TCharactersList::AppendAll(TCharactersList& other) {
  FItems.reserve(FItems.size() + other.FItems.size());
  for (auto& item : other.FItems) FItems.push_back(std::move(item));
  other.FItems.clear();
}

void InitCharLo() {
  if (!CharactersList) CharactersList = new TCharactersList;
}

void FinalizeCharLo() {
  delete CharactersList;
  // Lets a second call delete nothing and a later InitCharLo build a new list.
  CharactersList = nullptr;
}

void AppendDefaultRules(TCharactersList& list) {
  static constexpr struct {
    const char* title;
    const char* pattern;
  } kDefaults[] = {
      {"Delete property Flat", "Flat ="},
      {"Delete property CharSet", "CharSet ="},
      {"Delete property HotTrack", "HotTrack ="},
      {"Delete property OldCreateOrder", "OldCreateOrder ="},
  };
  for (const auto& d : kDefaults) {
    auto rule = std::make_unique<TCharacterItem>();
    rule->Title = d.title;
    // Matching folds only the key to upper case, so a small letter left here would match nothing.
    rule->PropertyName = rtl::UpperCase(d.pattern);
    rule->Checked = true;
    // Lets "CHARSET =" match inside the key "Font.Charset =" too, not just at its start.
    rule->IncludeSubString = true;
    rule->Action = true;
    list.Add(std::move(rule));
  }
}

bool AnyRuleChecked(const TCharactersList& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items(i)->Checked) return true;
  return false;
}
