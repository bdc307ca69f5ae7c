// Peers of the standard controls on the system's own window classes: label and static
// text (STATIC), edit field and memo (EDIT), push button with its glyph, check box, radio
// button, group box and radio group (BUTTON), list box and check list box (LISTBOX) and
// combo box (COMBOBOX). Each writes
// the control's state to its window only where they differ, and hands the user's actions to
// the control's setters and events through FromUser, so neither direction echoes.

#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Graphics.h"
#include "platform/win32/Win32Peers.h"
#include "platform/win32/Win32Text.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace win32backend {

using namespace controls;

namespace {

// Re-reads the caret after the system's own handling of a key or click.
constexpr UINT kSelectionMoved = WM_APP + 1;

// A static control's text in its font's colour over its parent's colour.
HBRUSH StaticColours(const TControl& control, HDC dc) {
  // The text is drawn transparently so that the returned brush shows behind the letters as well as
  // around them; an opaque background mode would fill each letter's cell with the device context's
  // own background colour.
  SetTextColor(dc, ColorRef(control.Font()->Color()));
  SetBkMode(dc, TRANSPARENT);
  const TControl* parent = control.Parent();
  // The background follows the parent, not the control's own Color; a control without a parent
  // falls back to clBtnFace.
  return BrushOf(parent ? parent->Color() : clBtnFace);
}

// The text position of a line and column in a text whose lines break after breakLength
// characters; the inverse gives the line and column of a position.
int PositionOf(const rtl::TStrings& lines, int breakLength, int line, int column) {
  int pos = column;
  for (int i = 0; i < line && i < lines.Count(); ++i)
    pos += static_cast<int>(lines.Strings(i).size()) + breakLength;
  return pos;
}
void LineColumnOf(const rtl::TStrings& lines, int breakLength, int pos, int& line, int& column) {
  line = 0;
  while (line < lines.Count()) {
    const int length = static_cast<int>(lines.Strings(line).size());
    if (pos <= length) break;
    pos -= length + breakLength;
    ++line;
  }
  // A position inside a two-character break turns negative on the way: position 3 after "ab" gives
  // 3 - 4 = -1, which becomes column 0 of the next line. A position past the whole text leaves
  // line equal to the line count and the remainder as the column.
  column = pos < 0 ? 0 : pos;
}

// Shows a label as a STATIC window. Alignment, wrapping and the accelerator mark are all window
// styles here, so Sync recomputes the whole set from the control each time and keeps no state of
// its own.
class LabelPeer : public SyncedPeer {
 public:
  explicit LabelPeer(TCustomLabel& c) : SyncedPeer(c), label_(c) { CreateChild(L"STATIC", 0, 0); }
  void Sync() override {
    DWORD align = label_.Alignment() == taCenter         ? SS_CENTER
                  : label_.Alignment() == taRightJustify ? SS_RIGHT
                                                         : SS_LEFT;
    // Only left-aligned text has a variant that does not wrap; the centred and right-aligned
    // static types break their lines in either case.
    if (align == SS_LEFT && !label_.WordWrap()) align = SS_LEFTNOWORDWRAP;
    // The alignment is a number in the type bits, not a set of flags, so the whole type mask is
    // cleared along with setting the new value. SS_NOPREFIX keeps an ampersand visible: without it
    // "R&D" would lose the sign and underline the D.
    SetStyle(align | (label_.ShowAccelChar() ? 0 : SS_NOPREFIX), SS_TYPEMASK | SS_NOPREFIX);
    SetTextIfDifferent(LinesToWide(label_.Caption()));
  }
  HBRUSH ControlColor(HDC dc) override { return StaticColours(label_, dc); }
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // A label lets the mouse through to what lies below it, as a graphic control does.
    if (message == WM_NCHITTEST) {
      result = HTTRANSPARENT;
      return true;
    }
    return SyncedPeer::Message(message, wParam, lParam, result);
  }

 private:
  TCustomLabel& label_;
};

// Like the label, but it has border styles and does not override the hit test, so the mouse is not
// passed through to what lies below.
class StaticTextPeer : public SyncedPeer {
 public:
  explicit StaticTextPeer(TStaticText& c) : SyncedPeer(c), text_(c) { CreateChild(L"STATIC", 0, 0); }
  void Sync() override {
    DWORD style = text_.Alignment() == taCenter         ? SS_CENTER
                  : text_.Alignment() == taRightJustify ? SS_RIGHT
                                                        : SS_LEFT;
    // A static text of fixed size breaks its lines between words.
    if (style == SS_LEFT && text_.AutoSize()) style = SS_LEFTNOWORDWRAP;
    if (text_.BorderStyle() == sbsSunken) style |= SS_SUNKEN;
    if (text_.BorderStyle() == sbsSingle) style |= WS_BORDER;
    // Both border styles are in the removal mask, so going from sunken to single, or to none,
    // leaves nothing of the old border behind.
    SetStyle(style, SS_TYPEMASK | SS_SUNKEN | WS_BORDER);
    SetTextIfDifferent(LinesToWide(text_.Caption()));
  }
  HBRUSH ControlColor(HDC dc) override { return StaticColours(text_, dc); }

