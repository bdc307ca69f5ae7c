/*
 * Ties a control to a native window, and supplies the colour, font and density helpers its peers
 * share. Adopt stores the peer as a window property and installs SubclassProc; from then on
 * messages go to the virtual Message, and what it declines goes to the default handling. Changes
 * of the control travel the other way, through Apply. Many native controls send their notices to
 * the parent window, so the parent's Message finds the child's peer with OfWindow and passes them
 * on. Whichever of window and peer goes first, the link is cut so that neither uses the other
 * afterwards.
 */
#include "platform/win32/Win32Peer.h"

#include "platform/win32/Win32FormPeer.h"
#include "platform/win32/Win32Text.h"

#include <commctrl.h>

#include <cstdlib>
#include <map>
#include <tuple>

namespace win32backend {

namespace {

// Adopt, OfWindow and both places that detach a window must use the same name.
constexpr const wchar_t* kPeerProperty = L"FormwrightPeer";
// One flag for the whole program: SetBusy writes it and the WM_SETCURSOR case of each peer reads
// it.
bool busy = false;

// A hidden window that holds the windows of controls whose parent has none yet.
HWND ParkingWindow() {
  // A WS_CHILD window cannot be created without a parent. This one is made at the first need and
  // has no WS_VISIBLE.
  static HWND parking = nullptr;
  if (!parking)
    parking = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  return parking;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

// GetDpiForWindow where the system has it (Windows 10 1607 and later), else the screen's.
int WindowDpi(HWND window) {
  // Looked up at run time, because a direct import would stop the program from loading on systems
  // that lack the function.
  static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (window && getDpi) {
    const UINT dpi = getDpi(window);
    // The function returns 0 for an invalid window; the screen's value is used then.
    if (dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

COLORREF ColorRef(controls::TColor color) {
  if (color & controls::clSystemColor) return GetSysColor(color & 0xFF);
  // The low 24 bits are taken as they stand, with no swap of red and blue.
  return static_cast<COLORREF>(color & 0xFFFFFF);
}

namespace {

// The height is already in pixels for the density. The dpi argument serves only to decide on the
// replacement face.
LOGFONTW LogFontOf(const controls::TFont& font, int height, int dpi) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = font.Style().Contains(controls::fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.Style().Contains(controls::fsItalic) ? TRUE : FALSE;
  lf.lfUnderline = font.Style().Contains(controls::fsUnderline) ? TRUE : FALSE;
  lf.lfStrikeOut = font.Style().Contains(controls::fsStrikeOut) ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  std::wstring name = ToWide(font.Name());
  // The designed bitmap face comes in a few pixel sizes only: its outline cut scales to any
  // density and sits on the same metrics.
  if (name == L"MS Sans Serif" && dpi != 96) name = L"Microsoft Sans Serif";
  // The face name field has a fixed length with its terminator included; cutting to one less keeps
  // the copy inside it.
  if (name.size() >= LF_FACESIZE) name.resize(LF_FACESIZE - 1);
  wcscpy(lf.lfFaceName, name.c_str());
  return lf;
}

// The width of the main window's longest label in a font.
int ReferenceWidth(const LOGFONTW& lf) {
  static constexpr wchar_t kReference[] = L"Directory for convert files form:";
  HFONT font = CreateFontIndirectW(&lf);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, kReference, static_cast<int>(wcslen(kReference)), &size);
  // GDI does not delete a font that is still selected in a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return size.cx;
}

}  // namespace

HFONT MakeFont(const controls::TFont& font, int dpi) {
  // The forms were designed in "MS Sans Serif", whose main label "Directory for convert
  // files form:" is 143 pixels wide at height 11 (in proportion at other heights). Where
  // the system draws that face wider (its outline cut, or another face in its place),
  // captions would outgrow their designed bounds: the height is reduced a pixel at a time,
  // to 80 % at most, until the label fits again. The face as designed, and every other
  // face (the system's message font among them), is taken as it is. The fitted height is
  // kept for each style, height and density.
  struct Key {
    std::string name;
    int height, dpi;
    // Bold and italic only, as these alter the text's width: bold alone gives 2, italic alone 1,
    // both 3. Underline and strikeout are taken from the font at each call, outside the cache.
    unsigned style;
    bool operator<(const Key& o) const {
      return std::tie(name, height, dpi, style) < std::tie(o.name, o.height, o.dpi, o.style);
    }
  };
  static std::map<Key, int> fitted;
  const int designed = MulDiv(font.Height(), dpi, 96);
  unsigned style = 0;
  for (controls::TFontStyle s : {controls::fsBold, controls::fsItalic})
    style = style * 2 + (font.Style().Contains(s) ? 1 : 0);
  const Key key{font.Name(), font.Height(), dpi, style};
  auto it = fitted.find(key);
  if (it == fitted.end()) {
    int height = designed;
    const int magnitude = std::abs(font.Height());
    // Negative heights give the character height, and only these are fitted; a positive height is
    // used as scaled.
    if (font.Height() < 0 && magnitude > 0 && font.Name() == "MS Sans Serif") {
      // Height -11 at 192 dpi gives a designed height of -22, a limit of 286 pixels and a floor of
      // -17. The loop then tries -22, -21 and so on, and stops at -17 even if the label is still
      // too wide.
      const int limit = MulDiv(143 * magnitude, dpi, 96 * 11);
      const int floor = -std::max(1, std::abs(designed) * 4 / 5);
      while (height < floor && ReferenceWidth(LogFontOf(font, height, dpi)) > limit)
        ++height;  // heights are negative
    }
    it = fitted.emplace(key, height).first;
  }
  const LOGFONTW lf = LogFontOf(font, it->second, dpi);
  // Only the height is cached. Each call makes a new font, which the caller has to delete.
  return CreateFontIndirectW(&lf);
}

// A plain flag, not a counter: one call with false ends the busy state however many calls with
// true came before.
void SetBusy(bool b) {
  busy = b;
  POINT at;
  if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);  // the cursor is asked for again
  SetCursor(LoadCursorW(nullptr, b ? IDC_WAIT : IDC_ARROW));
}

bool Busy() {
  return busy;
}

Win32Peer::Win32Peer(controls::TControl& control) : TBoundPeer(control) {}

Win32Peer::~Win32Peer() {
  MarkGone();
  // The form's peer may have destroyed the tooltip window already. The tool is identified by
  // parent and window, so it is removed while GetParent still works.
  if (hwnd_ && tooltip_ && IsWindow(tooltip_)) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetParent(hwnd_);
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  if (hwnd_) {
    // Detached before DestroyWindow, so that the messages of destruction do not reach a peer whose
    // derived part is already gone.
    RemoveWindowSubclass(hwnd_, SubclassProc, 1);
    RemovePropW(hwnd_, kPeerProperty);
    DestroyWindow(hwnd_);
  }
  // Deleted after the window that was drawing with it.
  if (font_) DeleteObject(font_);
}

// Gives nullptr for a null control, for one without a peer and for a peer of another kind, so
// callers test the result.
Win32Peer* Win32Peer::Of(const controls::TControl* control) {
  return control ? dynamic_cast<Win32Peer*>(control->Peer()) : nullptr;
}

// Windows that no peer has adopted lack the property and give nullptr.
Win32Peer* Win32Peer::OfWindow(HWND window) {
  return window ? static_cast<Win32Peer*>(GetPropW(window, kPeerProperty)) : nullptr;
}

HWND Win32Peer::ParentWindow() const {
  if (Win32Peer* parent = Of(control_.Parent()); parent && parent->Container()) return parent->Container();
  return ParkingWindow();
}

// The window starts with no size and without a position of its own; ApplyBounds sets both later.
HWND Win32Peer::CreateChild(const wchar_t* className, DWORD style, DWORD exStyle, const wchar_t* text) {
  static int nextId = 100;  // above the dialog commands IDOK and IDCANCEL
  HWND window = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                                ParentWindow(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)),
                                GetModuleHandleW(nullptr), nullptr);
  // Ids run from 100 to 0x7000 and then repeat. They may also equal menu ids, which does not
  // matter to Message: it finds a child by the window in lParam, and menu commands have none.
  if (nextId > 0x7000) nextId = 100;
  if (window) Adopt(window);
  return window;
}

void Win32Peer::Adopt(HWND window) {
  // Set before the subclass is installed, because SubclassProc ignores messages for a window other
  // than hwnd_.
  hwnd_ = window;
  SetPropW(window, kPeerProperty, this);
  SetWindowSubclass(window, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

// Density is that of the top-level window. A control still in the parking window takes the
// screen's value, as the place of that hidden window says nothing about where the control will be
// shown.
int Win32Peer::Dpi() const {
  if (!hwnd_) return WindowDpi(nullptr);
  HWND root = GetAncestor(hwnd_, GA_ROOT);
  return WindowDpi(root == ParkingWindow() ? nullptr : root);
}

bool Win32Peer::SetStyle(DWORD add, DWORD remove) {
  const auto old = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  // Bits in both arguments end up set, since removal comes first.
  const DWORD style = (old & ~remove) | add;
  // The result tells the caller whether anything changed; an unchanged style costs no repaint.
  if (style == old) return false;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style));
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return true;
}

std::wstring Win32Peer::WindowText() const {
  const int n = GetWindowTextLengthW(hwnd_);
  // One more character for the terminator, which the final resize cuts off again. The reported
  // length may exceed the real one, so the count actually copied decides.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd_, text.data(), n + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

void Win32Peer::SetTextIfDifferent(const std::wstring& text) {
  // Setting the text of an edit field anew would move its caret to the start even if the text were
  // the same.
  if (WindowText() != text) SetWindowTextW(hwnd_, text.c_str());
}

void Win32Peer::ApplyBounds() {
  if (!hwnd_) return;
  SetWindowPos(hwnd_, nullptr, Scale(control_.Left()), Scale(control_.Top()), Scale(control_.Width()),
               Scale(control_.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
  // Lets the parent's peer react to a child that moved or changed size.
  if (Win32Peer* parent = Of(control_.Parent())) parent->ChildBoundsChanged();
}

void Win32Peer::ApplyVisible() {
  // SW_SHOWNA shows the window without activating it.
  if (hwnd_) ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
}

void Win32Peer::ApplyFont() {
  HFONT font = MakeFont(*control_.Font(), Dpi());
  // The window uses the font without owning it. It gets the new one before the old one is deleted,
  // so it does not hold a deleted handle in between.
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_) DeleteObject(font_);
  font_ = font;
}

void Win32Peer::ApplyHint() {
  if (!hwnd_ || !GetParent(hwnd_)) return;  // a form's own window shows no hint
  auto* form = dynamic_cast<Win32FormPeer*>(Of(controls::GetParentForm(&control_)));
  if (!form) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = GetParent(hwnd_);
  tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  // The old tool is removed from the tooltip window that really holds it, remembered in tooltip_,
  // before a new one is added. This also covers a hint that was cleared or switched off.
  if (tooltip_ && IsWindow(tooltip_))
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  tooltip_ = nullptr;
  if (!control_.ShowHint() || control_.Hint().empty()) return;
  HWND tips = form->Tooltip();
  if (!tips) return;
  std::wstring text = LinesToWide(control_.Hint());
  // The tool is the window itself, and the tooltip watches its mouse messages by its own subclass,
  // so Message needs no code for hints.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.lpszText = text.data();
  if (SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) tooltip_ = tips;
}

// Names not listed here, Text among them, have no effect in this class; a derived peer handles
// them in its override.
void Win32Peer::Apply(std::string_view property) {
  if (!hwnd_) return;
  ApplyGuard guard(*this);
  if (property == "Bounds") {
    ApplyBounds();
  } else if (property == "Visible") {
    ApplyVisible();
  } else if (property == "Enabled") {
    EnableWindow(hwnd_, control_.Enabled());
  } else if (property == "Hint" || property == "ShowHint") {
    ApplyHint();
  } else if (property == "Font") {
    ApplyFont();
  } else if (property == "Color") {
    ApplyColor();
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

void Win32Peer::ApplyAll() {
  // The font precedes the bounds because a native control may resize itself on WM_SETFONT; the
  // control's own bounds are then the last word.
  for (std::string_view p : {"Font", "Bounds", "Enabled", "Hint", "Color", "Text"}) Apply(p);
  ApplyGuard guard(*this);
  ApplyVisible();
}

bool Win32Peer::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  (void)wParam;
  switch (message) {
    case WM_COMMAND: {
      // A child's notice goes to the child's peer; the dialog keys of a multi-line edit
      // field (Return, Escape) go to the form.
      if (lParam) {
        // The notice arrives at the parent, but its meaning depends on the kind of child, so the
        // child's peer gets the code.
        if (Win32Peer* child = OfWindow(reinterpret_cast<HWND>(lParam)); child && child != this) {
          const std::shared_ptr<bool> alive = AliveFlag();
          child->Command(HIWORD(wParam));
          result = 0;
          return true;
        }
      } else if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && GetParent(hwnd_)) {
        HWND root = GetAncestor(hwnd_, GA_ROOT);
        if (root != hwnd_) {
          result = SendMessageW(root, WM_COMMAND, wParam, 0);
          return true;
        }
      }
      return false;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (Win32Peer* child = OfWindow(item->hwndItem); child && child->DrawItem(*item)) {
        result = TRUE;
        return true;
      }
      return false;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: {
      if (Win32Peer* child = OfWindow(reinterpret_cast<HWND>(lParam)); child && child != this) {
        // The system paints the child's background with the returned brush and does not delete it.
        // A null brush leaves the default colours.
        if (HBRUSH brush = child->ControlColor(reinterpret_cast<HDC>(wParam))) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    }
    case WM_SETFOCUS:
      if (auto* win = dynamic_cast<controls::TWinControl*>(&control_))
        controls::GuardedAction(win, [win] { win->DoEnter(); });
      // Returning false lets the native control handle the focus change too, such as showing its
      // caret.
      return false;
    case WM_KILLFOCUS:
      if (auto* win = dynamic_cast<controls::TWinControl*>(&control_))
        controls::GuardedAction(win, [win] { win->DoExit(); });
      return false;
    case WM_SETCURSOR:
      // Answered here, because default handling would set the class cursor again at the next mouse
      // move.
      if (busy) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        result = TRUE;
        return true;
      }
      return false;
    default:
      return false;
  }
}

LRESULT CALLBACK Win32Peer::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data) {
  auto* peer = reinterpret_cast<Win32Peer*>(data);
  // The last message a window gets. With hwnd_ cleared, Apply on this peer does nothing and the
  // destructor skips the window; this happens to child peers when their parent window is destroyed
  // first.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, SubclassProc, 1);
    RemovePropW(window, kPeerProperty);
    if (peer && peer->hwnd_ == window) peer->hwnd_ = nullptr;
    return DefSubclassProc(window, message, wParam, lParam);
  }
  LRESULT result = 0;
  // The peer is not touched after Message returns, since a handler run from there may have
  // destroyed it.
  if (peer && peer->hwnd_ == window && peer->Message(message, wParam, lParam, result)) return result;
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace win32backend
