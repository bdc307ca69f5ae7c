#include "platform/qt/QtApplication.h"

#include <QApplication>

#include "platform/controls/BoundPeer.h"
#include "platform/qt/QtPeers.h"
#include "platform/rtl/Program.h"

namespace qtbackend {

namespace {

// The last guard: an error that escapes an event handler is reported like a click's and the
// program goes on, instead of unwinding through Qt out of the event loop.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override {
    bool handled = true;
    controls::GuardedAction(nullptr, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
  }
};

}  // namespace

QtApplication::QtApplication(int argc, char** argv) {
  rtl::SetProgramArguments(argc, argv);
  storage_.assign(argv, argv + argc);
  if (storage_.empty()) storage_.emplace_back("formwright");
  for (std::string& s : storage_) argv_.push_back(s.data());
  argv_.push_back(nullptr);
  argc_ = static_cast<int>(storage_.size());
  app_ = std::make_unique<GuardedApplication>(argc_, argv_.data());
  // The windows decide themselves when the program ends (the main form's close).
  QApplication::setQuitOnLastWindowClosed(false);
}

QtApplication::~QtApplication() = default;

bool QtApplication::Exists() {
  return QCoreApplication::instance() != nullptr;
}

}  // namespace qtbackend
