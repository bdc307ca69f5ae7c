/*
 * Implements the standard controls: labels, edits, memos, buttons, check and radio buttons, list
 * and combo boxes. Setters store a value, keep dependent state such as selection or size in range,
 * and announce changes through Changed. TControlStrings reports list edits to the control that
 * holds it, which then adjusts its text or selected row. While a form loads, change events and
 * label measuring are held back, because the properties arrive one at a time. A memo keeps its
 * text twice, as one string and as lines, and either side updates the other under a guard flag.
 */
#include "platform/controls/StdCtrls.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Publish.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

// The argument only selects the overload. Each name's position must equal its enumerator's value,
// and the static array keeps the returned span valid.
std::span<const std::string_view> EnumIdentifiers(TScrollStyle) {
  static constexpr std::string_view names[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TCheckBoxState) {
  static constexpr std::string_view names[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TComboBoxStyle) {
  static constexpr std::string_view names[] = {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                                               "csOwnerDrawVariable"};
  return names;
}
std::span<const std::string_view> EnumIdentifiers(TStaticBorderStyle) {
  static constexpr std::string_view names[] = {"sbsNone", "sbsSingle", "sbsSunken"};
  return names;
}

// --- TControlStrings ---

void TControlStrings::tell(TChange kind, int a, int b) {
  // depth_ above 0 means a base-class operation is running; an overridden step it calls is silent,
  // since the outer operation reports the result once. It is tested before updating_, so such
  // steps do not mark a pending change either.
  if (depth_ > 0) return;
  if (updating_ > 0) {
    pending_ = true;
    return;
  }
  if (OnChanged) OnChanged(kind, a, b);
}

void TControlStrings::EndUpdate() {
  // A surplus EndUpdate does nothing, and nested blocks report only when the outermost ends. The
  // changes collapse into one Other without positions: three Adds in a block give a single call
  // with -1, -1.
  if (updating_ > 0 && --updating_ == 0 && pending_) {
    pending_ = false;
    if (OnChanged) OnChanged(TChange::Other, -1, -1);
  }
}

void TControlStrings::Put(int index, const std::string& s) {
  ++depth_;
  try {
    TStringList::Put(index, s);
  } catch (...) {
    // Without this step a failed Put would leave depth_ raised, and the list would stay silent
    // from then on.
    --depth_;
    throw;
  }
  --depth_;
  tell(TChange::Put, index);
}

int TControlStrings::Add(const std::string& s) {
  return AddObject(s, nullptr);
}

int TControlStrings::AddObject(const std::string& s, rtl::TObject* object) {
  int before = Count();
  ++depth_;
  int at;
  try {
    at = TStringList::AddObject(s, object);
  } catch (...) {
    --depth_;
    throw;
  }
  --depth_;
  // If the base call adds no row, the count is unchanged and there is no Insert to report. at is
  // the position the base list chose, which in a sorted list need not be the last.
  if (Count() != before) tell(TChange::Insert, at);
  return at;
}

void TControlStrings::Insert(int index, const std::string& s) {
  ++depth_;
  try {
    TStringList::Insert(index, s);
  } catch (...) {
    --depth_;
    throw;
  }
  --depth_;
  tell(TChange::Insert, index);
}

void TControlStrings::Delete(int index) {
  ++depth_;
  try {
    TStringList::Delete(index);
  } catch (...) {
    --depth_;
    throw;
  }
  --depth_;
  tell(TChange::Delete, index);
}

void TControlStrings::Clear() {
  ++depth_;
  TStringList::Clear();
  --depth_;
  tell(TChange::Clear, -1);
}

void TControlStrings::Exchange(int index1, int index2) {
  ++depth_;
  try {
    TStringList::Exchange(index1, index2);
  } catch (...) {
    --depth_;
    throw;
  }
  --depth_;
  tell(TChange::Exchange, index1, index2);
}

void TControlStrings::Sort() {
  ++depth_;
  TStringList::Sort();
  --depth_;
  // Sorting moves rows in ways two positions cannot describe, so it is reported as Other; a list
  // box then drops its selection.
  tell(TChange::Other, -1);
}

// --- TCustomLabel ---

TClass TCustomLabel::StaticClass() {
  // The TCustom class describes only its name and parent; the properties are published by the
  // concrete class below it.
  static const TClassInfo info =
      TClassBuilder<TCustomLabel>("TCustomLabel", TGraphicControl::StaticClass()).Build();
  return &info;
}

TClass TLabel::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TLabel> b("TLabel", TCustomLabel::StaticClass());
    b.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment)
        .Default(taLeftJustify)
        .Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize)
        .Default(1);
    publish::Caption(b);
    publish::Color(b, clBtnFace);
    b.Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
    publish::Font(b);
    b.Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar)
        .Default(1)
        .Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent)
        .Default(0)
        .Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap)
        .Default(0);
    publish::Mouse(b);
    return b.Build();
  }();
  return &info;
}

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Changed("Alignment");
}
void TCustomLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  adjustBounds();
}
void TCustomLabel::SetWordWrap(bool v) {
  wordWrap_ = v;
  Changed("WordWrap");
  adjustBounds();
}
void TCustomLabel::SetTransparent(bool v) {
  transparent_ = v;
  Changed("Transparent");
}