 private:
  TStaticText& text_;
};

// The shared part of the edit field and the memo: text, caret and selection, colours.
class EditBase : public SyncedPeer {
 public:
  EditBase(TCustomEdit& c, DWORD style) : SyncedPeer(c), edit_(c) {
    CreateChild(L"EDIT", WS_TABSTOP | style, WS_EX_CLIENTEDGE);
  }
  void Command(int code) override {
    // Writing the text in Sync can raise EN_CHANGE too. Taking it for typing would send the
    // control's own text back into its setter.
    if (code != EN_CHANGE || Applying()) return;
    const std::string text = ModelText(WindowText());
    // The caret is reported with the text it belongs to.
    FromUser([&] {
      edit_.SetText(text);
      ReportSelection();
    });
  }
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CHAR:
      case WM_LBUTTONUP:
      case WM_MOUSEMOVE:
        // The message is posted, not sent, because the window has not yet processed the key or
        // click and EM_GETSEL would still give the old caret. Mouse moves count only while the
        // left button is down, when they can extend a selection; otherwise every move would queue
        // a message.
        if (message != WM_MOUSEMOVE || (wParam & MK_LBUTTON)) PostMessageW(Handle(), kSelectionMoved, 0, 0);
        break;
      case kSelectionMoved:
        ReportSelection();
        result = 0;
        return true;
      default:
        break;
    }
    return SyncedPeer::Message(message, wParam, lParam, result);
  }
  HBRUSH ControlColor(HDC dc) override {
    SetTextColor(dc, ColorRef(edit_.Font()->Color()));
    // A field in the standard window colour supplies no brush of its own. For any other colour the
    // text background is set along with the brush, as the brush fills only the area around the
    // letters.
    if (edit_.Color() == clWindow) return nullptr;
    SetBkColor(dc, ColorRef(edit_.Color()));
    return BrushOf(edit_.Color());
  }
  // The order matters: replacing a window's text resets its caret, so the selection is compared
  // and restored last.
  void Sync() override {
    SetTextIfDifferent(WindowTextOf(edit_.Text()));
    // The limit holds only for what the user types; text set by the program may be longer. Zero
    // asks for the system's largest limit, which is how a MaxLength of 0 comes to mean no limit.
    SendMessageW(Handle(), EM_SETREADONLY, edit_.ReadOnly() ? TRUE : FALSE, 0);
    SendMessageW(Handle(), EM_SETLIMITTEXT,
                 edit_.MaxLength() > 0 ? static_cast<WPARAM>(edit_.MaxLength()) : 0, 0);
    // A selection set in code shows; the user's own selection is already there.
    int start = 0, end = 0;
    WindowSelection(start, end);
    // The comparison is made in the control's positions. Sending an unchanged selection would not
    // be harmless: EM_SETSEL puts the caret at the second position, so a selection the user
    // dragged backwards would have its caret moved to the other end.
    if (start != edit_.SelStart() || end - start != edit_.SelLength()) {
      const int from = WindowPosition(edit_.SelStart());
      // A negative SelLength counts as 0 and gives a bare caret. Start and end are converted
      // separately, since a line break between them may differ in length on the two sides.
      const int to = WindowPosition(edit_.SelStart() + std::max(0, edit_.SelLength()));
      SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(from), to);
    }
  }

 protected:
  // The window's text as the control's and back (a memo differs in its line breaks).
  virtual std::string ModelText(const std::wstring& text) const { return FromWide(text); }
  virtual std::wstring WindowTextOf(const std::string& text) const { return ToWide(text); }
  // A position of the window's text as the control's, and back.
  virtual int ModelPosition(int windowPos) const { return windowPos; }
  // The two position functions must stay inverses of each other. If they did not, Sync would find
  // a difference after the user's own selection and move the caret under the user's hands.
  virtual int WindowPosition(int modelPos) const { return modelPos; }

 private:
  void WindowSelection(int& start, int& end) const {
    DWORD from = 0, to = 0;
    // The positions are fetched through pointers, because the message's return value packs them
    // into 16 bits each and cannot hold positions past 65535.
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    start = ModelPosition(static_cast<int>(from));
    end = ModelPosition(static_cast<int>(to));
  }
  void ReportSelection() {
    // A caret that moved ahead of its text change waits for the text, which reports it.
    if (ModelText(WindowText()) != edit_.Text()) return;
    int start = 0, end = 0;
    WindowSelection(start, end);
    // The window gives two ends and the control keeps a start and a length: ends 3 and 7 become
    // SelStart 3 and SelLength 4.
    FromUser([&] {
      edit_.SetSelStart(start);
      edit_.SetSelLength(end - start);
    });
  }
  TCustomEdit& edit_;
};

