/*
 * Binds one control to one Qt widget. SetWidget adopts the widget, stores the peer in a property
 * on it and installs an event filter that forwards keys and focus to the control. Apply then
 * copies a named property from the control to the widget under an ApplyGuard, and ApplyAll runs it
 * over a whole set once the widget exists. Parent and child peers meet through Of, Container,
 * ClientOrigin and ChildBoundsChanged.
 */
#include "platform/qt/QtPeer.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QVariant>

#include "platform/qt/QtFonts.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtPeers.h"
#include "platform/qt/QtText.h"

namespace qtbackend {

namespace {

constexpr const char* kPeerProperty = "formwrightPeer";

controls::TShiftState ShiftFromBits(int bits) {
  controls::TShiftState shift;
  if (bits & kmShift) shift.Include(controls::ssShift);
  if (bits & kmAlt) shift.Include(controls::ssAlt);
  if (bits & kmCtrl) shift.Include(controls::ssCtrl);
  return shift;
}

// Hands key presses to the control's KeyDown before the widget acts on them (a handler that
// sets the key to 0 swallows it), and focus changes to DoEnter / DoExit.
class KeyFocusFilter : public QObject {
 public:
  KeyFocusFilter(QObject* parent, controls::TWinControl& control) : QObject(parent), control_(control) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        controls::Word vk = static_cast<controls::Word>(VirtualKeyFromQt(key->key()));
        // A key without a virtual key code never reaches KeyDown and goes straight on to the
        // widget.
        if (vk == 0) break;
        const controls::TShiftState shift = ShiftFromBits(ModifierBitsFromQt(key->modifiers()));
        // A handler that fails reports its error and the key is taken, as with a click.
        bool failed = true;
        controls::GuardedAction(&control_, [&] {
          control_.KeyDown(vk, shift);
          failed = false;
        });
        // failed is cleared only after KeyDown has returned, so an exception caught by
        // GuardedAction leaves it true. Returning true stops the event before the widget sees it.
        if (failed || vk == 0) return true;
        break;
      }
      case QEvent::FocusIn:
        controls::GuardedAction(&control_, [this] { control_.DoEnter(); });
        break;
      case QEvent::FocusOut:
        controls::GuardedAction(&control_, [this] { control_.DoExit(); });
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  controls::TWinControl& control_;
};

}  // namespace

QtPeer::QtPeer(controls::TControl& control) : TBoundPeer(control) {}

QtPeer::~QtPeer() {
  MarkGone();
  // The pointer is already null if Qt deleted the widget along with its parent widget, so nothing
  // is deleted twice.
  if (QWidget* w = widget_.data()) {
    w->hide();
    delete w;
  }
}

QtPeer* QtPeer::Of(const controls::TControl* control) {
  return control ? dynamic_cast<QtPeer*>(control->Peer()) : nullptr;
}

QtPeer* QtPeer::OfWidget(const QWidget* widget) {
  // The void pointer must have been stored from a QtPeer*, as SetWidget does, for this cast to be
  // valid. A widget without the property yields null.
  return widget ? static_cast<QtPeer*>(widget->property(kPeerProperty).value<void*>()) : nullptr;
}

void QtPeer::SetWidget(QWidget* widget) {
  widget_ = widget;
  widget->setProperty(kPeerProperty, QVariant::fromValue(static_cast<void*>(this)));
  if (QtPeer* parent = Of(control_.Parent())) widget->setParent(parent->Container());
  if (auto* win = dynamic_cast<controls::TWinControl*>(&control_)) {
    // The widget is the filter's QObject parent, so the filter is deleted with it.
    auto* filter = new KeyFocusFilter(widget, *win);
    widget->installEventFilter(filter);
  } else {
    widget->setFocusPolicy(Qt::NoFocus);
  }
}

void QtPeer::ApplyBounds() {
  QWidget* w = widget_.data();
  if (!w) return;
  QPoint origin;
  QtPeer* parent = Of(control_.Parent());
  // Left and Top count from the parent's client origin, while Qt wants container coordinates. With
  // an origin of (2, 20), a control at (10, 5) lands at (12, 25).
  if (parent) origin = parent->ClientOrigin();
  w->setGeometry(origin.x() + control_.Left(), origin.y() + control_.Top(), control_.Width(),
                 control_.Height());
  if (parent) parent->ChildBoundsChanged();
}

void QtPeer::ApplyVisible() {
  if (QWidget* w = widget_.data()) w->setVisible(control_.Visible());
}

void QtPeer::Apply(std::string_view property) {
  QWidget* w = widget_.data();
  if (!w) return;
  ApplyGuard guard(*this);
  if (property == "Bounds") {
    ApplyBounds();
  } else if (property == "Visible") {
    ApplyVisible();
  } else if (property == "Enabled") {
    w->setEnabled(control_.Enabled());
  } else if (property == "Hint" || property == "ShowHint") {
    w->setToolTip(control_.ShowHint() ? ToQt(control_.Hint()) : QString());
  } else if (property == "Font") {
    const controls::TFont& f = *control_.Font();
    FontSpec desc;
    desc.name = f.Name();
    desc.height = f.Height();
    desc.bold = f.Style().Contains(controls::fsBold);
    desc.italic = f.Style().Contains(controls::fsItalic);
    desc.underline = f.Style().Contains(controls::fsUnderline);
    desc.strikeOut = f.Style().Contains(controls::fsStrikeOut);
    w->setFont(MapFont(desc));
  } else if (property == "Color") {
    ApplyColor();
  } else if (property == "Cursor") {
    if (control_.Cursor() == controls::crHourGlass)
      w->setCursor(Qt::WaitCursor);
    else
      w->unsetCursor();
  }
}

void QtPeer::ApplyAll() {
  // "Text" has no branch in QtPeer::Apply; in a SyncedPeer it triggers Sync, which brings over the
  // remaining state. Visibility comes last, so the widget appears with its state already in place.
  for (std::string_view p : {"Font", "Bounds", "Enabled", "Hint", "Color", "Cursor", "Text"}) Apply(p);
  ApplyGuard guard(*this);
  ApplyVisible();
}

}  // namespace qtbackend
