// Typing into the program's windows with real key events, as a user does: what reaches the
// controls, their handlers and, for the rule editor, the saved settings file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Convert.h"
#include "app/Main.h"
#include "app/Options.h"
#include "convert/CharLo.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgets.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/ObjectText.h"
#include "tests/qt/QtTestApp.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

QWidget* WidgetOrThrow(const controls::TControl* c) {
  qtbackend::QtPeer* peer = qtbackend::QtPeer::Of(c);
  QWidget* w = peer ? peer->Widget() : nullptr;
  if (!w) throw std::runtime_error("no widget for " + (c ? c->Name() : std::string("nothing")));
  return w;
}

template <class W>
W* As(const controls::TControl* c) {
  auto* w = dynamic_cast<W*>(WidgetOrThrow(c));
  if (!w) throw std::runtime_error("unexpected widget for " + c->Name());
  return w;
}

QWidget* Focused() {
  QWidget* w = QApplication::focusWidget();
  if (!w) throw std::runtime_error("nothing has the focus");
  return w;
}

std::vector<std::string> LinesOf(const rtl::TStrings& lines) {
  std::vector<std::string> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(lines.Strings(i));
  return out;
}

// Counts the calls of an event while keeping its handler.
template <class Event>
void Count(Event& event, int& counter) {
  auto old = event;
  event.Bind(old.MethodName(), [old, &counter](auto&&... args) {
    ++counter;
    if (old) old(args...);
  });
}

class QtTyping : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qttest::EnsureApplication(); }
  void SetUp() override {
    rtl::OverrideExecutableFolder(t.file("exe"));
    rtl::OverrideUserConfigFolder(t.file("user"));
    fs::create_directories(t.path() / "exe");
    qtbackend::InstallQtBackend();
    StartConverterUnits();
  }
  void TearDown() override {
    StopConverterUnits();
    rtl::ClearProgramOverrides();
  }
  void OpenMainWindow() {
    frmConverter = controls::Application->CreateForm<TfrmConverter>();
    frmConverter->Show();
    w = frmConverter;
    QWidget* window = WidgetOrThrow(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::setActiveWindow(window);
  }
  // Clicks `button` of the main window and runs `body` on the rule editor it opens; the
  // editor is closed afterwards should the body leave it open.
  void InRuleEditor(controls::TControl* button, const std::function<void(TfrmOptions&)>& body) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      qtbackend::QtPeer* peer = qtbackend::QtPeer::OfWidget(QApplication::activeModalWidget());
      auto* editor = peer ? dynamic_cast<TfrmOptions*>(&peer->Control()) : nullptr;
      if (!editor) {
        ADD_FAILURE() << "no rule editor";
        return;
      }
      ran = true;
      QWidget* window = WidgetOrThrow(editor);
      QApplication::setActiveWindow(window);
      body(*editor);
      ExpectClosed(QPointer<QWidget>(window), editor, 200);
    });
    QTest::mouseClick(WidgetOrThrow(button), Qt::LeftButton);
    EXPECT_TRUE(ran);
  }
  // The editor must close within a second (the boxes it opens answered meanwhile).
  static void ExpectClosed(const QPointer<QWidget>& guard, TfrmOptions* editor, int tries) {
    QTimer::singleShot(tries == 200 ? 0 : 5, [guard, editor, tries] {
      QWidget* still = guard.data();
      if (!still || !still->isVisible()) return;
      if (tries > 0) return ExpectClosed(guard, editor, tries - 1);
      ADD_FAILURE() << "the rule editor is still open";
      editor->SetModalResult(controls::mrCancel);
    });
  }
  // Presses the button of the next box that opens (its caption as shown, "&No" say) and
  // keeps the box's text; the box may open after a few turns of the event loop.
  // `then` runs once the box is answered and gone.
  static void AnswerNextBox(const QString& button, std::string* text = nullptr,
                            const std::function<void()>& then = {}, int tries = 200,
                            const QPointer<QWidget>& below = QApplication::activeModalWidget()) {
    QTimer::singleShot(tries == 200 ? 0 : 5, [button, text, then, tries, below] {
      QWidget* box = QApplication::activeModalWidget();
      QPushButton* pressed = nullptr;
      if (box && box != below.data())
        for (QPushButton* b : box->findChildren<QPushButton*>())
          if (b->text() == button) pressed = b;
      if (!pressed) {
        if (tries > 0) return AnswerNextBox(button, text, then, tries - 1, below);
        ADD_FAILURE() << "no box with " << button.toStdString();
        return;
      }
      if (text) {
        *text = {};
        for (QLabel* l : box->findChildren<QLabel*>()) *text += l->text().toStdString();
      }
      QTest::mouseClick(pressed, Qt::LeftButton);
      if (then) QTimer::singleShot(0, then);
    });
  }
  std::string ConfigValue(const std::string& section, const std::string& key) {
    rtl::TIniFile ini(ConfigFileName);
    return ini.ReadString(section, key, "<none>");
  }
  fwtest::TempDir t;
  TfrmConverter* w = nullptr;
};

