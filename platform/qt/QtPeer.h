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

#include "platform/controls/BoundPeer.h"
#include "platform/controls/Controls.h"

namespace qtbackend {

class QtPeer : public controls::TBoundPeer {
 public:
  explicit QtPeer(controls::TControl& control);
  ~QtPeer() override;

  QWidget* Widget() const { return widget_; }
  // Where the widgets of child controls go.
  virtual QWidget* Container() const { return widget_; }
  // Offset of the control's client origin inside Container().
  virtual QPoint ClientOrigin() const { return {}; }
  // A child control moved or changed size (a scroll box grows its canvas).
  virtual void ChildBoundsChanged() {}

  void Apply(std::string_view property) override;
  // Every property at once, after the widget is made.
  virtual void ApplyAll();

  // The peer of a control, if it has a Qt one.
  static QtPeer* Of(const controls::TControl* control);
  // The peer that owns a widget, if any.
  static QtPeer* OfWidget(const QWidget* widget);

 protected:
  // Adopts the widget: puts it into the parent's container and watches its keys and focus.
  void SetWidget(QWidget* widget);
  // Applies the control's Color to the widget (edit-like widgets and windows only).
  virtual void ApplyColor() {}
  void ApplyBounds();
  void ApplyVisible();

 private:
  QPointer<QWidget> widget_;
};

}  // namespace qtbackend
