/*
 * Declares two buttons that each own a bitmap for their glyph and keep their settings in plain
 * fields. The setters defined here store the value and do nothing more, apart from SetGlyph, which
 * assigns into the owned bitmap. The latching rules of the tool button sit in SetDown and
 * UserClick, which read groupIndex_ and allowAllUp_ when they run.
 */
#pragma once
// Buttons with a glyph: TBitBtn (a push button) and TSpeedButton (a tool button).

#include <memory>

#include "platform/controls/StdCtrls.h"

namespace controls {

enum TBitBtnKind {
  bkCustom,
  bkOK,
  bkCancel,
  bkHelp,
  bkYes,
  bkNo,
  bkClose,
  bkAbort,
  bkRetry,
  bkIgnore,
  bkAll
};
// The parameter has no name because only its type matters: it picks the overload for the enum.
std::span<const std::string_view> EnumIdentifiers(TBitBtnKind);
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
std::span<const std::string_view> EnumIdentifiers(TButtonLayout);

class TBitBtn : public TButton {
  FW_CLASS(TBitBtn)
 public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;
  TBitmap* Glyph() const { return glyph_.get(); }
  // Assigns into the existing bitmap instead of replacing it, so the pointer from Glyph() and the
  // OnChange hook set in the constructor stay in place.
  void SetGlyph(const TBitmap* v) { glyph_->Assign(v); }
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind v) { kind_ = v; }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v) { layout_ = v; }
  int Margin() const { return margin_; }
  void SetMargin(int v) { margin_ = v; }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v) { numGlyphs_ = v; }
  int Spacing() const { return spacing_; }
  void SetSpacing(int v) { spacing_ = v; }

 private:
  std::unique_ptr<TBitmap> glyph_;
  TBitBtnKind kind_ = bkCustom;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int numGlyphs_ = 1;
  int spacing_ = 4;
};

class TSpeedButton : public TGraphicControl {
  FW_CLASS(TSpeedButton)
 public:
  explicit TSpeedButton(TComponent* AOwner);
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(const TBitmap* v) { glyph_->Assign(v); }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  // Down buttons of the same GroupIndex (non-zero) exclude each other.
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v) { allowAllUp_ = v; }
  bool Flat() const { return flat_; }
  void SetFlat(bool v) { flat_ = v; }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v) { numGlyphs_ = v; }
  void UserClick() override;

 private:
  std::unique_ptr<TBitmap> glyph_;
  // 0 means no group: SetDown then turns a request for true into false.
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  int numGlyphs_ = 1;
};

}  // namespace controls