class EditPeer : public EditBase {
 public:
  // Without ES_AUTOHSCROLL a single-line field stops accepting typed text once its visible width
  // is full.
  explicit EditPeer(TCustomEdit& c) : EditBase(c, ES_AUTOHSCROLL | (c.PasswordChar() ? ES_PASSWORD : 0)) {}
};

// Extends the shared edit handling in three places: which keys the field claims, which scroll bars
// show, and how positions are converted across line breaks.
class MemoPeer : public EditBase {
 public:
  explicit MemoPeer(TCustomMemo& c) : EditBase(c, StyleOf(c)), memo_(c) {}
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_GETDLGCODE) {
      // The field takes every key but these: Tab moves on unless the memo takes tabs,
      // Return presses the default button unless the memo takes returns, Escape presses the
      // cancel button.
      result = DefSubclassProc(Handle(), message, wParam, lParam);
      // The parameter is null when the field is asked in general and not about one particular key;
      // such a query goes to the last branch.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      const bool key = msg && msg->message == WM_KEYDOWN;
      if (key && msg->wParam == VK_TAB) {
        if (memo_.WantTabs())
          result |= DLGC_WANTTAB | DLGC_WANTMESSAGE;
        else
          result &= ~(DLGC_WANTTAB | DLGC_WANTMESSAGE);
      } else if (key && ((msg->wParam == VK_RETURN && !memo_.WantReturns()) || msg->wParam == VK_ESCAPE)) {
        // DLGC_WANTMESSAGE is the flag by which a field claims the very key being asked about.
        // Cleared, it leaves Return or Escape to the dialog key handling.
        result &= ~DLGC_WANTMESSAGE;
      } else if (!memo_.WantTabs()) {
        result &= ~DLGC_WANTTAB;
      }
      return true;
    }
    return EditBase::Message(message, wParam, lParam, result);
  }
  void Sync() override {
    EditBase::Sync();
    const TScrollStyle bars = memo_.ScrollBars();
    // The window is created with both bars, so a change of ScrollBars only has to show or hide
    // them and needs no new window.
    ShowScrollBar(Handle(), SB_HORZ, bars == ssHorizontal || bars == ssBoth);
    ShowScrollBar(Handle(), SB_VERT, bars == ssVertical || bars == ssBoth);
  }

 protected:
  std::string ModelText(const std::wstring& text) const override { return FromWide(text); }
  std::wstring WindowTextOf(const std::string& text) const override { return LinesToWide(text); }
  // The window breaks lines with CR LF; a rich text with one character.
  int BreakLength() const { return memo_.InheritsFrom(TCustomRichEdit::StaticClass()) ? 1 : 2; }
  int ModelPosition(int windowPos) const override {
    const auto line =
        static_cast<int>(SendMessageW(Handle(), EM_LINEFROMCHAR, static_cast<WPARAM>(windowPos), 0));
    const auto first = static_cast<int>(SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    return PositionOf(*memo_.Lines(), BreakLength(), line, windowPos - first);
  }
  int WindowPosition(int modelPos) const override {
    int line = 0, column = 0;
    LineColumnOf(*memo_.Lines(), BreakLength(), modelPos, line, column);
    const auto first = static_cast<int>(SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    // EM_LINEINDEX answers -1 for a line the window does not have, as for a position past the end
    // of the text; the position is then handed on unchanged.
    return first < 0 ? modelPos : first + column;
  }

 private:
  // Static because it runs while the base class is still being constructed, before memo_ is bound;
  // it may use only its argument.
  static DWORD StyleOf(const TCustomMemo& memo) {
    DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL;
    // An EDIT window has no style for word wrap: it wraps exactly when it does not scroll sideways
    // by itself.
    if (!memo.WordWrap()) style |= ES_AUTOHSCROLL;
    if (memo.WantReturns()) style |= ES_WANTRETURN;
    return style;
  }
  TCustomMemo& memo_;
};

// Serves both plain buttons and TBitBtn. It owns the image list it gives to the window, since the
// window only refers to it.
class ButtonPeer : public SyncedPeer {
 public:
  explicit ButtonPeer(TButton& c) : SyncedPeer(c), button_(c) {
    CreateChild(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0);
  }
  ~ButtonPeer() override {
    if (images_) ImageList_Destroy(images_);
  }
  void Command(int code) override {
    if (code == BN_CLICKED) controls::GuardedAction(&button_, [&] { button_.UserClick(); });
  }
  void Sync() override {
    SetTextIfDifferent(ToWide(button_.Caption()));
    // The last argument redraws the button at once, so the default button's frame appears or goes
    // as soon as Default changes.
    SendMessageW(Handle(), BM_SETSTYLE, button_.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    if (auto* bit = dynamic_cast<TBitBtn*>(&button_)) SyncGlyph(*bit);
  }

 private:
  // The glyph's first image beside the caption; the colour of its bottom-left pixel is the
  // transparent one.
  void SyncGlyph(TBitBtn& bit) {
    const std::string& bytes = bit.Glyph()->Bytes();
    // Sync runs for a change of the caption too, and decoding the picture each time would be
    // wasted work. The bytes are remembered before they are decoded, so a picture that cannot be
    // read is not tried again until it changes.
    if (bytes == glyph_) return;
    glyph_ = bytes;
    BUTTON_IMAGELIST list{};
    list.himl = nullptr;
    if (images_) {
      // The window is given an empty list first, as it would otherwise go on drawing from a
      // destroyed one.
      SendMessageW(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
      ImageList_Destroy(images_);
      images_ = nullptr;
    }
    int w = 0, h = 0;
    HBITMAP bitmap = bytes.empty() ? nullptr : BitmapFromBmp(bytes, &w, &h);
    // An empty or unreadable picture ends here with the old image already taken off, which leaves
    // the button with its caption alone.
    if (!bitmap) return;
    // The picture holds its images side by side: 32 pixels wide with NumGlyphs 2 gives a cell of
    // 16. The lower bounds keep a count of 0 from dividing by zero and a tiny picture from giving
    // an empty cell.
    const int glyphs = std::max(1, bit.NumGlyphs());
    const int cell = std::max(1, w / glyphs);
    // The first image (the others are the disabled, pressed and down looks, which the
    // system's button draws itself).
    HDC screen = GetDC(nullptr);
    // Copying needs two memory contexts, each holding one bitmap. The target bitmap is made
    // compatible with the screen because a new memory context is monochrome, and a bitmap matching
    // it would lose its colours.
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP first = CreateCompatibleBitmap(screen, cell, h);
    HGDIOBJ oldFrom = SelectObject(from, bitmap);
    HGDIOBJ oldTo = SelectObject(to, first);
    BitBlt(to, 0, 0, cell, h, from, 0, 0, SRCCOPY);
    // Read while the picture is still selected into its context. Rows count from the top, so h - 1
    // is the bottom one.
    const COLORREF transparent = GetPixel(from, 0, h - 1);
    // Both bitmaps must be out of their contexts before going on: a selected bitmap can be neither
    // deleted nor passed to the image list.
    SelectObject(to, oldTo);
    SelectObject(from, oldFrom);
    DeleteDC(to);
    DeleteDC(from);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    images_ = ImageList_Create(cell, h, ILC_COLOR24 | ILC_MASK, 1, 0);
    // The list takes a copy of the pixels, so the bitmap is still this method's to delete.
    if (images_) ImageList_AddMasked(images_, first, transparent);
    DeleteObject(first);
    if (!images_) return;
    list.himl = images_;
    switch (bit.Layout()) {
      case blGlyphRight:
        list.uAlign = BUTTON_IMAGELIST_ALIGN_RIGHT;
        break;
      case blGlyphTop:
        list.uAlign = BUTTON_IMAGELIST_ALIGN_TOP;
        break;
      case blGlyphBottom:
        list.uAlign = BUTTON_IMAGELIST_ALIGN_BOTTOM;
        break;
      default:
        list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
        break;
    }
    // Half the spacing goes to each side of the image: a Spacing of 4 gives 2 and 2. A negative
    // Spacing counts as 0.
    list.margin.left = list.margin.right = std::max(0, bit.Spacing() / 2);
    SendMessageW(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
  }
  TButton& button_;
  HIMAGELIST images_ = nullptr;
  std::string glyph_;
};

class CheckBoxPeer : public SyncedPeer {
 public:
  explicit CheckBoxPeer(TCustomCheckBox& c) : SyncedPeer(c), box_(c) {
    // BS_CHECKBOX is the type that does not toggle itself on a click; the mark changes only when
    // Sync writes it.
    CreateChild(L"BUTTON", WS_TABSTOP | BS_CHECKBOX, 0);
  }
  void Command(int code) override {
    if (code != BN_CLICKED) return;
    // The control decides; the box follows it.
    FromUser([&] { box_.UserClick(); });
    // Sync is called directly here and not by way of Apply, so the guard that marks the window's
    // notices as the peer's own has to be set here.
    ApplyGuard guard(*this);
    Sync();
  }
  void Sync() override {
    SetTextIfDifferent(ToWide(box_.Caption()));
    // A control can be grayed in code even when AllowGrayed is off. The two-state type cannot show
    // that state, so the type follows the state as well.
    const bool three = box_.AllowGrayed() || box_.State() == cbGrayed;
    SetStyle((three ? BS_3STATE : BS_CHECKBOX) | (box_.Alignment() == taLeftJustify ? BS_LEFTTEXT : 0),
             BS_TYPEMASK | BS_LEFTTEXT);
    const WPARAM state = box_.State() == cbChecked  ? BST_CHECKED
                         : box_.State() == cbGrayed ? BST_INDETERMINATE
                                                    : BST_UNCHECKED;
    if (static_cast<WPARAM>(SendMessageW(Handle(), BM_GETCHECK, 0, 0)) != state)
      SendMessageW(Handle(), BM_SETCHECK, state, 0);
  }
  HBRUSH ControlColor(HDC dc) override { return StaticColours(box_, dc); }

 private:
  TCustomCheckBox& box_;
};

// Shows a radio button that never groups itself: checking, unchecking and moving by arrow key all
// go through the controls, so the windows' order and group styles do not matter.
class RadioPeer : public SyncedPeer {
 public:
  explicit RadioPeer(TRadioButton& c) : SyncedPeer(c), radio_(c) {
    CreateChild(L"BUTTON", WS_TABSTOP | BS_RADIOBUTTON, 0);
  }
  void Command(int code) override {
    if (code != BN_CLICKED) return;
    // The control unchecks its siblings; the system must not do it on its own.
    FromUser([&] { radio_.UserClick(); });
    ApplyGuard guard(*this);
    Sync();
  }
  void Sync() override {
    SetTextIfDifferent(ToWide(radio_.Caption()));
    SetStyle(BS_RADIOBUTTON | (radio_.Alignment() == taLeftJustify ? BS_LEFTTEXT : 0),
             BS_TYPEMASK | BS_LEFTTEXT);
    const WPARAM state = radio_.Checked() ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(SendMessageW(Handle(), BM_GETCHECK, 0, 0)) != state)
      SendMessageW(Handle(), BM_SETCHECK, state, 0);
  }
  HBRUSH ControlColor(HDC dc) override { return StaticColours(radio_, dc); }
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // The arrow keys move to the previous or next radio button of the same parent and check
    // it, as in the system's dialogs (whose own handling stops at a group box).
    if (message == WM_GETDLGCODE) {
      // Without this flag the dialog key handling would take the arrow keys itself, and the key
      // message handled below would not arrive.
      result = DefSubclassProc(Handle(), message, wParam, lParam) | DLGC_WANTARROWS;
      return true;
    }
    if (message == WM_KEYDOWN &&
        (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT)) {
      MoveToSibling(wParam == VK_DOWN || wParam == VK_RIGHT ? 1 : -1);
      result = 0;
      return true;
    }
    return SyncedPeer::Message(message, wParam, lParam, result);
  }

 private:
  // Candidates are the radio buttons in the parent's tab order that are showing, enabled and have
  // a peer, so hidden and disabled ones are skipped.
  void MoveToSibling(int step) {
    TWinControl* parent = radio_.Parent();
    if (!parent) return;
    std::vector<TRadioButton*> radios;
    for (TWinControl* c : parent->TabList())
      if (auto* r = dynamic_cast<TRadioButton*>(c); r && r->Showing() && r->Enabled() && Of(r))
        radios.push_back(r);
    const auto at = std::find(radios.begin(), radios.end(), &radio_);
    // There is nowhere to go when this button is not among the candidates itself or is the only
    // one.
    if (at == radios.end() || radios.size() < 2) return;
    const auto n = static_cast<long>(radios.size());
    // Adding n keeps the remainder from going negative: with three buttons, a step of -1 from the
    // first gives (0 - 1 + 3) % 3 = 2, the last one.
    const long next = ((at - radios.begin()) + step + n) % n;
    HWND target = Of(radios[static_cast<size_t>(next)])->Handle();
    SetFocus(target);
    // The simulated click makes the target send BN_CLICKED to its parent, so the sibling is
    // checked along the same path as by a mouse click.
    SendMessageW(target, BM_CLICK, 0, 0);
  }
  TRadioButton& radio_;
};

}  // namespace

// A group box holds controls: it takes the mouse (the system's group box lets it through)
// and paints its own background under its frame.
class GroupBoxPeer : public SyncedPeer {
 public:
  explicit GroupBoxPeer(TCustomGroupBox& c) : SyncedPeer(c), group_(c) {
    // WS_CLIPCHILDREN keeps the background fill below from painting over the controls inside, and
    // WS_EX_CONTROLPARENT lets the Tab key reach them.
    CreateChild(L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
  }
  void Sync() override { SetTextIfDifferent(ToWide(group_.Caption())); }
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_NCHITTEST:
        result = HTCLIENT;
        return true;
      case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(Handle(), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, BrushOf(group_.Color()));
        // A nonzero result tells the system that the background is done, so it does not erase it
        // again.
        result = TRUE;
        return true;
      }
      default:
        return SyncedPeer::Message(message, wParam, lParam, result);
    }
  }
  HBRUSH ControlColor(HDC dc) override { return StaticColours(group_, dc); }

 protected:
  TCustomGroupBox& group_;
};

