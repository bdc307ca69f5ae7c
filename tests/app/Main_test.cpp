#include "app/Main.h"

#include <filesystem>

#include "app/CharLo.h"
#include "app/Convert.h"
#include "app/Settings.h"
#include "localiser/LRmsg.h"
#include "platform/controls/Backend.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace controls;

std::string Form(const std::string& name) {
  return streaming::TextToResource(
      "object " + name + ": T" + name +
      "\r\n  Flat = True\r\n  Font.Charset = DEFAULT_CHARSET\r\n  Tag = 1\r\nend\r\n");
}

// The progress bar's positions as the backend sees them.
class RecordingBackend : public THeadlessBackend {
 public:
  std::vector<int> positions;
  std::unique_ptr<TPeer> CreatePeer(TControl& control) override {
    if (control.Name() == "progressBar") return std::make_unique<TPeer>();
    return nullptr;
  }
  void PropertyChanged(TControl& control, std::string_view property) override {
    if (property == "Position") positions.push_back(static_cast<TProgressBar&>(control).Position());
  }
};

// A start of the program in a folder of its own: the executable's folder and the per-user
// folder are inside the test's temporary folder.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideExecutableFolder(t.file("exe"));
    rtl::OverrideUserConfigFolder(t.file("user"));
    fs::create_directories(t.path() / "exe");
    auto recording = std::make_unique<RecordingBackend>();
    backend = recording.get();
    SetBackend(std::move(recording));
    StartConverterUnits();
  }
  void TearDown() override {
    StopConverterUnits();
    rtl::ClearProgramOverrides();
  }
  TfrmConverter* Start() {
    frmConverter = Application->CreateForm<TfrmConverter>();
    frmConverter->Show();
    return frmConverter;
  }
  std::vector<std::string> Rows(TfrmConverter* w) {
    std::vector<std::string> rows;
    for (int i = 0; i < w->chklbxDelete->Count(); ++i)
      rows.push_back(w->chklbxDelete->Items()->Strings(i) + (w->chklbxDelete->Checked(i) ? " [x]" : " [ ]"));
    return rows;
  }
  // The translated message box the next ShowModal shows, as the user saw it.
  struct Box {
    std::string title, text;
    int icon = 0;
    std::vector<std::string> buttons;
    std::vector<std::string> details;  // the failed files, when the box lists them
    bool detailsReadOnly = false, detailsInside = false, detailsBelowButtons = false;
  };
  std::shared_ptr<Box> QueueBox() {
    auto box = std::make_shared<Box>();
    backend->QueueModal([box](TCustomForm& f) {
      auto& m = dynamic_cast<LRmsg::TMessageForm&>(f);
      box->title = m.Caption();
      if (auto* d = dynamic_cast<TMemo*>(m.FindComponent("Details"))) {
        for (int i = 0; i < d->Lines()->Count(); ++i) box->details.push_back(d->Lines()->Strings(i));
        box->detailsReadOnly = d->ReadOnly();
        box->detailsInside = d->Left() >= 0 && d->Top() >= 0 && d->Left() + d->Width() <= m.ClientWidth() &&
                             d->Top() + d->Height() <= m.ClientHeight();
        for (int i = 0; i < m.ControlCount(); ++i)
          if (auto* b = dynamic_cast<TButton*>(m.Controls(i))) box->detailsBelowButtons = d->Top() >= b->Top() + b->Height();
      }
      box->icon = m.IconId();
      if (auto* l = dynamic_cast<TLabel*>(m.FindComponent("Message"))) box->text = l->Caption();
      for (int i = 0; i < m.ControlCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(m.Controls(i))) box->buttons.push_back(b->Caption());
    });
    return box;
  }
  fwtest::TempDir t;
  RecordingBackend* backend = nullptr;
};

