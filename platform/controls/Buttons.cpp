/*
 * Publishes the properties of two glyph buttons in class tables and runs the latching of the tool
 * button. Each StaticClass builds its table on the first call and hands out the same pointer
 * afterwards. A user's click on a TSpeedButton enters through UserClick, which settles the down
 * state in SetDown before Click runs. SetDown walks the parent's controls, so buttons exclude each
 * other only under the same parent.
 */
#include "platform/controls/Buttons.h"

#include "platform/controls/Publish.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

std::span<const std::string_view> EnumIdentifiers(TBitBtnKind) {
  // The names follow the order of the enumerators, so a new enumerator needs its name at the same
  // position. Static storage keeps the returned span valid after the call.
  static constexpr std::string_view names[] = {"bkCustom", "bkOK",    "bkCancel", "bkHelp",   "bkYes", "bkNo",
                                               "bkClose",  "bkAbort", "bkRetry",  "bkIgnore", "bkAll"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TButtonLayout) {
  static constexpr std::string_view names[] = {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};
  return names;
}

TClass TBitBtn::StaticClass() {
  static const TClassInfo info = TClassBuilder<TBitBtn>("TBitBtn", TButton::StaticClass())
                                     .Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph)
                                     .Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind)
                                     .Default(bkCustom)
                                     .Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout)
                                     .Default(blGlyphLeft)
                                     .Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin)
                                     .Default(-1)
                                     .Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs)
                                     .Default(1)
                                     .Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing)
                                     .Default(4)
                                     .Build();
  return &info;
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(std::make_unique<TBitmap>()) {
  glyph_->OnChange = [this](TObject*) { Changed("Glyph"); };
}

TBitBtn::~TBitBtn() {
  // glyph_ is destroyed only after this body, so its callback, which captures this, is detached
  // first.
  glyph_->OnChange = nullptr;
}

TClass TSpeedButton::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TSpeedButton> b("TSpeedButton", TGraphicControl::StaticClass());
    b.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp)
        .Default(0)
        .Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex)
        .Default(0)
        .Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown)
        .Default(0);
    publish::Caption(b);
    b.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(0);
    publish::Font(b);
    b.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph)
        .Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs)
        .Default(1);
    publish::Mouse(b);
    return b.Build();
  }();
  return &info;
}

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetDown(bool v) {
  // Without a group a button can't latch: with groupIndex_ 0 a request for true becomes false.
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  if (!v && !allowAllUp_ && !Loading()) return;  // one of the group stays down
  down_ = v;
  if (v && Parent()) {
    // The siblings' down_ is cleared directly, since SetDown(false) would refuse it for a button
    // whose allowAllUp_ is false.
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* s = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
          s && s != this && s->groupIndex_ == groupIndex_)
        s->down_ = false;
  }
  Changed("Down");
}

void TSpeedButton::UserClick() {
  // An up button goes down; a down one goes up only with allowAllUp_. Otherwise SetDown(true)
  // finds nothing to change, yet Click still follows.
  if (groupIndex_ != 0) SetDown(!down_ || !allowAllUp_);
  Click();
}

}  // namespace controls
