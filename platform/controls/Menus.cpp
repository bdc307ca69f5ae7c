/*
 * Builds menus as a tree of items: an item lists its sub-items and points back to its parent, and
 * the menu hangs off a hidden root item. Insert and Remove change both links together, and adding,
 * deleting and moving go through them. Changes that affect the display climb to the root to reach
 * the menu's OnChange. Freeing follows component ownership first; an item without an owner is
 * freed by its parent item.
 */
#include "platform/controls/Menus.h"

#include <algorithm>

#include "platform/components/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

namespace {
[[noreturn]] void menuIndexError() {
  throw rtl::EMenuError("Menu index out of range");
}
}  // namespace

// Checked and GroupIndex precede RadioItem, so when values are set in this order SetRadioItem
// already knows both and can clear the right siblings.
TClass TMenuItem::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TMenuItem>("TMenuItem", TComponent::StaticClass())
          .Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck)
          .Default(0)
          .Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
          .Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
          .Default(0)
          .Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault)
          .Default(0)
          .Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
          .Default(1)
          .Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex)
          .Default(0)
          .Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
          .Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem)
          .Default(0)
          .Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut)
          .Default(0)
          .Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
          .Default(1)
          .Property("OnClick", &TMenuItem::OnClick)
          .Build();
  return &info;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  Destroying();
  if (parent_) parent_->Remove(this);
  // Sub-items that have an owner go with it; the others go with their item.
  std::vector<TMenuItem*> items;
  // items_ is emptied first and each parent_ cleared before freeing; otherwise the sub-item's
  // destructor would call Remove on this half-destroyed item.
  items.swap(items_);
  for (TMenuItem* i : items) {
    i->parent_ = nullptr;
    if (!i->Owner()) components::Free(i);
  }
}

void TMenuItem::changed() {
  if (TMenu* m = GetParentMenu()) m->OnChange(m);
}

void TMenuItem::SetCaption(const std::string& v) {
  if (caption_ == v) return;
  caption_ = v;
  changed();
}

void TMenuItem::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  if (v && radioItem_) turnSiblingsOff();
  changed();
}

void TMenuItem::SetRadioItem(bool v) {
  if (radioItem_ == v) return;
  radioItem_ = v;
  if (checked_ && v) turnSiblingsOff();
  changed();
}

// Writes checked_ directly, so the siblings send no OnChange of their own; the caller sends one
// for the whole group. Without a parent there is no group.
void TMenuItem::turnSiblingsOff() {
  if (!parent_) return;
  for (TMenuItem* i : parent_->items_)
    if (i != this && i->radioItem_ && i->groupIndex_ == groupIndex_) i->checked_ = false;
}

void TMenuItem::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  changed();
}

void TMenuItem::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  changed();
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) menuIndexError();
  return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
  Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item->parent_) throw rtl::EMenuError("Menu inserted twice");
  if (index < 0 || index > Count()) menuIndexError();
  items_.insert(items_.begin() + index, item);
  // parent_ must be set before turnSiblingsOff, which finds the siblings through it. The newly
  // inserted radio item wins over one already checked.
  item->parent_ = this;
  if (item->checked_ && item->radioItem_) item->turnSiblingsOff();
  changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) throw rtl::EMenuError("Sub-menu is not in menu");
  items_.erase(it);
  item->parent_ = nullptr;
  changed();
}

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) menuIndexError();
  Remove(items_[static_cast<size_t>(index)]);
}

// The loop ends because the destructor takes the item out of items_ through Remove.
void TMenuItem::Clear() {
  while (!items_.empty()) components::Free(items_.back());
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TMenuItem::MenuIndex() const {
  return parent_ ? parent_->IndexOf(this) : -1;
}

void TMenuItem::SetMenuIndex(int v) {
  if (!parent_) return;
  int count = parent_->Count();
  if (v < 0) v = 0;
  if (v >= count) v = count - 1;
  if (v == MenuIndex()) return;
  // v is the final position. With four items, moving item 1 to 9 clamps to 3; Remove leaves three,
  // so inserting at 3 appends. The parent is kept in p because Remove clears parent_.
  TMenuItem* p = parent_;
  p->Remove(this);
  p->Insert(v, this);
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  return i->menu_;
}

void TMenuItem::Click() {
  // Toggled first so the handler sees the new check state.
  if (autoCheck_) SetChecked(!checked_);
  OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // A top item names the menu as its parent, hiding the root; SetParentComponent maps the menu
  // back to that root.
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* AParent) {
  if (parent_) parent_->Remove(this);
  if (auto* m = dynamic_cast<TMenu*>(AParent))
    m->Items()->Add(this);
  else if (auto* i = dynamic_cast<TMenuItem*>(AParent))
    i->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // Passes on only direct sub-items owned by root; deeper ones are reached by asking each sub-item
  // in turn.
  for (TMenuItem* i : items_)
    if (i->Owner() == root) proc(i);
}

TClass TMenu::StaticClass() {
  static const TClassInfo info = TClassBuilder<TMenu>("TMenu", TComponent::StaticClass()).Build();
  return &info;
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(this)) {
  items_->menu_ = this;
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  items_->GetChildren(proc, root);
}

TClass TMainMenu::StaticClass() {
  static const TClassInfo info = TClassBuilder<TMainMenu>("TMainMenu", TMenu::StaticClass()).Build();
  return &info;
}

}  // namespace controls