void TCustomLabel::Loaded() {
  // The base runs first: adjustBounds does nothing while Loading() is true, and the call after it
  // makes up for the measuring skipped during the load.
  TGraphicControl::Loaded();
  adjustBounds();
}

void TCustomLabel::TextChanged() {
  adjustBounds();
}

void TCustomLabel::adjustBounds() {
  if (!autoSize_ || Loading()) return;
  TTextFlags flags;
  if (wordWrap_) flags.Include(TTextFlag::WordBreak);
  // A wrapped label is measured at its present width and only its height changes; otherwise 0 is
  // passed as the width and both sizes follow the text.
  TSize size = CurrentBackend().MeasureText(*Font(), Caption(), wordWrap_ ? Width() : 0, flags);
  int left = Left();
  // Keeps the right edge in place. With Left 10, Width 65 and a text 40 wide, left becomes 35 and
  // the edge stays at 75.
  if (alignment_ == taRightJustify && !wordWrap_) left += Width() - size.cx;
  SetBounds(left, Top(), wordWrap_ ? Width() : size.cx, size.cy);
}

// --- TCustomEdit ---

TClass TCustomEdit::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TCustomEdit>("TCustomEdit", TWinControl::StaticClass()).Build();
  return &info;
}

TClass TEdit::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TEdit> b("TEdit", TCustomEdit::StaticClass());
    publish::Color(b, clWindow);
    publish::Font(b);
    b.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength)
        .Default(0)
        .Property("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly)
        .Default(0);
    publish::Tab(b, true);
    b.Property("Text", &TEdit::Text, &TEdit::SetText).Property("OnChange", &TEdit::OnChange);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  // The colour and tab stop set here match the defaults TEdit and TMemo publish; the two have to
  // be changed together.
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
}

void TCustomEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  Changed("ReadOnly");
}

void TCustomEdit::SetSelStart(int v) {
  int length = textLength();
  if (v < 0) v = 0;
  if (v > length) v = length;
  // Moving the start collapses the selection, so even an unchanged position goes on when there is
  // a selection to clear. In a 5-character text SetSelStart(9) ends at 5.
  if (v == selStart_ && selLength_ == 0) return;
  selStart_ = v;
  selLength_ = 0;
  Changed("SelStart");
  SelectionChange();
}

void TCustomEdit::SetSelLength(int v) {
  int length = textLength();
  if (v < 0) v = 0;
  // The selection is cut at the end of the text: start 3 in a length of 5 with v 10 gives 2.
  if (selStart_ + v > length) v = length - selStart_;
  if (v == selLength_) return;
  selLength_ = v;
  Changed("SelLength");
  SelectionChange();
}

void TCustomEdit::TextChanged() {
  if (selStart_ > textLength()) {
    selStart_ = textLength();
    selLength_ = 0;
  }
  Change();
}