TEST_F(QtTyping, RuleEditorKeepsWhatIsTypedAndTheSettingsFileHoldsIt) {
  OpenMainWindow();
  InRuleEditor(w->bbnAdd, [&](TfrmOptions& f) {
    auto* title = As<QLineEdit>(f.edtTitle);
    auto* property = As<QLineEdit>(f.edtProperty);
    auto* memo = As<QPlainTextEdit>(f.memValue);
    auto* ok = As<QPushButton>(f.bbnOk);
    int titleChanges = 0;
    Count(f.edtTitle->OnChange, titleChanges);

    // The title: typed at the end, then at its start, and the caret keys in between.
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(title, "eplace Fnt");
    EXPECT_EQ(titleChanges, 10);  // once for every key, no echo
    QTest::keyClick(title, Qt::Key_Home);
    QTest::keyClicks(title, "R");
    QTest::keyClick(title, Qt::Key_End);
    QTest::keyClick(title, Qt::Key_Left);
    QTest::keyClick(title, Qt::Key_Left);
    QTest::keyClicks(title, "o");
    EXPECT_EQ(f.edtTitle->Text(), "Replace Font");
    EXPECT_EQ(title->text(), QStringLiteral("Replace Font"));
    EXPECT_EQ(f.edtTitle->SelStart(), 10);

    // The property by paste; OK turns on as the second field fills and off as it empties.
    EXPECT_FALSE(ok->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("Font.Charset"));
    QTest::keyClick(property, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(f.edtProperty->Text(), "Font.Charset");
    QTest::keyClick(property, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(f.edtProperty->SelLength(), 12);
    QTest::keyClick(property, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(f.edtProperty->Text(), "");
    QTest::keyClicks(property, "Font.Charset");
    EXPECT_TRUE(ok->isEnabled());
    property->setFocus();
    QTest::keyClick(property, Qt::Key_Tab);  // on to "Include substrings"
    QTest::keyClick(Focused(), Qt::Key_Space);
    EXPECT_EQ(Focused(), WidgetOrThrow(f.cbxSimple));
    EXPECT_FALSE(f.cbxSimple->Checked());

    // Replace, then the lines: at the end, at the start, in the middle of a line, and
    // deleting across line breaks both ways.
    QTest::mouseClick(WidgetOrThrow(f.rbnReplace), Qt::LeftButton);
    EXPECT_TRUE(f.rbnReplace->Checked());
    EXPECT_TRUE(memo->isEnabled());
    memo->setFocus();
    QTest::keyClicks(memo, "Charset = RUSSIAN_CHARSET");
    EXPECT_EQ(LinesOf(*f.memValue->Lines()), std::vector<std::string>{"Charset = RUSSIAN_CHARSET"});
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(f.lblLines->Caption(), "2 lines");  // on the new, still empty line
    QTest::keyClicks(memo, "Font.Size 10");
    EXPECT_EQ(f.lblLines->Caption(), "2 lines");
    QTest::keyClick(memo, Qt::Key_Home);
    for (int i = 0; i < 9; ++i) QTest::keyClick(memo, Qt::Key_Right);
    QTest::keyClicks(memo, " =");
    QTest::keyClick(memo, Qt::Key_Up);
    EXPECT_EQ(f.lblLines->Caption(), "1 lines");
    QTest::keyClick(memo, Qt::Key_Home);
    QTest::keyClicks(memo, "Font.");
    EXPECT_EQ(LinesOf(*f.memValue->Lines()),
              (std::vector<std::string>{"Font.Charset = RUSSIAN_CHARSET", "Font.Size = 10"}));
    QTest::keyClick(memo, Qt::Key_End);
    QTest::keyClick(memo, Qt::Key_Delete);  // joins the lines
    EXPECT_EQ(LinesOf(*f.memValue->Lines()),
              std::vector<std::string>{"Font.Charset = RUSSIAN_CHARSETFont.Size = 10"});
    QTest::keyClick(memo, Qt::Key_Return);  // and splits them again
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "junk");
    for (int i = 0; i < 5; ++i) QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(f.memValue->SelLength(), 2);
    QTest::keyClicks(memo, "12");  // replaces the selection "10"
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Font.Charset = RUSSIAN_CHARSET\nFont.Size = 12"));
    EXPECT_EQ(f.memValue->Text(), "Font.Charset = RUSSIAN_CHARSET\r\nFont.Size = 12");
    // The first line repeats the rule's own property: OK asks; No keeps the lines as typed.
    AnswerNextBox(QStringLiteral("&No"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  ASSERT_EQ(CharactersList->Count(), 5);
  const TCharacterItem* rule = CharactersList->Items(4);
  EXPECT_EQ(rule->Title, "Replace Font");
  EXPECT_EQ(rule->PropertyName, "FONT.CHARSET");
  EXPECT_FALSE(rule->Action);
  EXPECT_FALSE(rule->IncludeSubString);
  EXPECT_EQ(rule->Lines, (std::vector<std::string>{"Font.Charset = RUSSIAN_CHARSET", "Font.Size = 12"}));
  w->Close();
  EXPECT_EQ(ConfigValue("Options", "4"), "Replace Font|FONT.CHARSET");
  EXPECT_EQ(ConfigValue("Action", "4"), "0");
  EXPECT_EQ(ConfigValue("IncludeSubString", "4"), "0");
  EXPECT_EQ(ConfigValue("FONT.CHARSET", "0"), "Font.Charset = RUSSIAN_CHARSET");
  EXPECT_EQ(ConfigValue("FONT.CHARSET", "1"), "Font.Size = 12");
  EXPECT_EQ(ConfigValue("FONT.CHARSET", "2"), "<none>");
}

TEST_F(QtTyping, EditingTheSecondLineOfAStoredRuleKeepsTheOtherLines) {
  t.write("exe/Convert.cfg",
          "[Options]\n0=Russian|FONT.CHARSET\n[Checked]\n0=1\n[IncludeSubString]\n0=1\n[Action]\n0=0\n"
          "[FONT.CHARSET]\n0=Font.Charset = RUSSIAN_CHARSET\n1=Font.Size = 8\n");
  OpenMainWindow();
  ASSERT_EQ(CharactersList->Count(), 1);
  InRuleEditor(w->bbnEdit, [&](TfrmOptions& f) {
    auto* memo = As<QPlainTextEdit>(f.memValue);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_End);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClicks(memo, "10");
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(memo, "Z");
    QTest::keyClick(memo, Qt::Key_Backspace);
    EXPECT_EQ(LinesOf(*f.memValue->Lines()),
              (std::vector<std::string>{"Font.Charset = RUSSIAN_CHARSET", "Font.Size = 10"}));
    // Return in the memo breaks the line; OK is pressed with the mouse, and the question
    // about the rule's own property is answered No.
    AnswerNextBox(QStringLiteral("&No"));
    QTest::mouseClick(As<QPushButton>(f.bbnOk), Qt::LeftButton);
  });
  EXPECT_EQ(CharactersList->Items(0)->Lines,
            (std::vector<std::string>{"Font.Charset = RUSSIAN_CHARSET", "Font.Size = 10"}));
  w->Close();
  EXPECT_EQ(ConfigValue("FONT.CHARSET", "0"), "Font.Charset = RUSSIAN_CHARSET");
  EXPECT_EQ(ConfigValue("FONT.CHARSET", "1"), "Font.Size = 10");
}

TEST_F(QtTyping, MainWindowFieldBoxesAndRuleListFollowTheKeys) {
  OpenMainWindow();
  auto* field = As<QLineEdit>(w->edtDir);
  int changes = 0;
  Count(w->edtDir->OnChange, changes);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, "/data/forms/*.dfm");
  EXPECT_EQ(w->FDirectory, "/data/forms/");
  EXPECT_EQ(w->FMask, "*.dfm");
  // Shift+Home selects back to the start of the mask; a paste replaces the selection.
  QTest::keyClick(field, Qt::Key_End);
  for (int i = 0; i < 5; ++i) QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(w->edtDir->SelStart(), 12);
  EXPECT_EQ(w->edtDir->SelLength(), 5);
  QApplication::clipboard()->setText(QStringLiteral("Main.DFM"));
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w->edtDir->Text(), "/data/forms/Main.DFM");
  EXPECT_EQ(w->FMask, "Main.DFM");
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, "/");
  EXPECT_EQ(field->text(), QStringLiteral("/data/forms/Main.DFM"));
  EXPECT_EQ(w->FDirectory, "/data/forms/");
  // One change per edit that changed the text: 17 keys, the paste, the delete, the slash.
  EXPECT_EQ(changes, 20);
  // The program's own change reaches the field once, and the handler runs once.
  changes = 0;
  w->edtDir->SetText("/other/*.pas");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(field->text(), QStringLiteral("/other/*.pas"));

  // Tab to the boxes; space toggles them through their handlers.
  QTest::keyClick(field, Qt::Key_Tab);
  QTest::keyClick(Focused(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), WidgetOrThrow(w->cbxBackup));
  QTest::keyClick(Focused(), Qt::Key_Space);
  EXPECT_FALSE(w->FBackup);
  EXPECT_FALSE(w->cbxBackup->Checked());
  QTest::keyClick(Focused(), Qt::Key_Tab);
  QTest::keyClick(Focused(), Qt::Key_Space);
  EXPECT_TRUE(w->FSubdirectories);
  EXPECT_TRUE(w->cbxFolder->Checked());

  // The rule list: arrows move the selection, space unticks the rule.
  auto* rules = As<qtbackend::CheckListWidget>(w->chklbxDelete);
  rules->setFocus();
  QTest::keyClick(rules, Qt::Key_Down);
  QTest::keyClick(rules, Qt::Key_Down);
  EXPECT_EQ(w->chklbxDelete->ItemIndex(), 2);
  QTest::keyClick(rules, Qt::Key_Space);
  EXPECT_FALSE(CharactersList->Items(2)->Checked);
  EXPECT_FALSE(rules->IsChecked(2));
  QTest::keyClick(rules, Qt::Key_Up);
  EXPECT_EQ(w->chklbxDelete->ItemIndex(), 1);
  EXPECT_EQ(rules->currentRow(), 1);
  w->Close();
  EXPECT_EQ(ConfigValue("Checked", "2"), "0");
  EXPECT_EQ(ConfigValue("Directory", "Dir"), "/other/*.pas");
}

}  // namespace

namespace {

// A run with a failed file: the summary box lists it with its reason in a field the user
// selects and copies from with the keys; Return still closes the box.
TEST_F(QtTyping, SummaryListsTheFailedFilesToCopy) {
  OpenMainWindow();
  t.write("forms/Bad.dfm", "not a form");
  w->edtDir->SetText(t.file("forms/*.dfm"));
  std::string copied, text;
  bool closed = false;
  qttest::WhenModalOpens([&] {
    QWidget* box = QApplication::activeModalWidget();
    auto* details = box ? box->findChild<QPlainTextEdit*>() : nullptr;
    if (!details) {
      ADD_FAILURE() << "no list of failed files";
      if (box) box->close();
      return;
    }
    text = details->toPlainText().toStdString();
    EXPECT_TRUE(details->isReadOnly());
    details->setFocus();
    QTest::keyClick(details, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(details, Qt::Key_C, Qt::ControlModifier);
    copied = QApplication::clipboard()->text().toStdString();
    QTest::keyClick(details, Qt::Key_Return);
    QTimer::singleShot(0, [&, guard = QPointer<QWidget>(box)] {
      QWidget* still = guard.data();
      closed = !still || !still->isVisible();
      if (!closed) still->close();
    });
  });
  QTest::mouseClick(WidgetOrThrow(w->bbnStart), Qt::LeftButton);
  QTest::qWait(0);
  EXPECT_EQ(text.rfind(t.file("forms/Bad.dfm") + ": ", 0), 0u) << text;
  EXPECT_EQ(copied, text);
  EXPECT_TRUE(closed);
}

}  // namespace

namespace {

// A key whose handler fails is reported like a click and the program goes on: Delete on an
// emptied rule list, and Delete on a rule while the settings file cannot be written. What
// was done before stays, and the settings file is written on the way out.
TEST_F(QtTyping, AKeyWhoseHandlerFailsIsReportedAndTheProgramGoesOn) {
  t.write("exe/Convert.cfg",
          "[Options]\n0=One|FLAT\n1=Two|FONT.CHARSET\n[Checked]\n0=1\n1=1\n[IncludeSubString]\n0=1\n1=1\n"
          "[Action]\n0=1\n1=0\n[FONT.CHARSET]\n0=RUSSIAN_CHARSET\n");
  OpenMainWindow();
  std::vector<std::string> reported;
  controls::Application->OnException = [&](components::TObject*, const std::exception& e) {
    reported.emplace_back(e.what());
  };
  auto* rules = As<qtbackend::CheckListWidget>(w->chklbxDelete);
  rules->setFocus();
  ASSERT_EQ(CharactersList->Count(), 2);

  // The settings file cannot be written (its copy would go beneath a file): Delete fails and
  // the rule with its lines stays.
  const std::string writeName = ConfigWriteFileName;
  t.write("blocker", "a file, no folder");
  ConfigWriteFileName = t.file("blocker/Convert.cfg");
  w->chklbxDelete->SetItemIndex(1);
  QTest::keyClick(rules, Qt::Key_Delete);
  ConfigWriteFileName = writeName;
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], "Unable to write to " + t.file("blocker/Convert.cfg"));
  EXPECT_EQ(CharactersList->Count(), 2);
  EXPECT_TRUE(WidgetOrThrow(w)->isVisible());
  EXPECT_EQ(ConfigValue("FONT.CHARSET", "0"), "RUSSIAN_CHARSET");
  reported.clear();

  // Delete until the list is empty, and once more.
  QTest::keyClick(rules, Qt::Key_Delete);
  QTest::keyClick(rules, Qt::Key_Delete);
  EXPECT_EQ(CharactersList->Count(), 0);
  EXPECT_TRUE(reported.empty());
  QTest::keyClick(rules, Qt::Key_Delete);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("out of bounds"), std::string::npos) << reported[0];
  EXPECT_TRUE(WidgetOrThrow(w)->isVisible());
  // The program writes its settings when it closes.
  controls::Application->OnException = nullptr;
  w->Close();
  EXPECT_EQ(ConfigValue("Options", "0"), "<none>");
  EXPECT_EQ(ConfigValue("FONT.CHARSET", "0"), "<none>");
}

}  // namespace

