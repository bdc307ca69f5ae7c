#pragma once
// The peer behind one shown control: it owns the control's widget and keeps the two in step.
// A property change of the control arrives as Apply(name) and updates the widget; a user's
// action on the widget goes back through the control's own setters and events. While the
// peer itself writes to the widget, the widget's change notices are not sent back.

#include <QPointer>
#include <QWidget>
#include <string_view>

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
};

}  // namespace qtbackend