TEST_F(MainWindow, FirstStartWithoutSettings) {
  TfrmConverter* w = Start();
  EXPECT_EQ(Rows(w),
            (std::vector<std::string>{"Delete property Flat [x]", "Delete property CharSet [x]",
                                      "Delete property HotTrack [x]", "Delete property OldCreateOrder [x]"}));
  EXPECT_EQ(w->chklbxDelete->ItemIndex(), 0);
  EXPECT_TRUE(w->bbnEdit->Enabled() && w->bbnDelete->Enabled() && w->bbnAdd->Enabled());
  EXPECT_EQ(w->edtDir->Text(), t.file("exe/*.dfm"));
  EXPECT_EQ(w->FDirectory, t.file("exe/"));
  EXPECT_EQ(w->FMask, "*.dfm");
  EXPECT_TRUE(w->cbxBackup->Checked() && w->FBackup);
  EXPECT_FALSE(w->cbxFolder->Checked() || w->FSubdirectories);
  EXPECT_FALSE(w->mmiLanguage->Visible());
  EXPECT_EQ(ConfigFileName, t.file("exe/Convert.cfg"));
  TCharactersList stored;
  ReadConfig(ConfigFileName, stored);
  EXPECT_EQ(stored.Count(), 4);
  EXPECT_EQ(w->Caption(), "Formwright");
  EXPECT_EQ(w->ClientWidth(), 353);
  EXPECT_EQ(w->ClientHeight(), 243);
  EXPECT_EQ(w->bbnStart->TabOrder(), 4);
  EXPECT_EQ(w->bbnStart->Caption(), "&Convert");
}

// A larger window: the field, the bevels and the rule list grow, the buttons keep to the
// right edge and the progress bar to the bottom; it never gets smaller than designed. Its
// place and size are kept in the settings file and used again when they fit the screen.
TEST_F(MainWindow, GrowsWithItsAnchorsAndKeepsItsPlacement) {
  TfrmConverter* w = Start();
  auto bounds = [](const TControl* c) {
    return std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()};
  };
  w->SetClientWidth(553);
  w->SetClientHeight(343);
  EXPECT_EQ(bounds(w->edtDir), (std::vector<int>{5, 21, 460, 21}));
  EXPECT_EQ(bounds(w->Bevel1), (std::vector<int>{0, 82, 550, 7}));
  EXPECT_EQ(bounds(w->bbnBrowse), (std::vector<int>{470, 18, 80, 25}));
  EXPECT_EQ(bounds(w->bbnStart), (std::vector<int>{470, 53, 80, 25}));
  EXPECT_EQ(bounds(w->bbnDelete), (std::vector<int>{470, 150, 80, 25}));
  EXPECT_EQ(bounds(w->cbxFolder), (std::vector<int>{5, 64, 260, 17}));
  EXPECT_EQ(bounds(w->chklbxDelete), (std::vector<int>{5, 90, 460, 228}));
  EXPECT_EQ(bounds(w->progressBar), (std::vector<int>{0, 326, 553, 17}));
  w->SetClientWidth(100);
  w->SetClientHeight(50);
  EXPECT_EQ(w->ClientWidth(), 353);
  EXPECT_EQ(w->ClientHeight(), 243);
  EXPECT_EQ(bounds(w->bbnBrowse), (std::vector<int>{270, 18, 80, 25}));
  EXPECT_EQ(bounds(w->chklbxDelete), (std::vector<int>{5, 90, 260, 128}));

  w->SetBounds(40, 30, 0, 0);
  w->SetClientWidth(600);
  w->SetClientHeight(400);
  w->Close();
  EXPECT_EQ(fwtest::readFile(ConfigFileName).find("[Window]") != std::string::npos, true);
  struct Case {
    const char* section;
    TSize screen;
    std::vector<int> expected;  // left, top, client width, client height
  } cases[] = {
      {"fits", {1024, 768}, {40, 30, 600, 400}},
      {"too large for the screen", {640, 400}, {372, 28, 353, 243}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    StopConverterUnits();
    auto recording = std::make_unique<RecordingBackend>();
    recording->SetScreenSize(c.screen);
    SetBackend(std::move(recording));
    StartConverterUnits();
    TfrmConverter* again = Start();
    EXPECT_EQ((std::vector<int>{again->Left(), again->Top(), again->ClientWidth(), again->ClientHeight()}),
              c.expected);
    EXPECT_EQ(again->bbnBrowse->Left(), c.expected[2] - 83);
  }
}

