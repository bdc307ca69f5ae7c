#include "app/Main.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/Convert.h"
#include "app/Options.h"
#include "convert/CharLo.h"
#include "convert/FormFiles.h"
#include "convert/Settings.h"
#include "localiser/LRmsg.h"
#include "platform/controls/Backend.h"
#include "platform/rtl/CompilerBugs.h"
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
          if (auto* b = dynamic_cast<TButton*>(m.Controls(i)))
            box->detailsBelowButtons = d->Top() >= b->Top() + b->Height();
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
TEST_F(MainWindow, TheControlsLieInsideTheWindowAndTheBarKeepsToItsBottom) {
  TfrmConverter* w = Start();
  // Every control the user works with lies inside the client area (the bevels are lines
  // drawn across the window's edges).
  for (int i = 0; i < w->ControlCount(); ++i) {
    const TControl* c = w->Controls(i);
    if (dynamic_cast<const TBevel*>(c)) continue;
    SCOPED_TRACE(c->Name());
    EXPECT_GE(c->Left(), 0);
    EXPECT_GE(c->Top(), 0);
    EXPECT_LE(c->Left() + c->Width(), w->ClientWidth());
    EXPECT_LE(c->Top() + c->Height(), w->ClientHeight());
  }
  // The progress bar spans the bottom, also of a window given another size; the buttons keep
  // their distance to the right edge, the field and the rule list grow with the window.
  auto bounds = [](const TControl* c) {
    return std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()};
  };
  const int barHeight = w->progressBar->Height();
  EXPECT_EQ(bounds(w->progressBar),
            (std::vector<int>{0, w->ClientHeight() - barHeight, w->ClientWidth(), barHeight}));
  const std::vector<int> start = bounds(w->bbnStart), field = bounds(w->edtDir),
                         list = bounds(w->chklbxDelete);
  const int wider = 500 - w->ClientWidth(), taller = 300 - w->ClientHeight();
  w->SetClientWidth(500);
  w->SetClientHeight(300);
  EXPECT_EQ(bounds(w->progressBar), (std::vector<int>{0, 300 - barHeight, 500, barHeight}));
  EXPECT_EQ(bounds(w->bbnStart), (std::vector<int>{start[0] + wider, start[1], start[2], start[3]}));
  EXPECT_EQ(bounds(w->edtDir), (std::vector<int>{field[0], field[1], field[2] + wider, field[3]}));
  EXPECT_EQ(bounds(w->chklbxDelete), (std::vector<int>{list[0], list[1], list[2] + wider, list[3] + taller}));
}

