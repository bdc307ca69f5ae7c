#pragma once
// A list box whose rows carry a check mark. The user toggles a row's mark by clicking its
// check area (ClickCheck: the row is selected first) or with the space key on the selected
// row (KeyDown, after OnKeyDown); each toggle then fires OnClickCheck. Check marks follow
// their rows through insertions, deletions and exchanges; sorting clears them.

#include <vector>

#include "platform/controls/StdCtrls.h"

namespace controls {

class TCheckListBox : public TCustomListBox {
  FW_CLASS(TCheckListBox)
 public:
  explicit TCheckListBox(TComponent* AOwner);
  // Raise rtl::EListError "List index out of bounds (%d)" outside the rows.
  bool Checked(int index) const;
  void SetChecked(int index, bool value);
  TCheckBoxState State(int index) const;
  void SetState(int index, TCheckBoxState value);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }

  // The user's click into the check area of a row.
  void ClickCheck(int index);
  void KeyDown(Word& Key, TShiftState Shift) override;

  TNotifyEvent OnClickCheck;

 protected:
  void itemsChanged(TControlStrings::TChange kind, int a, int b) override;

 private:
  void checkIndex(int index) const;
  void toggle(int index);
  std::vector<TCheckBoxState> states_;
  bool allowGrayed_ = false;
};

}  // namespace controls