namespace {

// The rule editor by the keyboard alone: Tab to the action, an arrow chooses "Replace to:"
// (which turns the lines field on), Tab goes into the lines and out again, and space on OK
// adds the replace rule that was typed, not a delete rule.
TEST_F(QtTyping, TheRuleEditorByTheKeyboardAlone) {
  OpenMainWindow();
  InRuleEditor(w->bbnAdd, [&](TfrmOptions& f) {
    auto* memo = As<QPlainTextEdit>(f.memValue);
    As<QLineEdit>(f.edtTitle)->setFocus();
    QTest::keyClicks(Focused(), "Tahoma");
    QTest::keyClick(Focused(), Qt::Key_Tab);
    QTest::keyClicks(Focused(), "Font.Name");
    QTest::keyClick(Focused(), Qt::Key_Tab);
    QTest::keyClick(Focused(), Qt::Key_Space);  // substrings off
    EXPECT_FALSE(f.cbxSimple->Checked());
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(Focused(), WidgetOrThrow(f.rbnDelete));
    EXPECT_FALSE(memo->isEnabled());
    QTest::keyClick(Focused(), Qt::Key_Down);
    EXPECT_EQ(Focused(), WidgetOrThrow(f.rbnReplace));
    EXPECT_TRUE(f.rbnReplace->Checked());
    EXPECT_FALSE(f.rbnDelete->Checked());
    EXPECT_TRUE(memo->isEnabled());
    // Up and Down again: the choice follows the arrows, around the ends.
    QTest::keyClick(Focused(), Qt::Key_Up);
    EXPECT_TRUE(f.rbnDelete->Checked());
    EXPECT_FALSE(memo->isEnabled());
    QTest::keyClick(Focused(), Qt::Key_Up);
    EXPECT_TRUE(f.rbnReplace->Checked());
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(Focused(), memo);
    QTest::keyClicks(memo, "'Tahoma'");
    QTest::keyClick(memo, Qt::Key_Tab);  // leaves the field, types no tab
    EXPECT_EQ(f.memValue->Text(), "'Tahoma'");
    EXPECT_EQ(Focused(), WidgetOrThrow(f.bbnOk));
    QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), memo);
    QTest::keyClick(memo, Qt::Key_Tab);
    // The field shows several lines at once.
    const int lineHeight = memo->fontMetrics().lineSpacing();
    EXPECT_GE(memo->viewport()->height() / lineHeight, 3);
    QTest::keyClick(Focused(), Qt::Key_Space);  // OK
  });
  ASSERT_EQ(CharactersList->Count(), 5);
  const TCharacterItem* rule = CharactersList->Items(4);
  EXPECT_EQ(rule->Title, "Tahoma");
  EXPECT_EQ(rule->PropertyName, "FONT.NAME");
  EXPECT_FALSE(rule->Action);
  EXPECT_EQ(rule->Lines, std::vector<std::string>{"'Tahoma'"});
}

