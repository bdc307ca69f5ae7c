/*
 * Publishes and implements the panel, image, bevel and radio group. Each StaticClass builds its
 * class description once, on the first call, and links it to the parent class's. Setters store a
 * value and, where the peer has to follow, report the property by name through Changed. The image
 * and the radio group also own an object, a picture or a list, whose change callback leads back
 * into the control; they connect it in the constructor and disconnect it in the destructor.
 */
#include "platform/controls/ExtCtrls.h"

#include "platform/controls/Publish.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

std::span<const std::string_view> EnumIdentifiers(TPanelBevel) {
  static constexpr std::string_view names[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TBevelShape) {
  static constexpr std::string_view names[] = {"bsBox",      "bsFrame",     "bsTopLine", "bsBottomLine",
                                               "bsLeftLine", "bsRightLine", "bsSpacer"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TBevelStyle) {
  static constexpr std::string_view names[] = {"bsLowered", "bsRaised"};
  return names;
}

TClass TCustomPanel::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TCustomPanel>("TCustomPanel", TWinControl::StaticClass()).Build();
  return &info;
}

TClass TPanel::StaticClass() {
  // The publish helpers work on a named builder, so the description is put together in a lambda
  // instead of one chained expression. The static still gets its value in a single initialisation.
  static const TClassInfo info = [] {
    TClassBuilder<TPanel> b("TPanel", TCustomPanel::StaticClass());
    b.Property("Alignment", &TPanel::Alignment, &TPanel::SetAlignment)
        .Default(taCenter)
        .Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner)
        .Default(bvNone)
        .Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter)
        .Default(bvRaised)
        .Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth)
        .Default(1)
        .Property("BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle)
        .Default(bsNone);
    publish::Caption(b);
    publish::Color(b, clBtnFace);
    publish::Font(b);
    // The flag agrees with the TabStop a new panel has: false, as TWinControl sets it. TRadioGroup
    // passes true, because its constructor turns TabStop on.
    publish::Tab(b, false);
    publish::Mouse(b);
    b.Property("OnEnter", &TPanel::OnEnter)
        .Property("OnExit", &TPanel::OnExit)
        .Property("OnResize", &TPanel::OnResize);
    return b.Build();
  }();
  return &info;
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelInner(TPanelBevel v) {
  // There is no test for an equal value, so setting the same bevel again still notifies the peer.
  bevelInner_ = v;
  Changed("BevelInner");
}
void TCustomPanel::SetBevelOuter(TPanelBevel v) {
  bevelOuter_ = v;
  Changed("BevelOuter");
}

TClass TImage::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TImage> b("TImage", TGraphicControl::StaticClass());
    b.Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize)
        .Default(0)
        .Property("Center", &TImage::Center, &TImage::SetCenter)
        .Default(0)
        .Property("Picture", &TImage::Picture, &TImage::SetPicture)
        .Property("Proportional", &TImage::Proportional, &TImage::SetProportional)
        .Default(0)
        .Property("Stretch", &TImage::Stretch, &TImage::SetStretch)
        .Default(0)
        .Property("Transparent", &TImage::Transparent, &TImage::SetTransparent)
        .Default(0);
    publish::Mouse(b);
    return b.Build();
  }();
  return &info;
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
  // The callback captures this, so it must not outlive the image; the destructor clears it.
  picture_->OnChange = [this](TObject*) { pictureChanged(); };
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
  // picture_ is destroyed only after this body has run. Without the reset, a change reported
  // during that time would call into a partly destroyed image.
  picture_->OnChange = nullptr;
}

void TImage::pictureChanged() {
  Changed("Picture");
  // An empty picture has no size to take over, so the image keeps its bounds. With AutoSize on, a
  // 32 by 16 picture turns the initial 105 by 105 image into 32 by 16 at the same Left and Top.
  if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TImage::SetAutoSize(bool v) {
  autoSize_ = v;
  // Switching on fits the image to the picture it already holds; switching off leaves the size as
  // it is.
  if (v) pictureChanged();
}

TClass TBevel::StaticClass() {
  static const TClassInfo info = TClassBuilder<TBevel>("TBevel", TGraphicControl::StaticClass())
                                     .Property("Shape", &TBevel::Shape, &TBevel::SetShape)
                                     .Default(bsBox)
                                     .Property("Style", &TBevel::Style, &TBevel::SetStyle)
                                     .Default(bsLowered)
                                     .Build();
  return &info;
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape v) {
  shape_ = v;
  Changed("Shape");
}
void TBevel::SetStyle(TBevelStyle v) {
  style_ = v;
  Changed("Style");
}

TClass TCustomRadioGroup::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TCustomRadioGroup>("TCustomRadioGroup", TCustomGroupBox::StaticClass()).Build();
  return &info;
}

TClass TRadioGroup::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TRadioGroup> b("TRadioGroup", TCustomRadioGroup::StaticClass());
    publish::Caption(b);
    publish::Color(b, clBtnFace);
    b.Property("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
    publish::Font(b);
    b.Property("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex)
        .Default(-1)
        .Property("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
    publish::Tab(b, true);
    publish::Mouse(b);
    b.Property("OnEnter", &TRadioGroup::OnEnter).Property("OnExit", &TRadioGroup::OnExit);
    return b.Build();
  }();
  return &info;
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), items_(std::make_unique<TControlStrings>()) {
  items_->OnChanged = [this](TControlStrings::TChange, int, int) {
    // Only the count is checked: with ItemIndex 2, cutting three items to two gives -1, while an
    // index still in range stays even if its text changed. This reset does not call Click. While
    // loading, the index may have arrived before its items and must survive.
    if (!Loading() && itemIndex_ >= items_->Count()) itemIndex_ = -1;
    Changed("Items");
  };
  SetTabStop(true);
}

TCustomRadioGroup::~TCustomRadioGroup() {
  items_->OnChanged = nullptr;
}

void TCustomRadioGroup::SetItems(const rtl::TStrings* v) {
  // The pair brackets Assign so that replacing the whole list can count as one update. v is
  // dereferenced and must not be null.
  items_->BeginUpdate();
  items_->Assign(*v);
  items_->EndUpdate();
}

void TCustomRadioGroup::SetItemIndex(int v) {
  if (Loading()) {  // Items may follow in the stream
    // The value is stored unchecked, and neither the peer nor OnClick hears of it.
    itemIndex_ = v;
    return;
  }
  // An index outside the list means no selection: with three items, 3 becomes -1. The comparison
  // comes after this, so asking for 3 when nothing is selected does nothing.
  if (v < -1 || v >= items_->Count()) v = -1;
  if (v == itemIndex_) return;
  itemIndex_ = v;
  Changed("ItemIndex");
  // Click comes last, so an OnClick handler already reads the new ItemIndex.
  Click();
}

}  // namespace controls
