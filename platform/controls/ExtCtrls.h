#pragma once
// Panel, image, bevel and radio group.

#include <memory>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

namespace controls {

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
std::span<const std::string_view> EnumIdentifiers(TPanelBevel);

class TCustomPanel : public TWinControl {
  FW_CLASS(TCustomPanel)
 public:
  explicit TCustomPanel(TComponent* AOwner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel v);
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel v);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v) { bevelWidth_ = v; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v) { borderStyle_ = v; }

 private:
  TAlignment alignment_ = taCenter;
  TPanelBevel bevelInner_ = bvNone;
  TPanelBevel bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  TBorderStyle borderStyle_ = bsNone;
};

class TPanel : public TCustomPanel {
  FW_CLASS(TPanel)
 public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

// A picture holder. Written as a root component (an empty bitmap, at 0, 0, 32 x 32) it
// gives exactly: "TPF0", 06 "TImage", 00, 04 "Left" 02 00, 03 "Top" 02 00, 05 "Width" 02 20,
// 06 "Height" 02 20, 0C "Picture.Data" 0A 0C 00 00 00 07 "TBitmap" 00 00 00 00, 00, 00.
class TImage : public TGraphicControl {
  FW_CLASS(TImage)
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(const TPicture* v) { picture_->Assign(v); }
  // On: the image takes its picture's size whenever the picture changes.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v) { center_ = v; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; }
  bool Proportional() const { return proportional_; }
  void SetProportional(bool v) { proportional_ = v; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; }

 private:
  void pictureChanged();
  std::unique_ptr<TPicture> picture_;
  bool autoSize_ = false;
  bool center_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
std::span<const std::string_view> EnumIdentifiers(TBevelShape);
enum TBevelStyle { bsLowered, bsRaised };
std::span<const std::string_view> EnumIdentifiers(TBevelStyle);

class TBevel : public TGraphicControl {
  FW_CLASS(TBevel)
 public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape v);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle v);

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// A group box of radio buttons, one per line of Items; ItemIndex is the checked one.
class TCustomRadioGroup : public TCustomGroupBox {
  FW_CLASS(TCustomRadioGroup)
 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;
  rtl::TStrings* Items() const { return items_.get(); }
  void SetItems(const rtl::TStrings* v);
  int ItemIndex() const { return itemIndex_; }
  // Selecting another row fires OnClick (not while loading).
  void SetItemIndex(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v) { columns_ = v; }

 private:
  std::unique_ptr<TControlStrings> items_;
  int itemIndex_ = -1;
  int columns_ = 1;
};

class TRadioGroup : public TCustomRadioGroup {
  FW_CLASS(TRadioGroup)
 public:
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};

}  // namespace controls
