#pragma once
// The Qt application object of the desktop program. It captures the program arguments for
// the runtime layer before Qt sees them (Qt takes its own options such as "-platform" out of
// argv), so that "-LRDEBUG" and friends are read exactly as they were typed. Nothing may
// touch Qt before this object exists.

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace qtbackend {

class QtApplication {
 public:
  QtApplication(int argc, char** argv);
  ~QtApplication();
  QtApplication(const QtApplication&) = delete;
  QtApplication& operator=(const QtApplication&) = delete;

  QApplication& Application() const { return *app_; }
  // Whether a QApplication exists in this process.
  static bool Exists();

 private:
  // Qt keeps references to argc and argv for the application's whole life.
  int argc_ = 0;
  std::vector<std::string> storage_;
  std::vector<char*> argv_;
  std::unique_ptr<QApplication> app_;
};

}  // namespace qtbackend
