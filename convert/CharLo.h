#pragma once
// Conversion rules: the rule record and the ordered list that owns the rules. A rule's
// position in the list is its identity everywhere (display row, settings key, order of
// matching), so the list never reorders anything by itself.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TFormRule;

// One rule: a pattern matched against the key of each property line, and what to do
// with a matching property (delete it, or replace it by the key and `Lines`).
class TCharacterItem {
 public:
  std::string Title;
  std::string PropertyName;  // always upper-cased (a to z only) by whoever writes it
  bool Checked = false;
  bool IncludeSubString = false;   // false: the pattern must stand at the start of the key
  bool Action = false;             // true: delete; false: replace
  std::vector<std::string> Lines;  // replacement lines, used only when Action is false
  // A rule of the project rules file that addresses properties by object and value
  // (FormRules.h); when set, PropertyName, IncludeSubString, Action and Lines are unused.
  std::shared_ptr<const TFormRule> Form;
};

// The rule list. It owns its rules; Delete hands the rule back instead of freeing it.
class TCharactersList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  // The rule at a position; a position outside 0..Count-1 raises the list index error.
  TCharacterItem* Items(int index) const;
  // Appends a rule at the end and returns its position.
  int Add(std::unique_ptr<TCharacterItem> item);
  // Removes the entry at a position and gives the rule to the caller, who decides when it ends.
  [[nodiscard]] std::unique_ptr<TCharacterItem> Delete(int index);
  // Moves every rule of `other` to the end of this list, in their order, leaving `other`
  // empty; linear in the rules moved.
  void AppendAll(TCharactersList& other);
  // Frees every rule with its lines, then empties the list.
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TCharacterItem>> FItems;
};

// The process's one rule list; exists between InitCharLo and FinalizeCharLo.
extern TCharactersList* CharactersList;
void InitCharLo();
void FinalizeCharLo();

// Appends the four rules of a first start: delete Flat, CharSet, HotTrack, OldCreateOrder.
void AppendDefaultRules(TCharactersList& list);

// True when at least one rule takes part in conversions.
bool AnyRuleChecked(const TCharactersList& list);
