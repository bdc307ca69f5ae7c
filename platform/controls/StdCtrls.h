#pragma once
// The standard controls: label, edit field, memo, push button, check box, radio button,
// group box, list box, combo box, static text; and TControlStrings, the string list behind
// Items and Lines that tells its control of every change.

#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/rtl/Classes.h"

namespace controls {

class TControlStrings : public rtl::TStringList {
 public:
  enum class TChange { Insert, Delete, Clear, Exchange, Put, Other };
  // kind, first and second row (Insert/Delete/Put: the row; Exchange: both rows).
  std::function<void(TChange, int, int)> OnChanged;

  void Put(int index, const std::string& s) override;
  int Add(const std::string& s) override;
  int AddObject(const std::string& s, rtl::TObject* object) override;
  void Insert(int index, const std::string& s) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  void Sort() override;
  // Changes between BeginUpdate and EndUpdate are told once, as Other.
  void BeginUpdate() { ++updating_; }
  void EndUpdate();

 private:
  void tell(TChange kind, int a, int b = -1);
  int depth_ = 0;
  int updating_ = 0;
  bool pending_ = false;
};

class TCustomLabel : public TGraphicControl {
  FW_CLASS(TCustomLabel)
 public:
  explicit TCustomLabel(TComponent* AOwner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  // On: the label takes the size of its caption (measured by the backend) whenever the
  // caption changes; a right-justified label keeps its right edge.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v) { showAccelChar_ = v; }
  TControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TControl* v) { focusControl_ = v; }

  // The caption is measured again once loading is over, in the font the label then has
  // (a form file's width was measured in the designer's font).
  void Loaded() override;

 protected:
  void TextChanged() override;
  void adjustBounds();

 private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  TControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  FW_CLASS(TLabel)
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

class TCustomEdit : public TWinControl {
  FW_CLASS(TCustomEdit)
 public:
  explicit TCustomEdit(TComponent* AOwner);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char v) { passwordChar_ = v; }
  // The selection, in characters from the start of the text.
  int SelStart() const { return selStart_; }
  void SetSelStart(int v);
  int SelLength() const { return selLength_; }
  void SetSelLength(int v);

  TNotifyEvent OnChange;

 protected:
  void TextChanged() override;
  virtual void Change();
  virtual void SelectionChange() {}
  virtual int textLength() const { return static_cast<int>(Text().size()); }

 private:
  int maxLength_ = 0;
  bool readOnly_ = false;
  char passwordChar_ = 0;
  int selStart_ = 0;
  int selLength_ = 0;
};

class TEdit : public TCustomEdit {
  FW_CLASS(TEdit)
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
std::span<const std::string_view> EnumIdentifiers(TScrollStyle);

// A multi-line text: Lines and Text stay in step (Text is the lines joined by CR LF).
class TCustomMemo : public TCustomEdit {
  FW_CLASS(TCustomMemo)
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  rtl::TStrings* Lines() const { return lines_.get(); }
  void SetLines(const rtl::TStrings* v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v) { wantTabs_ = v; }
  // The zero-based line that holds the character at a text position (-1: the selection's
  // start), as the platform's line-from-character query answers.
  int LineFromChar(int position) const;
  // The caret's line: LineFromChar(-1).
  int CaretLine() const { return LineFromChar(-1); }

 protected:
  void TextChanged() override;
  int textLength() const override;
  // Characters a line break counts in text positions (CR LF: 2).
  virtual int lineBreakLength() const { return 2; }

 private:
  void linesChanged();
  std::unique_ptr<TControlStrings> lines_;
  TAlignment alignment_ = taLeftJustify;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  bool syncing_ = false;
};

class TMemo : public TCustomMemo {
  FW_CLASS(TMemo)
 public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

class TButtonControl : public TWinControl {
  FW_CLASS(TButtonControl)
 public:
  explicit TButtonControl(TComponent* AOwner);
};

class TButton : public TButtonControl {
  FW_CLASS(TButton)
 public:
  explicit TButton(TComponent* AOwner);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  // Sets the form's ModalResult to the button's (also mrNone), then fires OnClick.
  void Click() override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
std::span<const std::string_view> EnumIdentifiers(TCheckBoxState);

// Changing the state (by code or by the user) fires OnClick, except while loading.
class TCustomCheckBox : public TButtonControl {
  FW_CLASS(TCustomCheckBox)
 public:
  explicit TCustomCheckBox(TComponent* AOwner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState v);
  // Unchecked -> checked (-> grayed when allowed) -> unchecked.
  void Toggle();
  void UserClick() override { Toggle(); }

 private:
  TAlignment alignment_ = taRightJustify;
  bool allowGrayed_ = false;
  TCheckBoxState state_ = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
  FW_CLASS(TCheckBox)
 public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

// Checking a radio button unchecks the other radio buttons of its parent and fires OnClick.
class TRadioButton : public TButtonControl {
  FW_CLASS(TRadioButton)
 public:
  explicit TRadioButton(TComponent* AOwner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  void UserClick() override { SetChecked(true); }

 private:
  TAlignment alignment_ = taRightJustify;
  bool checked_ = false;
};

class TCustomGroupBox : public TWinControl {
  FW_CLASS(TCustomGroupBox)
 public:
  explicit TCustomGroupBox(TComponent* AOwner);
};

class TGroupBox : public TCustomGroupBox {
  FW_CLASS(TGroupBox)
 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

class TCustomListBox : public TWinControl {
  FW_CLASS(TCustomListBox)
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;
  rtl::TStrings* Items() const { return items_.get(); }
  void SetItems(const rtl::TStrings* v);
  // The selected row, -1 for none; an index outside the rows selects none.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v) { itemHeight_ = v; }
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool v) { items_->SetSorted(v); }
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v) { multiSelect_ = v; }
  int Columns() const { return columns_; }
  void SetColumns(int v) { columns_ = v; }
  int Count() const { return items_->Count(); }

 protected:
  // The rows changed (flags kept per row follow them).
  virtual void itemsChanged(TControlStrings::TChange kind, int a, int b);

 private:
  std::unique_ptr<TControlStrings> items_;
  int itemIndex_ = -1;
  int itemHeight_ = 16;
  bool multiSelect_ = false;
  int columns_ = 0;
};

class TListBox : public TCustomListBox {
  FW_CLASS(TListBox)
 public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
std::span<const std::string_view> EnumIdentifiers(TComboBoxStyle);

class TCustomComboBox : public TWinControl {
  FW_CLASS(TCustomComboBox)
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  rtl::TStrings* Items() const { return items_.get(); }
  void SetItems(const rtl::TStrings* v);
  // Selecting a row shows its text (no OnChange); a text set or typed selects the row that
  // shows exactly it, or none (OnChange).
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v) { style_ = v; }
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool v) { items_->SetSorted(v); }
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v) { dropDownCount_ = v; }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v; }

  TNotifyEvent OnChange;

 protected:
  void TextChanged() override;

 private:
  std::unique_ptr<TControlStrings> items_;
  int itemIndex_ = -1;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  int maxLength_ = 0;
};

class TComboBox : public TCustomComboBox {
  FW_CLASS(TComboBox)
 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };
std::span<const std::string_view> EnumIdentifiers(TStaticBorderStyle);

class TStaticText : public TWinControl {
  FW_CLASS(TStaticText)
 public:
  explicit TStaticText(TComponent* AOwner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; }
  TStaticBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TStaticBorderStyle v) { borderStyle_ = v; }

 private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TStaticBorderStyle borderStyle_ = sbsNone;
};

}  // namespace controls