// Lines written as whole assignments of the rule's own property: the editor says what the
// lines are, and OK asks; Cancel goes back to the lines, Yes keeps only their values.
TEST_F(QtTyping, LinesThatRepeatTheRulesOwnPropertyAreQuestioned) {
  OpenMainWindow();
  std::string asked;
  InRuleEditor(w->bbnAdd, [&](TfrmOptions& f) {
    auto* memo = As<QPlainTextEdit>(f.memValue);
    QWidget* hint = WidgetOrThrow(f.lblValueHint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_GT(hint->y(), WidgetOrThrow(f.rbnReplace)->y());
    EXPECT_LT(hint->y(), memo->y());
    f.edtTitle->SetText("Tahoma");
    f.edtProperty->SetText("Font.Name");
    QTest::mouseClick(WidgetOrThrow(f.rbnReplace), Qt::LeftButton);
    memo->setFocus();
    QTest::keyClicks(memo, "Font.Name = 'Tahoma'");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "Font.Height = -12");
    AnswerNextBox(QStringLiteral("Cancel"), &asked, [&f, &asked, editor = WidgetOrThrow(&f)] {
      EXPECT_NE(asked.find("own property"), std::string::npos) << asked;
      EXPECT_TRUE(editor->isVisible());
      AnswerNextBox(QStringLiteral("&Yes"));
      QTest::mouseClick(As<QPushButton>(f.bbnOk), Qt::LeftButton);
    });
    QTest::mouseClick(As<QPushButton>(f.bbnOk), Qt::LeftButton);
  });
  EXPECT_FALSE(asked.empty());
  ASSERT_EQ(CharactersList->Count(), 5);
  EXPECT_EQ(CharactersList->Items(4)->Lines, (std::vector<std::string>{"'Tahoma'", "Font.Height = -12"}));
}

}  // namespace