namespace {

// Makes the list window's rows the texts of items (keeping rows that are already right).
void SyncListRows(HWND list, const rtl::TStrings& items, UINT count, UINT getLength, UINT getText,
                  UINT remove, UINT insert) {
  // The message numbers are parameters because list boxes and combo boxes offer the same
  // operations under different codes. With rows "a", "b", "c" and items "a", "x", row 2 is
  // removed, row 0 is kept and row 1 is replaced.
  const int n = items.Count();
  while (static_cast<int>(SendMessageW(list, count, 0, 0)) > n)
    SendMessageW(list, remove, static_cast<WPARAM>(SendMessageW(list, count, 0, 0) - 1), 0);
  for (int i = 0; i < n; ++i) {
    const std::wstring text = ToWide(items.Strings(i));
    const int have = static_cast<int>(SendMessageW(list, count, 0, 0));
    if (i < have) {
      const auto length = SendMessageW(list, getLength, static_cast<WPARAM>(i), 0);
      // One character more than the length, as the window writes a closing null too. An error
      // length of -1 counts as an empty row.
      std::wstring row(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
      SendMessageW(list, getText, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row.data()));
      row.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
      if (row == text) continue;
      // There is no message that changes a row's text, so a differing row is deleted and inserted
      // again. That can lose the selection, which is why the callers restore it after this
      // function.
      SendMessageW(list, remove, static_cast<WPARAM>(i), 0);
    }
    SendMessageW(list, insert, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.c_str()));
  }
}

}  // namespace

