#include "tests/qt/QtTestApp.h"

#include "platform/qt/QtApplication.h"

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

}  // namespace qttest
