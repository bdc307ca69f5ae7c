#pragma once
// The peer behind one shown control: it owns the control's window and keeps the two in step,
// in the way of the Qt peers. A property change of the control arrives as Changed(name) and
// updates the window through Apply(name); a user's action on the window goes back through
// the control's own setters and events inside FromUser. The two directions never feed each
// other: while the peer writes to the window (Applying) the window's notices are dropped,
// and while a user's change runs, the control's notices are held back and applied once after.
//
// Every window of a peer is subclassed: the system controls send their notices (WM_COMMAND,
// WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*) to their parent window, which hands them to the
// peer of the child that sent them. Focus changes go to the control's DoEnter / DoExit.
//
// Bounds and fonts are designed at 96 dots per inch; a peer scales them to the dots per inch
// of the monitor its form is on (the program is per-monitor aware) and scales the user's
// sizes back.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The controls' headers before the system's: theirs name constants (VK_RETURN,
// ANSI_CHARSET, ...) that the system's headers define as macros. So every file of this
// folder includes the controls' headers first, and never uses those names after.
#include "platform/controls/BoundPeer.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The controls' backend and application have a MessageBox of their own.
#undef MessageBox

namespace win32backend {

class Win32Peer : public controls::TBoundPeer {
 public:
  explicit Win32Peer(controls::TControl& control);
  ~Win32Peer() override;

  HWND Handle() const { return hwnd_; }
  // Where the windows of child controls go.
  virtual HWND Container() const { return hwnd_; }
  // A child control moved or changed size (a scroll box grows its canvas).
  virtual void ChildBoundsChanged() {}

  void Apply(std::string_view property) override;
  // Every property at once, after the window is made.
  virtual void ApplyAll();

  // Notices of the peer's own window, handed over by its parent: a WM_COMMAND code, a
  // WM_NOTIFY header, owner drawing, and the colours of an edit or static control.
  virtual void Command(int code) { (void)code; }
  virtual bool DrawItem(const DRAWITEMSTRUCT& item) {
    (void)item;
    return false;
  }
  virtual bool MeasureItem(MEASUREITEMSTRUCT& item) {
    (void)item;
    return false;
  }
  virtual HBRUSH ControlColor(HDC dc) {
    (void)dc;
    return nullptr;
  }
  // A message to the peer's own window before the system's handling; true when handled.
  virtual bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // The dots per inch of the monitor of the control's form (96 without one), and a length
  // of 96 dots per inch at that density and back.
  int Dpi() const;
  int Scale(int value) const { return MulDiv(value, Dpi(), 96); }
  int Unscale(int value) const { return MulDiv(value, 96, Dpi()); }
  // The control's font at the peer's density (owned by the peer).
  HFONT FontHandle() const { return font_; }

  static Win32Peer* Of(const controls::TControl* control);
  static Win32Peer* OfWindow(HWND window);

 protected:
  // Makes the window as a child of the parent's container and adopts it.
  HWND CreateChild(const wchar_t* className, DWORD style, DWORD exStyle, const wchar_t* text = L"");
  // Adopts a window made elsewhere (a form's top-level window).
  void Adopt(HWND window);
  virtual void ApplyColor() {}
  void ApplyBounds();
  void ApplyVisible();
  void ApplyFont();
  // The control's hint as the tooltip of its window, while ShowHint is on.
  void ApplyHint();
  void SetTextIfDifferent(const std::wstring& text);
  std::wstring WindowText() const;
  // Adds or removes window styles; true when they changed.
  bool SetStyle(DWORD add, DWORD remove);
  // The parent window of a new child window (a hidden parking window while the control's
  // parent has none).
  HWND ParentWindow() const;

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data);
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HWND tooltip_ = nullptr;  // the form's tooltip window that holds this window's hint
};

// A control's colour as the system's: the system colours (clBtnFace, clWindow, ...) through
// GetSysColor, a plain colour as it is.
COLORREF ColorRef(controls::TColor color);
// A font of the form files at the given density (the caller owns it).
HFONT MakeFont(const controls::TFont& font, int dpi);
// The system's busy cursor is shown over the program's windows while true.
void SetBusy(bool busy);
bool Busy();

}  // namespace win32backend