TEST_F(MainWindow, MenuCommandsDoWhatTheirButtonsDo) {
  TfrmConverter* w = Start();
  fs::create_directories(t.path() / "forms");
  t.write("forms/A.dfm", Form("A"));
  // What one command did, as the user saw it.
  auto outcome = [&](const std::function<void()>& command, bool showsABox) {
    backend->FolderRequests.clear();
    if (!showsABox) backend->QueueFolder(t.file("forms"));
    auto shown = std::make_shared<std::string>();
    if (showsABox)
      backend->QueueModal([shown](TCustomForm& f) {
        *shown = f.ClassName() + " " + f.Caption();
        if (auto* l = dynamic_cast<TLabel*>(f.FindComponent("Message"))) *shown += ": " + l->Caption();
      });
    command();
    std::string seen = w->edtDir->Text() + " | " + *shown;
    for (const auto& request : backend->FolderRequests) seen += " | folder chooser: " + request.Title;
    return seen;
  };
  struct Case {
    TMenuItem* item;
    TButton* button;
    bool showsABox;
    std::string field, seen;
  } cases[] = {
      {w->mmiChangedirectory, w->bbnBrowse, false, "/nowhere/*.dfm",
       t.file("forms") + "/*.DFM |  | folder chooser: " + kBrowseTitle},
      {w->mmiBegin, w->bbnStart, true, t.file("forms/*.dfm"),
       t.file("forms/*.dfm") + " | TMessageForm Information: Converted complete. Find files: 1\r\n Convert "
                               "files: 1\r\n Error files: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->Name());
    w->edtDir->SetText(c.field);
    const std::string byButton = outcome([&] { THeadlessBackend::Press(*c.button); }, c.showsABox);
    w->edtDir->SetText(c.field);
    fwtest::writeFile(t.file("forms/A.dfm"), Form("A"));
    const std::string byMenu = outcome([&] { c.item->Click(); }, c.showsABox);
    EXPECT_EQ(byButton, c.seen);
    EXPECT_EQ(byMenu, byButton);
  }
  // Edit opens the rule editor on the selected rule, Add on an empty one.
  std::vector<std::string> editors;
  for (TButton* b : {w->bbnAdd, w->bbnEdit}) {
    backend->QueueModal([&](TCustomForm& f) {
      auto& d = dynamic_cast<TfrmOptions&>(f);
      editors.push_back(d.Caption() + ": " + d.edtTitle->Text());
    });
    THeadlessBackend::Press(*b);
  }
  EXPECT_EQ(editors, (std::vector<std::string>{"Add new item: ", "Edit item: Delete property Flat"}));
  // About shows the About box; Exit closes the window, storing the settings.
  std::string about;
  backend->QueueModal([&](TCustomForm& f) { about = f.ClassName() + " " + f.Caption(); });
  w->mmiAbout->Click();
  EXPECT_EQ(about, "TfrmAboutConverter About Formwright");
  w->edtDir->SetText("/kept/*.dfm");
  w->mmiExit->Click();
  EXPECT_FALSE(w->Visible());
  TCharactersList stored;
  EXPECT_EQ(ReadConfig(ConfigFileName, stored).directory, "/kept/*.dfm");
}

// The settings an installed program brings: a "Delete Left" rule in a read-only folder.
const char* const kInstalledSettings =
    "[Options]\r\n0=Delete Left|LEFT =\r\n[Checked]\r\n0=1\r\n[Action]\r\n0=1\r\n";

// Runs `check` in a child process as an unprivileged user (nobody, when the tests run as
// root), after `prepare` has run with the test's own rights; returns the child's exit
// code, or -1 when there is no user to run as.
int RunUnprivileged(const std::function<void()>& prepare, const std::function<int()>& check) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    prepare();
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
          ::setuid(nobody->pw_uid) != 0)
        ::_exit(100);
    }
    const int code = check();
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 101;
  return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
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

