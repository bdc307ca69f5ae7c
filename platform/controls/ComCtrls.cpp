/*
 * Publishes the progress bar and the rich text classes and keeps the bar's range and position
 * consistent. SetMin and SetMax first repair the range, then send the old position through
 * SetPosition, which clamps it and reports a change. StepIt and StepBy take the same path, so a
 * step past either end stops at the limit.
 */
#include "platform/controls/ComCtrls.h"

#include <algorithm>

#include "platform/controls/Publish.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

std::span<const std::string_view> EnumIdentifiers(TProgressBarOrientation) {
  static constexpr std::string_view names[] = {"pbHorizontal", "pbVertical"};
  return names;
}

TClass TProgressBar::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TProgressBar> b("TProgressBar", TWinControl::StaticClass());
    // These defaults repeat the field initialisers in the header, such as 100 for max_ and 10 for
    // step_; change both together.
    b.Property("Min", &TProgressBar::Min, &TProgressBar::SetMin)
        .Default(0)
        .Property("Max", &TProgressBar::Max, &TProgressBar::SetMax)
        .Default(100)
        .Property("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation)
        .Default(pbHorizontal)
        .Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition)
        .Default(0)
        .Property("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth)
        .Default(0)
        .Property("Step", &TProgressBar::Step, &TProgressBar::SetStep)
        .Default(10);
    publish::Tab(b, false);
    return b.Build();
  }();
  return &info;
}

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 150, 16);
}

void TProgressBar::SetMin(int v) {
  min_ = v;
  // Pushes the other limit along so that min_ <= max_ holds, which std::clamp requires. From the
  // range 0..100 with position 30, SetMin(120) gives 120..120 and position 120.
  if (max_ < min_) max_ = min_;
  // Runs before Changed("Min"), so a position moved by the new limit is reported first.
  SetPosition(position_);
  Changed("Min");
}

void TProgressBar::SetMax(int v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  SetPosition(position_);
  Changed("Max");
}

void TProgressBar::SetPosition(int v) {
  // While loading, the value is taken as it stands, because the limits may not have been read yet:
  // a position of 150 would otherwise be cut to the initial maximum of 100.
  if (!Loading()) v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  Changed("Position");
}

TClass TCustomRichEdit::StaticClass() {
  // Adds no properties of its own to the table; TRichEdit publishes the ones declared in this
  // class.
  static const TClassInfo info =
      TClassBuilder<TCustomRichEdit>("TCustomRichEdit", TCustomMemo::StaticClass()).Build();
  return &info;
}

void TCustomRichEdit::SelectionChange() {
  // Caret moves caused by loading the text don't reach the handler.
  if (!Loading()) OnSelectionChange(this);
}

TClass TRichEdit::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TRichEdit> b("TRichEdit", TCustomRichEdit::StaticClass());
    b.Property("Alignment", &TRichEdit::Alignment, &TRichEdit::SetAlignment).Default(taLeftJustify);
    publish::Color(b, clWindow);
    publish::Font(b);
    b.Property("HideSelection", &TRichEdit::HideSelection, &TRichEdit::SetHideSelection)
        .Default(1)
        .Property("Lines", &TRichEdit::Lines, &TRichEdit::SetLines)
        .Property("MaxLength", &TRichEdit::MaxLength, &TRichEdit::SetMaxLength)
        .Default(0)
        .Property("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText)
        .Default(0)
        .Property("ReadOnly", &TRichEdit::ReadOnly, &TRichEdit::SetReadOnly)
        .Default(0)
        .Property("ScrollBars", &TRichEdit::ScrollBars, &TRichEdit::SetScrollBars)
        .Default(ssNone);
    publish::Tab(b, true);
    b.Property("WantReturns", &TRichEdit::WantReturns, &TRichEdit::SetWantReturns)
        .Default(1)
        .Property("WantTabs", &TRichEdit::WantTabs, &TRichEdit::SetWantTabs)
        .Default(0)
        .Property("WordWrap", &TRichEdit::WordWrap, &TRichEdit::SetWordWrap)
        .Default(1)
        .Property("OnChange", &TRichEdit::OnChange)
        .Property("OnSelectionChange", &TRichEdit::OnSelectionChange);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

}  // namespace controls
