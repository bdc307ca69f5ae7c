#pragma once
// Progress bar and rich text field.

#include "platform/controls/StdCtrls.h"

namespace controls {

enum TProgressBarOrientation { pbHorizontal, pbVertical };
std::span<const std::string_view> EnumIdentifiers(TProgressBarOrientation);

// Position stays within Min..Max.
class TProgressBar : public TWinControl {
  FW_CLASS(TProgressBar)
 public:
  explicit TProgressBar(TComponent* AOwner);
  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Position() const { return position_; }
  void SetPosition(int v);
  int Step() const { return step_; }
  void SetStep(int v) { step_ = v; }
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool v) { smooth_ = v; }
  TProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TProgressBarOrientation v) { orientation_ = v; }
  void StepIt() { SetPosition(position_ + step_); }
  void StepBy(int delta) { SetPosition(position_ + delta); }

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
  bool smooth_ = false;
  TProgressBarOrientation orientation_ = pbHorizontal;
};

// A multi-line text whose caret moves are reported by OnSelectionChange. Positions count a
// line break as one character, as the platform's rich text field does.
class TCustomRichEdit : public TCustomMemo {
  FW_CLASS(TCustomRichEdit)
 public:
  explicit TCustomRichEdit(TComponent* AOwner) : TCustomMemo(AOwner) {}
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool v) { plainText_ = v; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { hideSelection_ = v; }

  TNotifyEvent OnSelectionChange;

 protected:
  void SelectionChange() override;
  int lineBreakLength() const override { return 1; }

 private:
  bool plainText_ = false;
  bool hideSelection_ = true;
};

class TRichEdit : public TCustomRichEdit {
  FW_CLASS(TRichEdit)
 public:
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
};

}  // namespace controls