void TCustomEdit::Change() {
  // Text set by the form reader is not an edit, so OnChange stays quiet until loading ends.
  if (!Loading()) OnChange(this);
}

// --- TCustomMemo ---

TClass TCustomMemo::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TCustomMemo>("TCustomMemo", TCustomEdit::StaticClass()).Build();
  return &info;
}

TClass TMemo::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TMemo> b("TMemo", TCustomMemo::StaticClass());
    b.Property("Alignment", &TMemo::Alignment, &TMemo::SetAlignment).Default(taLeftJustify);
    publish::Color(b, clWindow);
    publish::Font(b);
    b.Property("Lines", &TMemo::Lines, &TMemo::SetLines)
        .Property("MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength)
        .Default(0)
        .Property("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly)
        .Default(0)
        .Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars)
        .Default(ssNone);
    publish::Tab(b, true);
    b.Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns)
        .Default(1)
        .Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs)
        .Default(0)
        .Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap)
        .Default(1)
        .Property("OnChange", &TMemo::OnChange);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), lines_(std::make_unique<TControlStrings>()) {
  lines_->OnChanged = [this](TControlStrings::TChange, int, int) { linesChanged(); };
  SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() {
  // The callback holds this; cutting it keeps a late list change from reaching a memo that is
  // being destroyed.
  lines_->OnChanged = nullptr;
}

void TCustomMemo::SetLines(const rtl::TStrings* v) {
  // Assign may change the list many times; the update block turns that into one linesChanged. v
  // must not be null.
  lines_->BeginUpdate();
  lines_->Assign(*v);
  lines_->EndUpdate();
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  Changed("ScrollBars");
}

void TCustomMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  Changed("WordWrap");
}

void TCustomMemo::linesChanged() {
  // Set while TextChanged fills the lines from the text, so the lines do not write the text back.
  if (syncing_) return;
  std::string text = lines_->Text();
  // One break after the last line is dropped, so the text does not end in an extra empty line:
  // "a\r\nb\r\n" is stored as "a\r\nb".
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  setTextRaw(text);
  // Named explicitly, because the memo's own TextChanged would refill the lines that have just
  // changed.
  TCustomEdit::TextChanged();
}

void TCustomMemo::TextChanged() {
  syncing_ = true;
  lines_->SetText(Text());
  syncing_ = false;
  TCustomEdit::TextChanged();
}

namespace {

// The characters of the line break at i (CR LF, LF or CR), 0 when there is none.
size_t lineBreakAt(const std::string& text, size_t i) {
  // CR LF is tested first, or the pair would count as two breaks. i must lie inside the text, as
  // text[i] is read.
  if (text.compare(i, 2, "\r\n") == 0) return 2;
  return text[i] == '\n' || text[i] == '\r' ? 1 : 0;
}

}  // namespace

int TCustomMemo::textLength() const {
  // Counted on the text, which keeps a last empty line the lines do not show.
  const std::string& text = Text();
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t breakChars = lineBreakAt(text, i);
    if (breakChars > 0) {
      // A break counts as lineBreakLength() positions whatever characters the text holds: if that
      // is 2, "ab\ncd" has length 6. The loop's own ++i passes the last break character, hence the
      // minus 1 below.
      n += lineBreakLength();
      i += breakChars - 1;
    } else {
      ++n;
    }
  }
  return n;
}

int TCustomMemo::LineFromChar(int position) const {
  if (position < 0) position = SelStart();
  const std::string& text = Text();
  int line = 0, pos = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t breakChars = lineBreakAt(text, i);
    // A position inside the break is still this line.
    if (breakChars > 0 && position < pos + lineBreakLength()) return line;
    if (breakChars > 0) {
      pos += lineBreakLength();
      ++line;
      i += breakChars - 1;
    } else {
      if (position <= pos) return line;
      ++pos;
    }
  }
  return line;
}

// --- buttons ---

TClass TButtonControl::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TButtonControl>("TButtonControl", TWinControl::StaticClass()).Build();
  return &info;
}

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
}