// A list box; the check list box draws its rows itself (Win32ExtPeers.cpp).
class ListBoxPeer : public SyncedPeer {
 public:
  // LBS_NOTIFY is what makes the window send its selection and double-click notices.
  // LBS_NOINTEGRALHEIGHT keeps the height the control asks for, where the system would otherwise
  // shrink it to whole rows.
  ListBoxPeer(TCustomListBox& c, DWORD style) : SyncedPeer(c), list_(c) {
    CreateChild(L"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | style,
                WS_EX_CLIENTEDGE);
  }
  explicit ListBoxPeer(TCustomListBox& c) : ListBoxPeer(c, 0) {}
  void Command(int code) override {
    if (code == LBN_SELCHANGE) {
      const auto row = static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
      // The index is set before Click, so that a handler of the click already finds the new row.
      FromUser([&] {
        list_.SetItemIndex(row);
        list_.Click();
      });
    } else if (code == LBN_DBLCLK) {
      controls::GuardedAction(&list_, [&] { list_.DblClick(); });
    }
  }
  void Sync() override {
    SyncListRows(Handle(), *list_.Items(), LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_DELETESTRING,
                 LB_INSERTSTRING);
    // The selection comes after the rows, since replacing rows may have moved or cleared it. An
    // ItemIndex of -1 clears the selection.
    if (static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)) != list_.ItemIndex())
      SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(list_.ItemIndex()), 0);
  }
  HBRUSH ControlColor(HDC dc) override {
    SetTextColor(dc, ColorRef(list_.Font()->Color()));
    if (list_.Color() == clWindow) return nullptr;
    SetBkColor(dc, ColorRef(list_.Color()));
    return BrushOf(list_.Color());
  }

 protected:
  TCustomListBox& list_;
};

