#pragma once
// The peer of a form: a top-level window holding the main menu's bar and the client area
// in which the form's controls sit. The client area has the form's client size; the menu bar
// is added above it. A sizeable form's window may be resized (never below the designed
// size) and moved: the form takes the new bounds and its anchored controls follow. Closing the window by its
// frame asks the form (Close, OnCloseQuery); Return presses the default button and Escape the cancel button
// of the form.

#include <QMenuBar>
#include <QWidget>
#include <map>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/qt/QtPeer.h"

namespace qtbackend {

class QtFormPeer : public QtPeer {
 public:
  explicit QtFormPeer(controls::TCustomForm& form);
  ~QtFormPeer() override;

  controls::TCustomForm& Form() const { return form_; }
  QWidget* Container() const override { return client_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  void Apply(std::string_view property) override;
  void ApplyAll() override;

  // Builds the menu bar again from the form's menu (called when the menu changes).
  void RebuildMenu();
  // Puts the widgets of the form in the tab order of its controls.
  void ApplyTabOrder();
  // Focuses the form's ActiveControl; false when it has none that can take the focus.
  bool ApplyActiveControl();

 protected:
  void ApplyColor() override;

 private:
  void ApplyFrame();
  void ApplyGeometry();
  void HookMenu();
  // The window's size or place changed outside the peer: the form follows it.
  void UserGeometry();

  controls::TCustomForm& form_;
  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  controls::TMainMenu* hookedMenu_ = nullptr;
};

}  // namespace qtbackend
