#pragma once
// The peer of a form: a top-level window whose client area has the form's client size, with
// the main menu's bar above it. A sizeable form's window may be resized (never below the
// designed size) and moved: the form takes the new bounds and its anchored controls follow.
// Closing the window by its frame asks the form (Close, OnCloseQuery). The dialog keys work
// as in the system's dialogs: Tab and the arrow keys move in the tab order of the form's
// controls, Alt with an underlined letter presses that control, Return presses the form's
// default button and Escape its cancel button. A modal form disables the program's other
// windows while it is shown.

#include <map>
#include <vector>

#include "platform/win32/Win32Peer.h"

namespace win32backend {

class Win32FormPeer : public Win32Peer {
 public:
  explicit Win32FormPeer(controls::TCustomForm& form);
  ~Win32FormPeer() override;

  controls::TCustomForm& Form() const { return form_; }
  void Apply(std::string_view property) override;
  void ApplyAll() override;
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Builds the menu bar again from the form's menu.
  void RebuildMenu();
  // Puts the windows of the form's controls in their tab order.
  void ApplyTabOrder();
  // The menu item of a shortcut (the form files' code: key | 0x2000 Shift | 0x4000 Ctrl |
  // 0x8000 Alt), if an enabled and visible one has it.
  controls::TMenuItem* ShortCutItem(int shortCut) const;
  // The form's tooltip window (made on first use), which shows the hints of its controls.
  HWND Tooltip();
  // Clicks a menu item as the user's choice.
  static void ChooseMenuItem(controls::TMenuItem* item);

 private:
  DWORD Style() const;
  DWORD ExStyle() const;
  void ApplyFrame();
  void ApplyGeometry();
  void HookMenu();
  void UserGeometry();
  void FocusFirst();
  // The dots per inch changed: every control of the form is laid out and lettered again.
  void Rescale(const RECT* suggested);

  controls::TCustomForm& form_;
  HMENU menu_ = nullptr;
  std::map<UINT, controls::TMenuItem*> menuItems_;
  std::map<int, controls::TMenuItem*> shortCuts_;
  controls::TMainMenu* hookedMenu_ = nullptr;
  HWND lastFocus_ = nullptr;
  HICON icon_ = nullptr;
  HWND tooltip_ = nullptr;
  std::vector<HWND> disabled_;  // the windows a modal showing disabled
};

}  // namespace win32backend