namespace {

// A check list box: an owner-drawn list box with a check mark before each row. The control
// toggles (ClickCheck, from a click in the check area; the space key in its KeyDown) and
// fires OnClickCheck.
class CheckListPeer : public ListBoxPeer {
 public:
  // An owner-drawn list keeps no row texts unless LBS_HASSTRINGS is set, and comparing the rows
  // with the items needs them.
  explicit CheckListPeer(TCheckListBox& c) : ListBoxPeer(c, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS), check_(c) {}
  void Sync() override {
    ListBoxPeer::Sync();
    // A font height may be negative, so its size is taken. At 96 dots per inch a Height of -16
    // gives max(16 + 4, 13 + 2) = 20 pixels, and a small font still leaves room for the check
    // mark.
    const int font = std::abs(Scale(check_.Font()->Height()));
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, std::max(font + Scale(4), CheckSize() + Scale(2)));
    // The window does not know the check marks, and rows with unchanged text are left alone, so
    // only a full repaint shows a changed mark.
    InvalidateRect(Handle(), nullptr, TRUE);
  }
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // A quick second click arrives as a double-click message and must toggle as well, or every
    // other fast click would be lost. At 96 dots per inch the check area is the first 13 + 4 = 17
    // pixels of a row.
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) &&
        GET_X_LPARAM(lParam) < CheckSize() + Scale(4)) {
      // The low word of the answer is the nearest row, and the high word is nonzero for a point
      // outside, where the nearest row must not be toggled.
      const auto hit = static_cast<DWORD>(SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, lParam));
      if (HIWORD(hit) == 0) {
        const int row = LOWORD(hit);
        // The click ends here without the system's handling, which would have given the list the
        // focus.
        SetFocus(Handle());
        FromUser([&] { check_.ClickCheck(row); });
        result = 0;
        return true;
      }
    }
    return ListBoxPeer::Message(message, wParam, lParam, result);
  }
  bool DrawItem(const DRAWITEMSTRUCT& item) override {
    // The system asks for item -1 to draw the focus of an empty list. The upper check covers a
    // moment when the window still has more rows than the control, and keeps the lookups below in
    // range.
    if (static_cast<int>(item.itemID) < 0 || static_cast<int>(item.itemID) >= check_.Count()) {
      FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
      return true;
    }
    const int row = static_cast<int>(item.itemID);
    const bool selected = item.itemState & ODS_SELECTED;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const int size = CheckSize();
    // The mark is centred in the row's height: a row of 20 pixels and a mark of 13 put it (20 -
    // 13) / 2 = 3 pixels from the top.
    RECT box{item.rcItem.left + Scale(2), item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - size) / 2,
             0, 0};
    box.right = box.left + size;
    box.bottom = box.top + size;
    DrawFrameControl(item.hDC, &box, DFC_BUTTON,
                     DFCS_BUTTONCHECK | DFCS_FLAT | (check_.Checked(row) ? DFCS_CHECKED : 0));
    RECT text = item.rcItem;
    text.left = box.right + Scale(4);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::wstring caption = ToWide(check_.Items()->Strings(row));
    DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
    return true;
  }

 private:
  int CheckSize() const { return Scale(13); }
  TCheckListBox& check_;
};

