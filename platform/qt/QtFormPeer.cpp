/*
 * Keeps a form and its top-level window in step in both directions. Changes to the form arrive by
 * property name in Apply, which runs the frame, menu, geometry or focus step under an ApplyGuard.
 * Resizes and moves of the window come back through OnGeometry to UserGeometry, which does nothing
 * while a guard is active, so the two directions do not feed each other. Frame and menu changes
 * both end in ApplyGeometry, because the window's height includes the menu bar and the form's
 * client height does not.
 */
#include "platform/qt/QtFormPeer.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <functional>

#include "platform/qt/QtColors.h"
#include "platform/qt/QtPeers.h"
#include "platform/qt/QtText.h"

namespace qtbackend {

namespace {

class FormWindow : public QWidget {
 public:
  explicit FormWindow(controls::TCustomForm& form) : QWidget(nullptr, Qt::Window), form_(form) {}
  // The window was resized or moved (by the user, or by the window system).
  std::function<void()> OnGeometry;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Empty until the peer's constructor sets it, so events before that are dropped.
    if (OnGeometry) OnGeometry();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (OnGeometry) OnGeometry();
  }
  void closeEvent(QCloseEvent* event) override {
    // The form decides; it hides the window itself when it may close.
    event->ignore();
    controls::GuardedAction(&form_, [this] { form_.Close(); });
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Keys no control took: the default and cancel buttons of the form.
    const bool ret = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool esc = event->key() == Qt::Key_Escape;
    // The flag picks the button: true for cancel, false for default. With a modifier held, or when
    // no button takes the key, normal key handling continues.
    if ((ret || esc) && event->modifiers() == Qt::NoModifier && controls::PressFormButton(form_, esc)) return;
    QWidget::keyPressEvent(event);
  }

 private:
  controls::TCustomForm& form_;
};

}  // namespace

QtFormPeer::QtFormPeer(controls::TCustomForm& form) : QtPeer(form), form_(form) {
  auto* window = new FormWindow(form);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  client_ = new QWidget(window);
  // Left unpainted so the window's own colour, set in ApplyColor, shows through.
  client_->setAutoFillBackground(false);
  SetWidget(window);
  window->OnGeometry = [this] { UserGeometry(); };
}

void QtFormPeer::UserGeometry() {
  QWidget* window = Widget();
  if (!window || Applying() || !window->isVisible()) return;
  // The bar's height is taken off to get the client height: a window 321 high with a bar of 21
  // gives the form 300.
  const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
  const int w = window->width();
  const int h = window->height() - menuHeight;
  const QPoint at = window->pos();
  if (w == form_.ClientWidth() && h == form_.ClientHeight() && at.x() == form_.Left() &&
      at.y() == form_.Top())
    return;
  FromUser([&] {
    if (form_.Sizeable()) {
      form_.SetClientWidth(w);
      form_.SetClientHeight(h);
    }
    // Width and Height are read after the client size is set, so the old size is not written back
    // with the new position.
    form_.SetBounds(at.x(), at.y(), form_.Width(), form_.Height());
  });
}

QtFormPeer::~QtFormPeer() {
  // The handler captures this peer, so a menu that outlives the peer must not keep it.
  if (hookedMenu_) hookedMenu_->OnChange = nullptr;
}

void QtFormPeer::HookMenu() {
  controls::TMainMenu* menu = form_.Menu();
  if (hookedMenu_ == menu) return;
  if (hookedMenu_) hookedMenu_->OnChange = nullptr;
  hookedMenu_ = menu;
  if (menu) menu->OnChange = [this](components::TObject*) { RebuildMenu(); };
}

