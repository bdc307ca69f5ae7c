/*
 * Keeps one check state per row in states_, in step with the rows of the list box. Row changes
 * arrive in itemsChanged, which adjusts the states before it calls the base class. User input from
 * ClickCheck or KeyDown goes through toggle to SetState and then fires OnClickCheck, while a
 * direct call to SetChecked or SetState changes the mark without that event.
 */
#include "platform/controls/CheckLst.h"

#include "platform/controls/Publish.h"
#include "platform/rtl/Exceptions.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

TClass TCheckListBox::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TCheckListBox> b("TCheckListBox", TCustomListBox::StaticClass());
    b.Property("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed).Default(0);
    publish::Color(b, clWindow);
    b.Property("Columns", &TCheckListBox::Columns, &TCheckListBox::SetColumns).Default(0);
    publish::Font(b);
    b.Property("ItemHeight", &TCheckListBox::ItemHeight, &TCheckListBox::SetItemHeight)
        .Default(16)
        .Property("Items", &TCheckListBox::Items, &TCheckListBox::SetItems)
        .Property("Sorted", &TCheckListBox::Sorted, &TCheckListBox::SetSorted)
        .Default(0);
    publish::Tab(b, true);
    b.Property("OnClickCheck", &TCheckListBox::OnClickCheck);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TCheckListBox::checkIndex(int index) const {
  // Tests against Count(), not states_.size(), so the indexing that follows relies on both being
  // equal.
  if (index < 0 || index >= Count()) throw rtl::EListError::IndexOutOfBounds(index);
}

bool TCheckListBox::Checked(int index) const {
  return State(index) == cbChecked;
}

void TCheckListBox::SetChecked(int index, bool value) {
  SetState(index, value ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckListBox::State(int index) const {
  checkIndex(index);
  return states_[static_cast<size_t>(index)];
}

void TCheckListBox::SetState(int index, TCheckBoxState value) {
  checkIndex(index);
  if (states_[static_cast<size_t>(index)] == value) return;
  states_[static_cast<size_t>(index)] = value;
  Changed("Checked");
}

void TCheckListBox::toggle(int index) {
  TCheckBoxState s = State(index);
  // With allowGrayed_ the cycle is unchecked, checked, grayed, unchecked; without it a checked row
  // goes straight back to unchecked. A grayed row becomes unchecked either way.
  SetState(index, s == cbUnchecked ? cbChecked : (s == cbChecked && allowGrayed_ ? cbGrayed : cbUnchecked));
  OnClickCheck(this);
}

void TCheckListBox::ClickCheck(int index) {
  // Comes first so that a bad index throws before the selection moves.
  checkIndex(index);
  SetItemIndex(index);
  toggle(index);
}

void TCheckListBox::KeyDown(Word& Key, TShiftState Shift) {
  TCustomListBox::KeyDown(Key, Shift);
  // Key is a reference and is read after the base call, so a change made to it there decides
  // whether the row toggles.
  if (Key == VK_SPACE && ItemIndex() >= 0) toggle(ItemIndex());
}

void TCheckListBox::itemsChanged(TControlStrings::TChange kind, int a, int b) {
  using C = TControlStrings::TChange;
  switch (kind) {
    case C::Insert:
      states_.insert(states_.begin() + a, cbUnchecked);
      break;
    case C::Delete:
      states_.erase(states_.begin() + a);
      break;
    case C::Exchange:
      std::swap(states_[static_cast<size_t>(a)], states_[static_cast<size_t>(b)]);
      break;
    case C::Put:
      break;
    default:
      // The remaining kinds of change don't say where a row went, so the marks start again, one
      // per current row.
      states_.assign(static_cast<size_t>(Count()), cbUnchecked);
      break;
  }
  TCustomListBox::itemsChanged(kind, a, b);
}

}  // namespace controls
