/*
 * Wraps Qt's blocking dialogs, a hand-driven modal loop, the application's override cursor and
 * immediate painting in free functions that keep no state of their own.
 */
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/qt/QtText.h"

namespace qtbackend {

void RunModalLoop(QWidget* window, const std::function<bool()>& done) {
  if (done()) return;
  // Qt ignores a modality change on a visible window, so this comes before show().
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  window->raise();
  window->activateWindow();
  // The loop sleeps between events and tests done() after handling some, so a change of its result
  // goes unnoticed until the next event arrives.
  QEventLoop loop;
  while (!done() && window->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

std::string ChooseFolder(QWidget* owner, const std::string& title, const std::string& initialDir) {
  try {
    const QString dir = QFileDialog::getExistingDirectory(owner, ToQt(title), PathToQt(initialDir),
                                                          QFileDialog::ShowDirsOnly);
    return PathFromQt(dir);
  } catch (...) {
    return {};
  }
}

void ShowMessage(QWidget* owner, MessageKind kind, const std::string& caption, const std::string& text) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (kind) {
    case MessageKind::Warning:
      icon = QMessageBox::Warning;
      break;
    case MessageKind::Error:
      icon = QMessageBox::Critical;
      break;
    case MessageKind::Information:
      icon = QMessageBox::Information;
      break;
    case MessageKind::Confirmation:
      icon = QMessageBox::Question;
      break;
    case MessageKind::Plain:
      break;
  }
  QMessageBox box(icon, ToQt(caption), ToQt(text), QMessageBox::Ok, owner);
  box.exec();
}

void SetBusyCursor(bool busy) {
  if (busy) {
    // Override cursors stack up in Qt: three calls with true push three, and one call with false
    // pops them all, so calls need not be paired.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
}

void RepaintNow(QWidget* widget) {
  if (widget && widget->isVisible()) widget->repaint();
}

}  // namespace qtbackend
