#pragma once
// The peer behind one shown control: it owns the control's widget and keeps the two in step.
// A property change of the control arrives as Changed(name) and updates the widget through
// Apply(name); a user's action on the widget goes back through the control's own setters
// and events inside FromUser. The two directions never feed each other:
// - while the peer writes to the widget (Applying), the widget's change notices are not the
//   user's and are dropped, so the program's own handlers run once per change it makes;
// - while the peer hands a user's change to the control (FromUser), the control's notices
//   for this peer are held back and applied once the change is complete, where the control
//   then differs from the widget: what the user typed is never written back (nor a half
//   state of it, such as a caret reported before its text), while a handler's own
//   correction of the value still shows.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/Controls.h"

namespace qtbackend {

class QtPeer : public controls::TPeer {
 public:
  explicit QtPeer(controls::TControl& control);
  ~QtPeer() override;
  QtPeer(const QtPeer&) = delete;
  QtPeer& operator=(const QtPeer&) = delete;

  controls::TControl& Control() const { return control_; }
  QWidget* Widget() const { return widget_; }
  // Where the widgets of child controls go.
  virtual QWidget* Container() const { return widget_; }
  // Offset of the control's client origin inside Container().
  virtual QPoint ClientOrigin() const { return {}; }
  // A child control moved or changed size (a scroll box grows its canvas).
  virtual void ChildBoundsChanged() {}

  // The control's property changed: applied now, or after the user's change in progress.
  void Changed(std::string_view property);

  // Brings the widget up to the control's property (the names the controls report:
  // "Bounds", "Text", "Enabled", "Visible", "Font", ...). Unknown names are ignored.
  virtual void Apply(std::string_view property);
  // Every property at once, after the widget is made.
  virtual void ApplyAll();

  // The peer of a control, if it has a Qt one.
  static QtPeer* Of(const controls::TControl* control);
  // The peer that owns a widget, if any.
  static QtPeer* OfWidget(const QWidget* widget);

 protected:
  // Adopts the widget: puts it into the parent's container and watches its keys and focus.
  void SetWidget(QWidget* widget);
  // True while the peer writes to the widget (its notices are then not the user's).
  bool Applying() const { return applying_ > 0; }
  // Runs the user's change on the control (inside Guarded); the control's notices that
  // arrive meanwhile are applied afterwards, each once. Nothing runs while the peer is
  // applying, so the widget's echo of a program's change never comes back as the user's.
  void FromUser(const std::function<void()>& change);
  struct ApplyGuard {
    explicit ApplyGuard(QtPeer& p) : peer(p) { ++peer.applying_; }
    ~ApplyGuard() { --peer.applying_; }
    QtPeer& peer;
  };
  // Applies the control's Color to the widget (edit-like widgets and windows only).
  virtual void ApplyColor() {}
  void ApplyBounds();
  void ApplyVisible();

 private:
  controls::TControl& control_;
  QPointer<QWidget> widget_;
  int applying_ = 0;
  int fromUser_ = 0;
  std::vector<std::string> held_;
  // Cleared when the peer goes, so a user's change that frees it does not touch it after.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qtbackend