// The window as designed: every control's bounds, tab position and caption, and the menu.
TEST_F(MainWindow, DefinitionOfTheWindow) {
  TfrmConverter* w = Start();
  EXPECT_EQ(w->Left(), 372);
  EXPECT_EQ(w->Top(), 28);
  EXPECT_EQ(w->BorderStyle(), bsSizeable);
  EXPECT_EQ(w->BorderIcons(), (TBorderIcons{biSystemMenu, biMinimize, biMaximize}));
  struct Case {
    const char* name;
    int left, top, width, height, tab;  // width -1: sized to its caption; tab -1: not a window control
    const char* caption;
  } cases[] = {
      {"lblDir", 4, 6, -1, 13, -1, "Directory for convert files form:"},
      {"Bevel2", -1, 0, 409, 9, -1, ""},
      {"edtDir", 5, 21, 260, 21, 0, nullptr},
      {"bbnBrowse", 270, 18, 80, 25, 1, "&Browse..."},
      {"cbxBackup", 5, 48, 260, 17, 2, "Create backup files"},
      {"cbxFolder", 5, 64, 260, 17, 3, "Include subdirectories"},
      {"bbnStart", 270, 53, 80, 25, 4, "&Convert"},
      {"Bevel1", 0, 82, 350, 7, -1, ""},
      {"chklbxDelete", 5, 90, 260, 128, 5, nullptr},
      {"bbnAdd", 270, 90, 80, 25, 6, "&Add..."},
      {"bbnEdit", 270, 120, 80, 25, 7, "&Edit..."},
      {"bbnDelete", 270, 150, 80, 25, 8, "&Delete"},
      {"progressBar", 0, 226, 353, 17, 9, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* control = dynamic_cast<TControl*>(w->FindComponent(c.name));
    ASSERT_NE(control, nullptr);
    const int width = c.width < 0 ? control->Width() : c.width;
    EXPECT_EQ((std::vector<int>{control->Left(), control->Top(), control->Width(), control->Height()}),
              (std::vector<int>{c.left, c.top, width, c.height}));
    if (c.caption) {
      EXPECT_EQ(control->Caption(), c.caption);
    }
    if (c.tab >= 0) {
      auto* windowed = dynamic_cast<TWinControl*>(control);
      ASSERT_NE(windowed, nullptr);
      EXPECT_EQ(windowed->TabOrder(), c.tab);
    }
  }
  EXPECT_EQ(w->progressBar->Align(), alBottom);
  EXPECT_EQ(w->progressBar->Max(), 100);
  EXPECT_EQ(w->chklbxDelete->ItemHeight(), 13);
  EXPECT_EQ(w->bbnEdit->OnClick.MethodName(), "bbnAddClick");

  struct Item {
    const char* name;
    const char* caption;
    const char* handler;
  } items[] = {
      {"mmiChangedirectory", "&Browse...", "bbnBrowseClick"},
      {"N2", "-", ""},
      {"mmiBegin", "&Convert", "bbnStartClick"},
      {"N1", "-", ""},
      {"mmiExit", "E&xit", "mmiExitClick"},
  };
  EXPECT_EQ(w->mmiFile->Caption(), "&File");
  ASSERT_EQ(w->mmiFile->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(items[i].name);
    const TMenuItem* item = w->mmiFile->Items(i);
    EXPECT_EQ(item->Name(), items[i].name);
    EXPECT_EQ(item->Caption(), items[i].caption);
    EXPECT_EQ(item->OnClick.MethodName(), items[i].handler);
  }
  EXPECT_EQ(w->mmiLanguage->Caption(), "&Language");
  EXPECT_EQ(w->mmiHelp->Caption(), "&Help");
  ASSERT_EQ(w->mmiHelp->Count(), 1);
  EXPECT_EQ(w->mmiHelp->Items(0), w->mmiAbout);
  EXPECT_EQ(w->mmiAbout->Caption(), "&About");
  EXPECT_EQ(w->mmiAbout->OnClick.MethodName(), "mmiAboutClick");
}

TEST_F(MainWindow, RunOfThreeFilesWithOneBad) {
  TfrmConverter* w = Start();
  t.write("forms/A.dfm", Form("A"));
  t.write("forms/B.dfm", "not a form");
  t.write("forms/sub/C.DFM", Form("C"));
  w->edtDir->SetText(t.file("forms/*.dfm"));
  w->cbxFolder->SetChecked(true);
  backend->positions.clear();
  auto box = QueueBox();
  THeadlessBackend::Press(*w->bbnStart);
  EXPECT_EQ(box->text, "Converted complete. Find files: 2\r\n Convert files: 2\r\n Error files: 1");
  // The file that failed, with its reason, below the box's button.
  ASSERT_EQ(box->details.size(), 1u);
  EXPECT_EQ(box->details[0].rfind(t.file("forms/B.dfm") + ": ", 0), 0u) << box->details[0];
  EXPECT_GT(box->details[0].size(), t.file("forms/B.dfm").size() + 2);
  EXPECT_TRUE(box->detailsReadOnly);
  EXPECT_TRUE(box->detailsInside);
  EXPECT_TRUE(box->detailsBelowButtons);
  EXPECT_EQ(box->title, "Information");
  EXPECT_EQ(box->icon, 32516);
  EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(backend->MessageBoxes.empty());
  EXPECT_EQ(backend->positions, (std::vector<int>{33, 66, 100, 0}));
  // Subdirectories first.
  ASSERT_EQ(w->FFoundFiles->Count(), 3);
  EXPECT_EQ(w->FFoundFiles->Strings(0), t.file("forms/sub/C.DFM"));
  EXPECT_EQ(streaming::ResourceToText(fwtest::readFile(t.file("forms/A.dfm"))),
            "object A: TA\r\n  Tag = 1\r\nend\r\n");
  EXPECT_TRUE(fs::exists(t.path() / "forms" / "sub" / "C.~df"));
  EXPECT_EQ(backend->Cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
}

TEST_F(MainWindow, FolderChooser) {
  TfrmConverter* w = Start();
  fs::create_directories(t.path() / "forms");
  w->edtDir->SetText(t.file("forms") + "/*.dfm");
  struct Case {
    const char* answer;
    std::string field;
    std::string opensIn;  // the folder the field named, when it exists
  } cases[] = {
      {"/home/u/forms", "/home/u/forms/*.DFM", t.file("forms") + "/"},
      {"", "/home/u/forms/*.DFM", ""},  // cancelled: unchanged; no such folder here
      {"/", "//*.DFM", ""},             // a root already ends with the separator
  };
  for (const auto& c : cases) {
    const size_t asked = backend->FolderRequests.size();
    backend->QueueFolder(c.answer);
    w->bbnBrowseClick(w->bbnBrowse);
    EXPECT_EQ(w->edtDir->Text(), c.field) << c.answer;
    ASSERT_EQ(backend->FolderRequests.size(), asked + 1);
    EXPECT_EQ(backend->FolderRequests.back().InitialDir, c.opensIn) << c.answer;
  }
  EXPECT_EQ(w->FDirectory, "//");
  EXPECT_EQ(w->FMask, "*.DFM");
  ASSERT_EQ(backend->FolderRequests.size(), 3u);
  EXPECT_EQ(backend->FolderRequests[0].Title, "Select directory for change property");
  EXPECT_EQ(backend->FolderRequests[0].Owner, w);
}

TEST_F(MainWindow, ClosingStoresTheSettingsAndTheNextStartReadsThem) {
  TfrmConverter* w = Start();
  w->edtDir->SetText("/some/where/*.dfm");
  CharactersList->Items(1)->Checked = false;
  w->Close();
  EXPECT_FALSE(w->Visible());
  TCharactersList stored;
  const StoredSettings s = ReadConfig(ConfigFileName, stored);
  EXPECT_EQ(s.directory, "/some/where/*.dfm");
  EXPECT_FALSE(stored.Items(1)->Checked);
}

TEST_F(MainWindow, UnwritableSettingsRefuseTheFirstCloseOnly) {
  TfrmConverter* w = Start();
  // The settings file's name is taken by a folder: no write can succeed, for root neither.
  fs::remove(ConfigFileName);
  fs::create_directory(ConfigFileName);
  w->Close();
  EXPECT_TRUE(w->Visible());
  ASSERT_EQ(backend->MessageBoxes.size(), 1u);
  EXPECT_EQ(backend->MessageBoxes[0].Text, "Unable to write to " + ConfigFileName +
                                               "\r\nThe rules were not saved. Close the window again to quit "
                                               "without saving them.");
  EXPECT_EQ(backend->MessageBoxes[0].Type, mtError);
  w->Close();
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(backend->MessageBoxes.size(), 1u);
}

TEST_F(MainWindow, EmptyRuleListAndDirectoryField) {
  TfrmConverter* w = Start();
  CharactersList->Clear();
  w->chklbxDelete->SetItemIndex(2);
  w->FillRuleList();
  EXPECT_EQ(w->chklbxDelete->Count(), 0);
  EXPECT_EQ(w->chklbxDelete->ItemIndex(), -1);
  EXPECT_FALSE(w->bbnEdit->Enabled() || w->bbnDelete->Enabled());
  EXPECT_TRUE(w->bbnAdd->Enabled());
  w->edtDir->SetText("*.dfm");
  EXPECT_EQ(w->FDirectory, "");
  EXPECT_EQ(w->FMask, "*.dfm");
  w->edtDir->SetText("");
  auto box = QueueBox();
  THeadlessBackend::Press(*w->bbnStart);
  EXPECT_EQ(box->text, "Converted complete. Find files: 0\r\n Convert files: 0\r\n Error files: 0");
  EXPECT_TRUE(box->details.empty());  // nothing failed: the plain box
}

TEST_F(MainWindow, TickingAndDeletingRules) {
  TfrmConverter* w = Start();
  w->chklbxDelete->ClickCheck(2);  // the user clicks the tick of the third row
  EXPECT_EQ(w->chklbxDelete->ItemIndex(), 2);
  EXPECT_FALSE(CharactersList->Items(2)->Checked);
  EXPECT_TRUE(CharactersList->Items(1)->Checked);

  // A rule with lines: its section goes from the settings file at once.
  CharactersList->Items(1)->Action = false;
  CharactersList->Items(1)->Lines = {"RUSSIAN_CHARSET"};
  w->WriteSettings();
  ASSERT_NE(fwtest::readFile(ConfigFileName).find("[CHARSET =]"), std::string::npos);
  w->chklbxDelete->SetItemIndex(1);
  w->bbnDeleteClick(w->bbnDelete);
  EXPECT_EQ(fwtest::readFile(ConfigFileName).find("[CHARSET =]"), std::string::npos);
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"Delete property Flat [x]", "Delete property HotTrack [ ]",
                                               "Delete property OldCreateOrder [x]"}));
  EXPECT_EQ(CharactersList->Count(), 3);
  EXPECT_EQ(w->chklbxDelete->ItemIndex(), 0);

  for (int i = 0; i < 3; ++i) w->bbnDeleteClick(w->bbnDelete);
  EXPECT_EQ(CharactersList->Count(), 0);
  EXPECT_FALSE(w->bbnEdit->Enabled() || w->bbnDelete->Enabled());
  EXPECT_THROW_MSG(w->bbnDeleteClick(w->bbnDelete), rtl::EListError, "List index out of bounds (-1)");
  EXPECT_THROW_MSG(w->chklbxDeleteClickCheck(w->chklbxDelete), rtl::EListError,
                   "List index out of bounds (-1)");
}