TClass TButton::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TButton> b("TButton", TButtonControl::StaticClass());
    b.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(0);
    publish::Caption(b);
    b.Property("Default", &TButton::Default, &TButton::SetDefault).Default(0);
    publish::Font(b);
    b.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(mrNone);
    publish::Tab(b, true);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool v) {
  default_ = v;
  Changed("Default");
}

void TButton::Click() {
  // Set before the inherited Click, so a handler run from there can still replace the result. A
  // button outside a form skips this step.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

TClass TCustomCheckBox::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TCustomCheckBox>("TCustomCheckBox", TButtonControl::StaticClass()).Build();
  return &info;
}

TClass TCheckBox::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TCheckBox> b("TCheckBox", TCustomCheckBox::StaticClass());
    b.Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment)
        .Default(taRightJustify)
        .Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed)
        .Default(0);
    publish::Caption(b);
    b.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(0);
    publish::Color(b, clBtnFace);
    publish::Font(b);
    b.Property("State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked).NotStored();
    publish::Tab(b, true);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 97, 17);
}

// A change made by the program counts as a click too, except during loading. Setting the present
// state does nothing, which also keeps a handler that sets it again from looping.
void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (state_ == v) return;
  state_ = v;
  Changed("Checked");
  if (!Loading()) Click();
}

void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked:
      SetState(cbChecked);
      break;
    case cbChecked:
      // Grayed is part of the cycle only when allowed; from cbGrayed the next step is cbUnchecked
      // in either case.
      SetState(allowGrayed_ ? cbGrayed : cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbUnchecked);
      break;
  }
}

TClass TRadioButton::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TRadioButton> b("TRadioButton", TButtonControl::StaticClass());
    b.Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
    publish::Caption(b);
    b.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(0);
    publish::Color(b, clBtnFace);
    publish::Font(b);
    publish::Tab(b, false);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  // Undoes the tab stop set by TButtonControl, matching the false passed to publish::Tab.
  SetTabStop(false);
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  Changed("Checked");
  // Switching off ends here, so the calls made below on the siblings neither recurse further nor
  // click.
  if (!v) return;
  // The direct children of one parent form the group, so radio buttons in another group box keep
  // their state. Without a parent none are switched off.
  if (TWinControl* p = Parent()) {
    for (int i = 0; i < p->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(p->Controls(i)); r && r != this) r->SetChecked(false);
  }
  if (!Loading()) Click();
}

// --- group box ---

TClass TCustomGroupBox::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TCustomGroupBox>("TCustomGroupBox", TWinControl::StaticClass()).Build();
  return &info;
}

TClass TGroupBox::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TGroupBox> b("TGroupBox", TCustomGroupBox::StaticClass());
    publish::Caption(b);
    publish::Color(b, clBtnFace);
    publish::Font(b);
    publish::Tab(b, false);
    publish::Mouse(b);
    b.Property("OnEnter", &TGroupBox::OnEnter).Property("OnExit", &TGroupBox::OnExit);
    return b.Build();
  }();
  return &info;
}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 105);
}

// --- list box ---

TClass TCustomListBox::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TCustomListBox>("TCustomListBox", TWinControl::StaticClass()).Build();
  return &info;
}

