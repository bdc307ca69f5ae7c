#pragma once
// What the window tests share: the program's folders in a temporary folder, a headless
// backend whose records outlive it, the program's units started around each test, and
// helpers that play the user on the translated message box and install dictionaries.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Main.h"
#include "platform/controls/Backend.h"
#include "tests/support/TestSupport.h"

namespace apptest {

// What the backend was asked, kept after the backend is gone.
struct Records {
  std::vector<controls::TMessageBoxRequest> MessageBoxes;
  std::vector<std::string> ModalForms;
  std::vector<controls::THeadlessBackend::ExceptionReport> ExceptionReports;
};

class TestBackend : public controls::THeadlessBackend {
 public:
  explicit TestBackend(std::shared_ptr<Records> sink) : sink_(std::move(sink)) {}
  ~TestBackend() override {
    sink_->MessageBoxes = MessageBoxes;
    sink_->ModalForms = ModalForms;
    sink_->ExceptionReports = ExceptionReports;
  }

 private:
  std::shared_ptr<Records> sink_;
};

// The translated message box as the user saw it.
struct Box {
  std::string title, text;
  int icon = 0;
  std::vector<std::string> buttons;
};

struct Column {
  std::string Name, Caption;
};

// Folders and backend only; the test starts the program itself (RunProgram).
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  controls::THeadlessBackend& backend() { return *backend_; }
  // The next ShowModal must be a translated message box; it is closed with its first
  // button (or left open when press is false) and recorded.
  std::shared_ptr<Box> QueueBox();
  // A dictionary file "Convert.lgf" beside the executable, made with the storage code.
  void InstallDictionary(const std::vector<Column>& columns,
                         const std::vector<std::vector<std::string>>& rows);
  // The program's own Convert.lgf, as the build made it.
  void InstallShippedDictionary();
  // The whole program, start-up to finalisation, through its entry point; user plays the
  // user on the shown main window. The backend's records are in records afterwards.
  int RunProgram(const std::function<void(TfrmConverter&)>& user);

  fwtest::TempDir t;
  std::shared_ptr<Records> records = std::make_shared<Records>();

 private:
  controls::THeadlessBackend* backend_ = nullptr;
};

// The program's units started around each test; Start creates and shows the main window.
class AppTest : public ProgramTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  TfrmConverter* Create();
  TfrmConverter* Start();
  // The rule list as shown: "title [x]" or "title [ ]".
  std::vector<std::string> Rows(TfrmConverter* w);
};

}  // namespace apptest