// The window's run takes text forms too and writes them back as text forms.
TEST_F(MainWindow, TextFormsOfTheRunStayTextForms) {
  TfrmConverter* w = Start();
  const std::string text = "object A: TA\n  Flat = True\n  Font.Charset = DEFAULT_CHARSET\n  Tag = 1\nend\n";
  t.write("forms/A.dfm", text);
  t.write("forms/B.dfm", Form("B"));
  w->edtDir->SetText(t.file("forms/*.dfm"));
  auto box = QueueBox();
  THeadlessBackend::Press(*w->bbnStart);
  EXPECT_EQ(box->text, "Converted complete. Find files: 2\r\n Convert files: 2\r\n Error files: 0");
  EXPECT_EQ(fwtest::readFile(t.file("forms/A.dfm")), "object A: TA\n  Tag = 1\nend\n");
  EXPECT_EQ(fwtest::readFile(t.file("forms/A.~df")), text);
  EXPECT_EQ(streaming::ResourceToText(fwtest::readFile(t.file("forms/B.dfm"))),
            "object B: TB\r\n  Tag = 1\r\nend\r\n");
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

TEST_F(MainWindow, AnInstalledProgramReadsItsOwnSettingsAndWritesPerUser) {
  const std::string installed = t.write("exe/Convert.cfg", kInstalledSettings);
  const std::string form =
      t.write("forms/A.dfm",
              streaming::TextToResource(
                  "object A: TA\r\n  Left = 4\r\n  Font.Charset = DEFAULT_CHARSET\r\n  Tag = 1\r\nend\r\n"));
  const std::string perUser = t.file("user/Convert.cfg");
  const int code = RunUnprivileged(
      [&] {
        // Everyone may pass through the test's folder and work in forms/ and user/;
        // nobody may write beside the executable.
        const passwd* nobody = ::getpwnam("nobody");
        fs::create_directories(t.path() / "user");
        ::chmod(t.path().c_str(), 0755);
        for (const char* name : {"forms", "forms/A.dfm", "user"})
          if (nobody && ::chown(t.file(name).c_str(), nobody->pw_uid, nobody->pw_gid) != 0) ::_exit(102);
        ::chmod(t.file("exe").c_str(), 0555);
      },
      [&] {
        if (::access(t.file("exe").c_str(), W_OK) == 0) return 103;  // the folder must refuse
        TfrmConverter* w = Start();
        if (Rows(w) != std::vector<std::string>{"Delete Left [x]"}) return 1;
        if (!ConvertFormFile(form, *CharactersList, false)) return 2;
        const std::string text = streaming::ResourceToText(fwtest::readFile(form));
        if (text.find("Left =") != std::string::npos) return 3;
        if (text.find("Font.Charset = DEFAULT_CHARSET") == std::string::npos) return 4;
        w->edtDir->SetText("/forms/*.dfm");
        w->Close();
        if (w->Visible()) return 5;
        if (fwtest::readFile(installed) != kInstalledSettings) return 6;
        TCharactersList stored;
        if (ReadConfig(perUser, stored).directory != "/forms/*.dfm" || stored.Count() != 1 ||
            stored.Items(0)->PropertyName != "LEFT =")
          return 7;
        return 0;
      });
  ::chmod(t.file("exe").c_str(), 0755);
  if (code == -1) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(code, 0) << "1 rows, 2 conversion, 3 Left kept, 4 Font.Charset lost, 5 close refused, "
                        "6 installed file changed, 7 per-user file";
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

namespace {

// Folders the search cannot list count among the summary's failed files: a missing one,
// and, with subfolders, one that may be entered but not read.
TEST_F(MainWindow, FoldersThatCannotBeListedCountAsFailedFiles) {
  const std::string form = streaming::TextToResource("object A: TA\r\n  Flat = True\r\n  Tag = 1\r\nend\r\n");
  t.write("forms/A.dfm", form);
  t.write("forms/locked/B.dfm", form);
  TfrmConverter* w = Start();
  w->edtDir->SetText(t.file("missing/*.dfm"));
  auto box = QueueBox();
  THeadlessBackend::Press(*w->bbnStart);
  EXPECT_EQ(box->text, "Converted complete. Find files: 0\r\n Convert files: 0\r\n Error files: 1");
  ASSERT_EQ(box->details.size(), 1u);
  EXPECT_EQ(box->details[0].rfind(t.file("missing") + ": ", 0), 0u) << box->details[0];
  EXPECT_UNPRIVILEGED(t.path(), [&] {
    ASSERT_EQ(::chmod(t.file("forms/locked").c_str(), 0300), 0);
    w->edtDir->SetText(t.file("forms/*.dfm"));
    THeadlessBackend::Press(*w->cbxFolder);  // the user ticks "subfolders"
    ASSERT_TRUE(w->FSubdirectories);
    auto summary = QueueBox();
    THeadlessBackend::Press(*w->bbnStart);
    EXPECT_EQ(summary->text, "Converted complete. Find files: 1\r\n Convert files: 1\r\n Error files: 1");
    ASSERT_EQ(summary->details.size(), 1u);
    EXPECT_EQ(summary->details[0].rfind(t.file("forms/locked") + ": ", 0), 0u) << summary->details[0];
  });
}

// A failed file whose name holds a line break is listed on one line, quoted, as the command
// line names it: the name cannot forge a line of the list.
FW_GCC12_BUG105329_BEGIN
TEST_F(MainWindow, FailedFilesWithControlCharactersInTheirNamesAreQuoted) {
  t.write("forms/Bad\nA.dfm", "not a form");
  TfrmConverter* w = Start();
  w->edtDir->SetText(t.file("forms/*.dfm"));
  auto box = QueueBox();
  THeadlessBackend::Press(*w->bbnStart);
  ASSERT_EQ(box->details.size(), 1u);
  EXPECT_EQ(box->details[0].rfind("\"" + t.file("forms") + "/Bad\\nA.dfm\": ", 0), 0u) << box->details[0];
}
FW_GCC12_BUG105329_END

}  // namespace
