#include "tests/qt/QtTestApp.h"

#include "platform/qt/QtApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qttest {

void EnsureApplication() {
  // Never destroyed: tearing Qt down during static destruction crashes, and the process
  // ends right after the tests anyway.
  static qtbackend::QtApplication* app = nullptr;
  if (app) return;
  static char name[] = "qt_tests";
  static char* argv[] = {name, nullptr};
  app = new qtbackend::QtApplication(1, argv);
}

namespace {

void Poll(std::function<void()> body, const QPointer<QWidget>& below, int tries) {
  QTimer::singleShot(tries == 400 ? 0 : 5, [body = std::move(body), below, tries]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != below.data()) return body();
    if (tries > 0) return Poll(std::move(body), below, tries - 1);
    ADD_FAILURE() << "no modal window opened";
  });
}

}  // namespace

void WhenModalOpens(std::function<void()> body) {
  Poll(std::move(body), QPointer<QWidget>(QApplication::activeModalWidget()), 400);
}

}  // namespace qttest