// A radio group: a group box with a radio button of the peer's own for each item.
class RadioGroupPeer : public GroupBoxPeer {
 public:
  explicit RadioGroupPeer(TCustomRadioGroup& c) : GroupBoxPeer(c), radios_(c) {}
  ~RadioGroupPeer() override {
    for (HWND b : buttons_) DestroyWindow(b);
  }
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // The inner buttons have no control and no peer of their own, so their clicks are picked out
    // here, where the group's window receives them as their parent. A button's place in buttons_
    // is its item's index.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      for (size_t row = 0; row < buttons_.size(); ++row) {
        if (buttons_[row] != reinterpret_cast<HWND>(lParam)) continue;
        FromUser([&] { radios_.SetItemIndex(static_cast<int>(row)); });
        // The buttons do not check themselves, so the marks are rewritten from ItemIndex, whatever
        // the control made of the click.
        ApplyGuard guard(*this);
        Sync();
        result = 0;
        return true;
      }
    }
    return GroupBoxPeer::Message(message, wParam, lParam, result);
  }
  void Apply(std::string_view property) override {
    GroupBoxPeer::Apply(property);
    // The base handles these two for the group's own window and does not call Sync, but the inner
    // buttons need the new font and new places as well.
    if (property == "Font" || property == "Bounds") {
      ApplyGuard guard(*this);
      Sync();
    }
  }
  void Sync() override {
    GroupBoxPeer::Sync();
    const rtl::TStrings& items = *radios_.Items();
    // Existing buttons are reused and only the difference is destroyed or created. New ones start
    // with no size and get their place in the loop below.
    while (static_cast<int>(buttons_.size()) > items.Count()) {
      DestroyWindow(buttons_.back());
      buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < items.Count())
      buttons_.push_back(CreateWindowExW(0, L"BUTTON", L"",
                                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON, 0, 0, 0, 0,
                                         Handle(), nullptr, GetModuleHandleW(nullptr), nullptr));
    // Rows share the room below the caption evenly, column by column.
    const int columns = std::max(1, radios_.Columns());
    // Rounded up, so that the last column may be shorter: 5 items in 2 columns give 3 rows, items
    // 0 to 2 and then 3 and 4.
    const int rows = (items.Count() + columns - 1) / columns;
    const int top = 14;
    // These lengths are in the design's 96 dots per inch and are scaled only when placed. For that
    // example in a group 200 wide and 105 high, a row is (105 - 14 - 4) / 3 = 29 and a column (200
    // - 16) / 2 = 92, so item 4 goes to 8 + 92 = 100 across and 14 + 29 = 43 down.
    const int height = rows > 0 ? (radios_.Height() - top - 4) / rows : 0;
    const int width = (radios_.Width() - 16) / columns;
    for (int i = 0; i < items.Count(); ++i) {
      HWND b = buttons_[static_cast<size_t>(i)];
      SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
      SetWindowTextW(b, ToWide(items.Strings(i)).c_str());
      SendMessageW(b, BM_SETCHECK, i == radios_.ItemIndex() ? BST_CHECKED : BST_UNCHECKED, 0);
      SetWindowPos(b, nullptr, Scale(8 + (i / std::max(1, rows)) * width),
                   Scale(top + (i % std::max(1, rows)) * height), Scale(width), Scale(height),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

 private:
  TCustomRadioGroup& radios_;
  std::vector<HWND> buttons_;
};

}  // namespace

namespace {

// Joins a list and, for the editable styles, a text field. The choice between them is made once,
// when the window is created.
class ComboBoxPeer : public SyncedPeer {
 public:
  explicit ComboBoxPeer(TCustomComboBox& c) : SyncedPeer(c), combo_(c) {
    const bool editable = c.Style() == csDropDown || c.Style() == csSimple;
    CreateChild(L"COMBOBOX",
                WS_TABSTOP | WS_VSCROLL | (editable ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST), 0);
  }
  void Apply(std::string_view property) override {
    SyncedPeer::Apply(property);
    if (property == "Bounds" && Handle()) {
      // The window of a combo box holds its list too.
      ApplyGuard guard(*this);
      // Replaces the size the base has just set: a Height of 21 with a DropDownCount of 8 gives 21
      // + 128 = 149 before scaling. At the control's height alone the list would have no room to
      // drop.
      SetWindowPos(Handle(), nullptr, Scale(combo_.Left()), Scale(combo_.Top()), Scale(combo_.Width()),
                   Scale(combo_.Height() + 16 * std::max(1, combo_.DropDownCount())),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  void Command(int code) override {
    if (code == CBN_SELCHANGE) {
      // The index is read and not the text, because at this notice the edit field still holds the
      // text from before the choice.
      const auto index = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
      FromUser([&] {
        combo_.SetItemIndex(index);
        combo_.OnChange(&combo_);
      });
    } else if (code == CBN_EDITCHANGE) {
      const std::string text = FromWide(WindowText());
      FromUser([&] { combo_.SetText(text); });
    }
  }
  void Sync() override {
    SyncListRows(Handle(), *combo_.Items(), CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_DELETESTRING,
                 CB_INSERTSTRING);
    if (static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)) != combo_.ItemIndex())
      SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()), 0);
    // The text is written after the index, as CB_SETCURSEL overwrites the edit field: with an
    // index of -1 it clears it, and text typed freely would be lost.
    if (combo_.Style() == csDropDown || combo_.Style() == csSimple) SetTextIfDifferent(ToWide(combo_.Text()));
  }

 private:
  TCustomComboBox& combo_;
};

}  // namespace

