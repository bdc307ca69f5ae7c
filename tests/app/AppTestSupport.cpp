/*
 * Points the program's folders and arguments at a temporary directory, installs a headless backend
 * and drives the main window through it. The controls layer owns the backend once it is set, and
 * the fixture keeps only a borrowed pointer for queuing modal handlers and the main loop. AppTest
 * adds the program's units on top of that base and takes them down before the base clears its
 * overrides.
 */
#include "tests/app/AppTestSupport.h"

#include <filesystem>

#include "app/Convert.h"
#include "localiser/Dictionary.h"
#include "localiser/LRmsg.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Program.h"

namespace apptest {

using namespace controls;

void ProgramTest::SetUp() {
  rtl::OverrideExecutableFolder(t.file("exe"));
  rtl::OverrideUserConfigFolder(t.file("user"));
  rtl::OverrideProgramArguments({});
  std::filesystem::create_directories(t.path() / "exe");
  auto b = std::make_unique<TestBackend>(records);
  // Taken before the move, which leaves b empty.
  backend_ = b.get();
  SetBackend(std::move(b));
}

void ProgramTest::TearDown() {
  rtl::ClearProgramOverrides();
}

std::shared_ptr<Box> ProgramTest::QueueBox() {
  auto box = std::make_shared<Box>();
  // Capturing the shared pointer by value keeps the box alive until the handler runs. Its fields
  // stay at their defaults until a modal form has been shown.
  backend_->QueueModal([box](TCustomForm& f) {
    // The reference cast throws std::bad_cast when the next modal form is of another class.
    auto& m = dynamic_cast<LRmsg::TMessageForm&>(f);
    box->title = m.Caption();
    box->icon = m.IconId();
    if (auto* l = dynamic_cast<TLabel*>(m.FindComponent("Message"))) box->text = l->Caption();
    for (int i = 0; i < m.ControlCount(); ++i)
      if (auto* b = dynamic_cast<TButton*>(m.Controls(i))) box->buttons.push_back(b->Caption());
  });
  return box;
}

void ProgramTest::InstallDictionary(const std::vector<Column>& columns,
                                    const std::vector<std::vector<std::string>>& rows) {
  TItemSession d;
  for (const Column& c : columns) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = c.Name;
    lang->Caption = c.Caption;
    // A column named German gets the tag "-German:".
    lang->Tag = "-" + c.Name + ":";
    d.AddLanguage(lang);
  }
  for (const auto& row : rows) {
    // Texts are matched to languages by position, so a row follows the order of columns.
    TLanguageWord texts;
    for (const std::string& text : row) texts.Add(text);
    d.AddEntry(texts);
  }
  d.SaveToFile(t.file("exe/Convert.lgf"));
}

void ProgramTest::InstallShippedDictionary() {
  std::filesystem::copy_file(FORMWRIGHT_INTERFACE_DICTIONARY, t.path() / "exe" / "Convert.lgf");
}

int ProgramTest::RunProgram(const std::function<void(TfrmConverter&)>& user) {
  backend_->SetMainLoopHandler([&](TCustomForm& form) { user(dynamic_cast<TfrmConverter&>(form)); });
  char name[] = "formwright";
  char* argv[] = {name, nullptr};
  const int code = ConverterMain(1, argv);
  backend_ = nullptr;  // gone with the program's end; its records are in records
  return code;
}

void AppTest::SetUp() {
  // The folder overrides and the backend must be in place before the units start.
  ProgramTest::SetUp();
  StartConverterUnits();
}

void AppTest::TearDown() {
  StopConverterUnits();
  ProgramTest::TearDown();
}

TfrmConverter* AppTest::Create() {
  frmConverter = Application->CreateForm<TfrmConverter>();
  return frmConverter;
}

TfrmConverter* AppTest::Start() {
  TfrmConverter* w = Create();
  w->Show();
  return w;
}

std::vector<std::string> AppTest::Rows(TfrmConverter* w) {
  std::vector<std::string> rows;
  for (int i = 0; i < w->chklbxDelete->Count(); ++i)
    rows.push_back(w->chklbxDelete->Items()->Strings(i) + (w->chklbxDelete->Checked(i) ? " [x]" : " [ ]"));
  return rows;
}

}  // namespace apptest