namespace {

// A run with many failed files: the summary shows many of them at once, can be made larger
// (the list growing with it), and opens the next time as the user left it, also after a
// restart.
TEST_F(QtTyping, TheSummaryOfManyFailuresCanBeResizedAndIsRemembered) {
  OpenMainWindow();
  for (int i = 0; i < 40; ++i) t.write("forms/Bad" + std::to_string(100 + i) + ".dfm", "not a form");
  w->edtDir->SetText(t.file("forms/*.dfm"));
  QSize opened, resized, reopened;
  int shownLines = 0, listHeight = 0, grownListHeight = 0;
  bool sizeable = false;
  const auto look = [&](QSize* size, bool resize) {
    qttest::WhenModalOpens([&, size, resize] {
      QWidget* box = QApplication::activeModalWidget();
      auto* details = box ? box->findChild<QPlainTextEdit*>() : nullptr;
      if (!details) {
        ADD_FAILURE() << "no list of failed files";
        if (box) box->close();
        return;
      }
      *size = box->size();
      sizeable = box->minimumSize() != box->maximumSize();
      if (resize) {
        listHeight = details->height();
        shownLines = details->viewport()->height() / details->fontMetrics().lineSpacing();
        box->resize(box->width() + 60, box->height() + 90);
        QTest::qWait(0);
        grownListHeight = details->height();
        resized = box->size();
      }
      QTest::keyClick(details, Qt::Key_Return);
    });
    QTest::mouseClick(WidgetOrThrow(w->bbnStart), Qt::LeftButton);
    QTest::qWait(0);
  };
  look(&opened, true);
  EXPECT_TRUE(sizeable);
  EXPECT_GE(shownLines, 15);
  EXPECT_EQ(grownListHeight, listHeight + 90);
  ASSERT_TRUE(w->FSummaryPlacement);
  EXPECT_EQ(w->FSummaryPlacement->width, resized.width());
  // The next run opens it as it was left.
  look(&reopened, false);
  EXPECT_EQ(reopened, resized);
  w->Close();
  EXPECT_EQ(ConfigValue("Window", "SummaryWidth"), std::to_string(resized.width()));
  EXPECT_EQ(ConfigValue("Window", "SummaryHeight"), std::to_string(w->FSummaryPlacement->height));
}

}  // namespace