void SyncedPeer::Apply(std::string_view property) {
  // A change that arrives while there is no window is dropped here.
  if (!Handle()) return;
  // These are the names the base applies by itself; any name not listed, even an unknown one,
  // leads to a full Sync. A derived peer that needs more on one of these has to override Apply, as
  // the combo box and the radio group do.
  if (property == "Bounds" || property == "Visible" || property == "Enabled" || property == "Hint" ||
      property == "ShowHint" || property == "Font" || property == "Color" || property == "Cursor") {
    Win32Peer::Apply(property);
    return;
  }
  ApplyGuard guard(*this);
  Sync();
}

// Some of these controls derive from others in the list, such as the memo from the edit, the check
// list from the list box and the radio group from the group box, and each has an entry of its own
// for its more specific peer. TBitBtn has none here, as ButtonPeer recognises it itself.
void RegisterStdControlPeers(Win32Backend& backend) {
  backend.RegisterPeer<LabelPeer, TCustomLabel>("TCustomLabel");
  backend.RegisterPeer<StaticTextPeer, TStaticText>("TStaticText");
  backend.RegisterPeer<EditPeer, TCustomEdit>("TCustomEdit");
  backend.RegisterPeer<MemoPeer, TCustomMemo>("TCustomMemo");
  backend.RegisterPeer<ButtonPeer, TButton>("TButton");
  backend.RegisterPeer<CheckBoxPeer, TCustomCheckBox>("TCustomCheckBox");
  backend.RegisterPeer<RadioPeer, TRadioButton>("TRadioButton");
  backend.RegisterPeer<GroupBoxPeer, TCustomGroupBox>("TCustomGroupBox");
  backend.RegisterPeer<ListBoxPeer, TCustomListBox>("TCustomListBox");
  backend.RegisterPeer<ComboBoxPeer, TCustomComboBox>("TCustomComboBox");
  backend.RegisterPeer<CheckListPeer, TCheckListBox>("TCheckListBox");
  backend.RegisterPeer<RadioGroupPeer, TCustomRadioGroup>("TCustomRadioGroup");
}

}  // namespace win32backend