TClass TListBox::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TListBox> b("TListBox", TCustomListBox::StaticClass());
    publish::Color(b, clWindow);
    b.Property("Columns", &TListBox::Columns, &TListBox::SetColumns).Default(0);
    publish::Font(b);
    b.Property("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight)
        .Default(16)
        .Property("Items", &TListBox::Items, &TListBox::SetItems)
        .Property("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect)
        .Default(0)
        .Property("Sorted", &TListBox::Sorted, &TListBox::SetSorted)
        .Default(0);
    publish::Tab(b, true);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TControlStrings>()) {
  items_->OnChanged = [this](TControlStrings::TChange kind, int a, int b) {
    // The index is adjusted first, so whoever reacts to Changed reads an ItemIndex that fits the
    // new rows.
    itemsChanged(kind, a, b);
    Changed("Items");
  };
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() {
  items_->OnChanged = nullptr;
}

void TCustomListBox::SetItems(const rtl::TStrings* v) {
  items_->BeginUpdate();
  items_->Assign(*v);
  items_->EndUpdate();
}

void TCustomListBox::SetItemIndex(int v) {
  // Out of range means no selection, not an error: with 3 rows, 3 and -2 both give -1.
  if (v < -1 || v >= items_->Count()) v = -1;
  if (v == itemIndex_) return;
  itemIndex_ = v;
  Changed("ItemIndex");
}

void TCustomListBox::itemsChanged(TControlStrings::TChange kind, int a, int) {
  using C = TControlStrings::TChange;
  // Keeps the selection on the same row as rows move. With row 2 selected, an insert at 0 makes it
  // 3, a delete at 0 makes it 1, and a delete at 2 gives -1. Put and Exchange leave the number as
  // it is, so after the selected row is exchanged the other text is selected.
  switch (kind) {
    case C::Insert:
      if (itemIndex_ >= a) ++itemIndex_;
      break;
    case C::Delete:
      if (itemIndex_ == a)
        itemIndex_ = -1;
      else if (itemIndex_ > a)
        --itemIndex_;
      break;
    case C::Clear:
    case C::Other:
      itemIndex_ = -1;
      break;
    default:
      break;
  }
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
}

// --- combo box ---

TClass TCustomComboBox::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TCustomComboBox>("TCustomComboBox", TWinControl::StaticClass()).Build();
  return &info;
}

TClass TComboBox::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TComboBox> b("TComboBox", TCustomComboBox::StaticClass());
    b.Property("Style", &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown);
    publish::Color(b, clWindow);
    b.Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
    publish::Font(b);
    b.Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex)
        .Default(-1)
        .Property("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength)
        .Default(0)
        .Property("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted)
        .Default(0);
    publish::Tab(b, true);
    b.Property("Text", &TComboBox::Text, &TComboBox::SetText)
        .Property("Items", &TComboBox::Items, &TComboBox::SetItems)
        .Property("OnChange", &TComboBox::OnChange);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TControlStrings>()) {
  items_->OnChanged = [this](TControlStrings::TChange, int, int) {
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    Changed("Items");
  };
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox() {
  items_->OnChanged = nullptr;
}

void TCustomComboBox::SetItems(const rtl::TStrings* v) {
  items_->BeginUpdate();
  items_->Assign(*v);
  items_->EndUpdate();
}

void TCustomComboBox::SetItemIndex(int v) {
  if (Loading()) {  // the items may come later in the stream
    itemIndex_ = v;
    return;
  }
  if (v < -1 || v >= items_->Count()) v = -1;
  itemIndex_ = v;
  // With -1 the text stays as it was.
  if (v >= 0) setTextRaw(items_->Strings(v));  // a selection made by the program is no edit: no OnChange
  Changed("ItemIndex");
}

// Text set during loading leaves the index alone. Afterwards the comparison is exact, the first of
// equal rows wins, and the index is settled before OnChange so a handler can rely on it.
void TCustomComboBox::TextChanged() {
  if (Loading()) return;
  // An edited text selects the row that shows exactly it, if any.
  itemIndex_ = -1;
  for (int i = 0; i < items_->Count(); ++i)
    if (items_->Strings(i) == Text()) {
      itemIndex_ = i;
      break;
    }
  OnChange(this);
}

// --- static text ---

TClass TStaticText::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TStaticText> b("TStaticText", TWinControl::StaticClass());
    b.Property("Alignment", &TStaticText::Alignment, &TStaticText::SetAlignment)
        .Default(taLeftJustify)
        .Property("AutoSize", &TStaticText::AutoSize, &TStaticText::SetAutoSize)
        .Default(1)
        .Property("BorderStyle", &TStaticText::BorderStyle, &TStaticText::SetBorderStyle)
        .Default(sbsNone);
    publish::Caption(b);
    publish::Color(b, clBtnFace);
    publish::Font(b);
    publish::Tab(b, false);
    publish::Mouse(b);
    return b.Build();
  }();
  return &info;
}

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 65, 17);
}

}  // namespace controls