namespace {

// A run shows as busy: while it converts, the window's other controls are off and its
// Convert button reads Stop; Stop ends the run after the form being converted, and the
// summary says how many were not converted. A close asked for during a run waits for it.
TEST_F(QtTyping, ARunShowsAsBusyAndStopEndsItAfterTheCurrentForm) {
  OpenMainWindow();
  constexpr int kForms = 30;
  const std::string form = streaming::TextToResource("object F: TF\r\n  Flat = True\r\n  Tag = 1\r\nend\r\n");
  for (int i = 0; i < kForms; ++i) t.write("forms/F" + std::to_string(100 + i) + ".dfm", form);
  w->edtDir->SetText(t.file("forms/*.dfm"));
  auto* start = As<QPushButton>(w->bbnStart);
  bool addOff = false, fieldOff = false, rulesOff = false;
  QString during;
  std::string summary;
  QTimer::singleShot(0, [&] {
    addOff = !WidgetOrThrow(w->bbnAdd)->isEnabled();
    fieldOff = !WidgetOrThrow(w->edtDir)->isEnabled();
    rulesOff = !WidgetOrThrow(w->chklbxDelete)->isEnabled();
    during = start->text();
    qttest::WhenModalOpens([&] {
      QWidget* box = QApplication::activeModalWidget();
      for (const QLabel* label : box->findChildren<QLabel*>()) summary += label->text().toStdString() + "|";
      QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(start, Qt::LeftButton);  // Stop
  });
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_TRUE(addOff);
  EXPECT_TRUE(fieldOff);
  EXPECT_TRUE(rulesOff);
  EXPECT_EQ(during, QStringLiteral("&Stop"));
  // The first form was being converted when Stop came: it is done, no other was touched.
  int converted = 0;
  for (int i = 0; i < kForms; ++i)
    converted += fs::exists(t.file("forms/F" + std::to_string(100 + i) + ".~df"));
  EXPECT_EQ(converted, 1);
  EXPECT_NE(summary.find("Find files: 1"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Error files: 0"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Stopped: " + std::to_string(kForms - 1) + " files were not converted."),
            std::string::npos)
      << summary;
  // Afterwards everything is back.
  EXPECT_EQ(start->text(), QStringLiteral("&Convert"));
  EXPECT_TRUE(WidgetOrThrow(w->bbnAdd)->isEnabled());
  EXPECT_TRUE(WidgetOrThrow(w->edtDir)->isEnabled());

  // A close during the next run: the run stops and the window closes after it.
  QTimer::singleShot(0, [&] {
    qttest::WhenModalOpens([&] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    w->Close();
    EXPECT_TRUE(WidgetOrThrow(w)->isVisible());
  });
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_FALSE(WidgetOrThrow(w)->isVisible());
  converted = 0;
  for (int i = 0; i < kForms; ++i)
    converted += fs::exists(t.file("forms/F" + std::to_string(100 + i) + ".~df"));
  EXPECT_EQ(converted, 1);  // the first form again, and none after it
}

}  // namespace
