/*
 * Hands the command line to the runtime layer first, then builds the QApplication on a copy that
 * the object owns.
 */
#include "platform/qt/QtApplication.h"

#include <QApplication>

#include "platform/rtl/Program.h"

namespace qtbackend {

QtApplication::QtApplication(int argc, char** argv) {
  rtl::SetProgramArguments(argc, argv);
  storage_.assign(argv, argv + argc);
  if (storage_.empty()) storage_.emplace_back("formwright");
  // The pointers refer into the strings, so storage_ must be complete before this loop and stay
  // unchanged afterwards.
  for (std::string& s : storage_) argv_.push_back(s.data());
  argv_.push_back(nullptr);
  argc_ = static_cast<int>(storage_.size());
  app_ = std::make_unique<QApplication>(argc_, argv_.data());
  // The windows decide themselves when the program ends (the main form's close).
  QApplication::setQuitOnLastWindowClosed(false);
}

QtApplication::~QtApplication() = default;

bool QtApplication::Exists() {
  return QCoreApplication::instance() != nullptr;
}

}  // namespace qtbackend