void QtFormPeer::RebuildMenu() {
  QWidget* window = Widget();
  if (!window) return;
  // Done before the test for no menu, so that a menu taken off the form loses its handler too.
  HookMenu();
  controls::TMainMenu* menu = form_.Menu();
  if (!menu) {
    if (menuBar_) menuBar_->deleteLater();
    menuBar_ = nullptr;
    ApplyGeometry();
    return;
  }
  // The old bar goes later: its action may be the one whose handler changed the menu.
  if (menuBar_) {
    // Deletion waits for the event loop; until then the old bar would still be visible beside the
    // new one.
    menuBar_->hide();
    menuBar_->deleteLater();
  }
  menuBar_ = new QMenuBar(window);
  // The bar has to stay inside the window, since ApplyGeometry reserves room for it there.
  menuBar_->setNativeMenuBar(false);
  menuBar_->setFont(window->font());
  std::function<void(QWidget*, controls::TMenuItem*)> fill = [&](QWidget* into, controls::TMenuItem* parent) {
    // One set of groups per menu level: items with GroupIndex 1, 1 and 2 make two groups, and the
    // same index in another submenu excludes nothing here.
    std::map<int, QActionGroup*> groups;
    for (int i = 0; i < parent->Count(); ++i) {
      controls::TMenuItem* item = parent->Items(i);
      QAction* action = nullptr;
      if (item->IsLine()) {
        action = new QAction(into);
        action->setSeparator(true);
      } else if (item->Count() > 0 || parent == menu->Items()) {
        auto* sub = new QMenu(ToQt(item->Caption()), into);
        fill(sub, item);
        action = sub->menuAction();
      } else {
        action = new QAction(ToQt(item->Caption()), into);
        if (item->RadioItem() || item->Checked() || item->AutoCheck()) {
          action->setCheckable(true);
          action->setChecked(item->Checked());
        }
        if (item->RadioItem()) {
          QActionGroup*& group = groups[item->GroupIndex()];
          if (!group) group = new QActionGroup(into);
          group->addAction(action);
        }
        // The connection ends with the action, but item is a plain pointer and must live as long
        // as the action can fire.
        QObject::connect(action, &QAction::triggered, action,
                         [item](bool) { controls::GuardedAction(nullptr, [item] { item->Click(); }); });
      }
      action->setVisible(item->Visible());
      action->setEnabled(item->Enabled());
      if (!item->Hint().empty()) action->setStatusTip(ToQt(item->Hint()));
      into->addAction(action);
    }
  };
  fill(menuBar_, menu->Items());
  // A child added to a window already on screen stays hidden until it is shown.
  menuBar_->show();
  ApplyGeometry();
}

