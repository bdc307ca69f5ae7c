#pragma once
// TControl (anything with bounds inside a parent), TWinControl (a control that holds other
// controls and takes the keyboard) and TGraphicControl (one that does not).
//
// Bounds are in pixels relative to the parent's client area. Caption and Text are the same
// text under two names, as on the platform (a label publishes Caption, an edit field Text).
// Align lays a control out along its parent's client edges (top, bottom, left, right, then
// client) whenever the parent or an aligned control changes size, once loading is over.
// A control whose ParentFont is true follows its parent's font; setting its own font
// clears ParentFont.
// Anchors keep a control that is not aligned at its distances from the parent's edges when
// the parent changes size: akRight and akBottom keep the distance to the right and bottom
// edges (with akLeft or akTop too, the control grows instead of moving). The distances are
// taken once loading is over and whenever the control's bounds are set otherwise.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/Component.h"
#include "platform/controls/Backend.h"
#include "platform/controls/Graphics.h"

namespace controls {

using components::TComponent;
using components::TEvent;

using Word = uint16_t;
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
std::span<const std::string_view> EnumIdentifiers(TShiftStateItem);
using TShiftState = TSet<TShiftStateItem>;
using TKeyEvent = TEvent<TObject*, Word&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char&>;

inline constexpr Word VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_LEFT = 37,
                      VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
std::span<const std::string_view> EnumIdentifiers(TAlign);
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
std::span<const std::string_view> EnumIdentifiers(TAnchorKind);
using TAnchors = TSet<TAnchorKind>;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
std::span<const std::string_view> EnumIdentifiers(TAlignment);

using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                              mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

class TWinControl;
class TCustomForm;

class TControl : public TComponent {
  FW_CLASS(TControl)
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  virtual void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  virtual void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  virtual void SetClientWidth(int v) { SetWidth(v); }
  virtual void SetClientHeight(int v) { SetHeight(v); }

  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& v) { SetText(v); }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& v);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int v) { helpContext_ = v; }
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TFont* Font() const { return font_.get(); }
  void SetFont(const TFont* v) { font_->Assign(v); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);
  // Visible here and in every parent.
  bool Showing() const;

  TPeer* Peer() const { return peer_.get(); }
  bool HandleAllocated() const { return peer_ != nullptr || peerAsked_; }
  // Creates the peer (and its children's) if the control has none yet.
  virtual void HandleNeeded();
  virtual void DestroyHandle();

  // Fires OnClick (a button also sets its form's ModalResult first).
  virtual void Click();
  // What the user's click on the control does: Click for most controls; a check box
  // toggles, a radio button gets checked (each then fires OnClick through the change).
  virtual void UserClick() { Click(); }
  virtual void DblClick();

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* AParent) override;
  void Loaded() override;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;

 protected:
  // Tells the peer (if any) that a property changed.
  void Changed(std::string_view property);
  virtual void TextChanged() {}
  virtual void Resize();
  // The parent's font changed (or the control moved to another parent).
  void ParentFontChanged();
  void FontChanged();
  bool Loading() const { return ComponentState().Contains(components::csLoading); }
  // Sets the flag alone, without layout or events (a form starts hidden).
  void setVisibleFlag(bool v) { visible_ = v; }
  // Stores the text without TextChanged (a memo keeping its text in step with its lines).
  void setTextRaw(const std::string& v) {
    text_ = v;
    Changed("Text");
  }

 private:
  friend class TWinControl;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::string text_;
  std::string hint_;
  bool showHint_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  TCursor cursor_ = crDefault;
  int helpContext_ = 0;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  bool settingParentFont_ = false;
  // Distances to the parent's right and bottom client edges, kept for the anchors.
  int anchorRight_ = 0, anchorBottom_ = 0;
  bool anchoring_ = false;
  void updateAnchorRules();
  TWinControl* parent_ = nullptr;
  std::unique_ptr<TPeer> peer_;
  bool peerAsked_ = false;
};

class TWinControl : public TControl {
  FW_CLASS(TWinControl)
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // Raises rtl::EListError outside 0..ControlCount-1.
  TControl* Controls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // Position among the parent's windowed controls in tab order; -1 without a parent.
  int TabOrder() const;
  void SetTabOrder(int v);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  // The windowed child controls in tab order.
  const std::vector<TWinControl*>& TabList() const { return tabList_; }

  // What the user's key press does: fires OnKeyDown; the control then handles the key.
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  // Focus arrives or leaves (OnEnter / OnExit).
  virtual void DoEnter();
  virtual void DoExit();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void HandleNeeded() override;
  void DestroyHandle() override;
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  void Loaded() override;
  // Lays out the aligned child controls, then the anchored ones.
  void AlignControls();

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  bool tabStop_ = false;
  int pendingTabOrder_ = -1;
  bool aligning_ = false;  // children's SetBounds call back into AlignControls
};

class TGraphicControl : public TControl {
  FW_CLASS(TGraphicControl)
 public:
  explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
};

// The form a control sits on, or nullptr.
TCustomForm* GetParentForm(const TControl* control);

}  // namespace controls