// The whole program on the headless backend: start-up, the window shown, closed, the
// units finalised; the settings were written on the first start and again at closing.
TEST(Convert, ProgramRunsAndEndsInOrder) {
  fwtest::TempDir t;
  rtl::OverrideExecutableFolder(t.file("exe"));
  rtl::OverrideUserConfigFolder(t.file("user"));
  fs::create_directories(t.path() / "exe");
  auto backend = std::make_unique<THeadlessBackend>();
  std::vector<std::string> seen;
  backend->SetMainLoopHandler([&](TCustomForm& form) {
    seen.push_back(form.Name() + (form.Visible() ? " shown" : " hidden"));
    seen.push_back(std::to_string(CharactersList->Count()) + " rules");
    auto& w = static_cast<TfrmConverter&>(form);
    w.edtDir->SetText(t.file("forms/*.dfm"));
    w.mmiExit->Click();
  });
  SetBackend(std::move(backend));
  char name[] = "formwright";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(ConverterMain(1, argv), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"frmConverter shown", "4 rules"}));
  EXPECT_EQ(CharactersList, nullptr);
  EXPECT_EQ(frmConverter, nullptr);
  TCharactersList stored;
  EXPECT_EQ(ReadConfig(t.file("exe/Convert.cfg"), stored).directory, t.file("forms/*.dfm"));
  EXPECT_EQ(stored.Count(), 4);
  rtl::ClearProgramOverrides();
}

}  // namespace