void QtFormPeer::ApplyFrame() {
  QWidget* window = Widget();
  const controls::TFormBorderStyle style = form_.BorderStyle();
  const controls::TBorderIcons icons = form_.BorderIcons();
  Qt::WindowFlags flags = Qt::Window;
  if (style == controls::bsNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    if (style == controls::bsDialog || style == controls::bsToolWindow || style == controls::bsSizeToolWin)
      flags = Qt::Dialog;
    // CustomizeWindowHint turns off the default decorations, so only the buttons added here are
    // requested. A bsDialog form with biSystemMenu and biMinimize gets a close button but no
    // minimize button.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons.Contains(controls::biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style != controls::bsDialog && icons.Contains(controls::biMinimize))
      flags |= Qt::WindowMinimizeButtonHint;
    const bool sizeable = style == controls::bsSizeable || style == controls::bsSizeToolWin;
    if (sizeable && icons.Contains(controls::biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
  }
  // Read first, because setWindowFlags hides the window.
  const bool wasVisible = window->isVisible();
  window->setWindowFlags(flags);
  if (wasVisible) window->show();
  ApplyGeometry();
}

void QtFormPeer::ApplyGeometry() {
  QWidget* window = Widget();
  if (!window) return;
  const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
  const int w = form_.ClientWidth();
  const int h = form_.ClientHeight();
  if (menuBar_) menuBar_->setGeometry(0, 0, w, menuHeight);
  client_->setGeometry(0, menuHeight, w, h);
  const controls::TFormBorderStyle style = form_.BorderStyle();
  const bool sizeable = style == controls::bsSizeable || style == controls::bsSizeToolWin;
  if (sizeable) {
    // Never below the designed size.
    window->setMinimumSize(std::max(0, form_.DesignedClientWidth()),
                           std::max(0, form_.DesignedClientHeight()) + menuHeight);
    // Lifts the limit that setFixedSize leaves behind when the form was not sizeable before.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(w, h + menuHeight);
  } else {
    window->setFixedSize(w, h + menuHeight);
  }
  // The designed or stored place is kept on the screen the window is on: a window that
  // would reach past the screen's free area (a large scale factor on a small screen) moves
  // in, to its top left corner when it is larger than that area.
  QPoint at(form_.Left(), form_.Top());
  // The window's centre decides which screen it belongs to; a centre on no screen falls back to
  // the primary one.
  const QScreen* screen = QGuiApplication::screenAt(at + QPoint(window->width() / 2, window->height() / 2));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const int frameW = window->isVisible() ? frame.width() - window->width() : 0;
    const int frameH = window->isVisible() ? frame.height() - window->height() : 0;
    const int right = area.x() + area.width() - window->width() - frameW;
    const int bottom = area.y() + area.height() - window->height() - frameH;
    // With an area from 0 to 1920, a window 400 wide and a frame of 10, right is 1510, so a Left
    // of 1700 becomes 1510. Taking the maximum last lets the left edge win when right is negative.
    at.setX(std::max(area.x(), std::min(at.x(), right)));
    at.setY(std::max(area.y(), std::min(at.y(), bottom)));
  }
  window->move(at);
}

void QtFormPeer::ApplyColor() {
  QPalette p = Widget()->palette();
  p.setColor(QPalette::Window, ColorFromTColor(form_.Color()));
  Widget()->setPalette(p);
}

void QtFormPeer::ApplyTabOrder() {
  std::vector<QWidget*> chain;
  std::function<void(controls::TWinControl*)> walk = [&](controls::TWinControl* parent) {
    for (controls::TWinControl* c : parent->TabList()) {
      // Depth first: a control comes before its children, and one without a widget is skipped
      // while its children are still visited.
      if (QtPeer* p = QtPeer::Of(c); p && p->Widget()) chain.push_back(p->Widget());
      walk(c);
    }
  };
  walk(&form_);
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  if (ApplyActiveControl()) return;
  for (controls::TWinControl* c : form_.TabList()) {
    QtPeer* p = QtPeer::Of(c);
    if (p && p->Widget() && c->Showing() && c->Enabled() && p->Widget()->focusPolicy() != Qt::NoFocus) {
      // Focus already set within the window is kept; otherwise the first usable control directly
      // in the form's tab list gets it.
      if (!Widget()->focusWidget()) p->Widget()->setFocus(Qt::TabFocusReason);
      break;
    }
  }
}

bool QtFormPeer::ApplyActiveControl() {
  QtPeer* p = QtPeer::Of(form_.ActiveControl());
  QWidget* w = p ? p->Widget() : nullptr;
  if (!w || w->focusPolicy() == Qt::NoFocus) return false;
  w->setFocus(Qt::OtherFocusReason);
  return true;
}

void QtFormPeer::Apply(std::string_view property) {
  QWidget* window = Widget();
  if (!window) return;
  ApplyGuard guard(*this);
  if (property == "Text") {
    window->setWindowTitle(ToQt(form_.Caption()));
  } else if (property == "Bounds") {
    ApplyGeometry();
  } else if (property == "BorderStyle" || property == "BorderIcons") {
    ApplyFrame();
  } else if (property == "Menu") {
    RebuildMenu();
  } else if (property == "Visible") {
    if (form_.Visible()) {
      ApplyTabOrder();
      ApplyGeometry();
      // Modality is set only while the window is hidden, as Qt does not apply a change to a
      // visible one.
      if (!window->isVisible())
        window->setWindowModality(form_.Modal() ? Qt::ApplicationModal : Qt::NonModal);
      window->show();
      window->raise();
      window->activateWindow();
    } else {
      window->hide();
      window->setWindowModality(Qt::NonModal);
    }
  } else if (property == "Font") {
    // The base class goes first, because the bar copies the font from the window.
    QtPeer::Apply(property);
    if (menuBar_) menuBar_->setFont(window->font());
  } else if (property == "TabOrder") {
    ApplyTabOrder();
  } else if (property == "ActiveControl") {
    ApplyActiveControl();
  } else {
    QtPeer::Apply(property);
  }
}

void QtFormPeer::ApplyAll() {
  ApplyGuard guard(*this);
  // The order matters: the font precedes the menu, whose bar takes its font and height from it,
  // and Visible comes last so the window appears complete.
  ApplyFrame();
  QtPeer::Apply("Font");
  Apply("Text");
  Apply("Color");
  RebuildMenu();
  ApplyGeometry();
  Apply("Visible");
}

}  // namespace qtbackend
