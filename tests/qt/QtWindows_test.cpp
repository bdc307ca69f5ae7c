// The program's own windows on real widgets: their definitions build widgets with the
// designed bounds and captions, and the user's actions run their handlers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "localiser/DebugDialog.h"
#include "localiser/DictionaryModel.h"
#include "localiser/DictionaryRegistry.h"
#include "localiser/LRmsg.h"
#include "localiser/TranslatedMessage.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPeer.h"
#include "platform/rtl/CompilerBugs.h"
#include "tests/qt/QtTestApp.h"

namespace {

// Gets the widget through the control's Qt peer. A missing peer and a peer without a widget both
// end in the throw, so callers can use the result unchecked. A failed FindComponent cast passes in
// null, which the message reports as "nothing".
QWidget* WidgetOrThrow(const controls::TControl* c) {
  qtbackend::QtPeer* peer = qtbackend::QtPeer::Of(c);
  QWidget* w = peer ? peer->Widget() : nullptr;
  if (!w) throw std::runtime_error("no widget for " + (c ? c->Name() : std::string("nothing")));
  return w;
}

// Starts the Qt backend, the localisation unit and the controls for each test. The application is
// made once for the suite, since Qt needs it before any widget. TearDown closes the controls
// before localisation, the reverse of SetUp.
class QtWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qttest::EnsureApplication(); }
  void SetUp() override {
    qtbackend::InstallQtBackend();
    StartLocalisationUnit();
    controls::InitControls();
  }
  void TearDown() override {
    controls::DoneControls();
    ExitLocalisationUnit();
  }
};

// ShowModal blocks, so the user's part runs from a zero timer queued beforehand, which fires once
// the dialog's event loop turns. The lambda may capture locals by reference because this frame is
// still waiting in ShowModal at that time.
TEST_F(QtWindows, DebugDialogShowsOneRowPerColumnAndKeepsWhatIsTyped) {
  TLanguageList languages;
  for (const char* name : {"English", "French", "German"}) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = name;
    lang->Caption = std::string(name) + " words";
    languages.AddLanguage(std::move(lang));
  }
  auto* dialog = new TfrmDebugWordLR(controls::Application);
  dialog->DialogLanguages = &languages;
  // Three words for three languages with only the first filled, so rows 1 and 2 must show empty
  // fields.
  dialog->DialogWords.Reset(3);
  dialog->DialogWords.Put(0, "Missing");
  dialog->SetClientHeight(3 * 40 + 8 + dialog->bbnOk->Height());

  std::vector<std::string> seen;
  QTimer::singleShot(0, [&] {
    QWidget* window = WidgetOrThrow(dialog);
    if (QApplication::activeModalWidget() != window) {
      ADD_FAILURE() << "the dialog is not modal";
      // A result other than mrNone ends ShowModal, so the test fails instead of hanging.
      dialog->SetModalResult(controls::mrAbort);
      return;
    }
    // The rows were made in FormShow, after the window was shown: each has its widgets.
    for (int row = 0; row < 3; ++row) {
      const std::string n = std::to_string(row);
      auto* label = dynamic_cast<QLabel*>(
          WidgetOrThrow(dynamic_cast<controls::TControl*>(dialog->FindComponent("lbl" + n))));
      auto* edit = dynamic_cast<QLineEdit*>(
          WidgetOrThrow(dynamic_cast<controls::TControl*>(dialog->FindComponent("edt" + n))));
      if (!label || !edit) {
        ADD_FAILURE() << "row " << row << " has no label or edit field";
        continue;
      }
      const QRect panel =
          WidgetOrThrow(dynamic_cast<controls::TControl*>(dialog->FindComponent("pnl" + n)))->geometry();
      seen.push_back(label->text().toStdString() + "|" + edit->text().toStdString() + "|" +
                     std::to_string(panel.top()) + "|" + std::to_string(edit->isVisible()));
    }
    // OK is disabled before anything is typed and enabled further down while the French word is
    // still empty: one typed row is enough.
    EXPECT_FALSE(WidgetOrThrow(dialog->bbnOk)->isEnabled());
    auto* german = dynamic_cast<QLineEdit*>(
        WidgetOrThrow(dynamic_cast<controls::TControl*>(dialog->FindComponent("edt2"))));
    if (!german) return;
    // The user clicks into the row (its OnEnter makes it the active row), then types.
    QApplication::setActiveWindow(window);
    QTest::mouseClick(german, Qt::LeftButton);
    // "ehltt" loses its last letter to Backspace, then Home and F give "Fehlt" with the caret at
    // 1. Typing at the front would expose a handler that rewrites the field, since QLineEdit's
    // setText moves the caret to the end.
    QTest::keyClicks(german, "ehltt");
    EXPECT_TRUE(WidgetOrThrow(dialog->bbnOk)->isEnabled());
    QTest::keyClick(german, Qt::Key_Backspace);
    QTest::keyClick(german, Qt::Key_Home);
    QTest::keyClicks(german, "F");
    EXPECT_EQ(german->text(), QStringLiteral("Fehlt"));
    EXPECT_EQ(german->cursorPosition(), 1);   // the caret stays where the user typed
    QTest::keyClick(german, Qt::Key_Return);  // the default button
    if (dialog->ModalResult() == controls::mrNone) {
      ADD_FAILURE() << "Return did not press OK";
      dialog->SetModalResult(controls::mrAbort);
    }
  });
  EXPECT_EQ(dialog->ShowModal(), controls::mrOk);
  EXPECT_EQ(seen, (std::vector<std::string>{"English words|Missing|0|1", "French words||40|1",
                                            "German words||80|1"}));
  EXPECT_EQ(dialog->DialogWords.Strings(2), "Fehlt");
  // The dialog holds a pointer to the local language list, so it is freed before that list goes
  // out of scope.
  components::Free(dialog);
}

// The add-word dialog opens with the focus in the first text to translate; the main
// language's row (the new entry's key) is marked, cannot be typed into and is never reached
// with Tab, so typing after a Tab cannot replace the key.
TEST_F(QtWindows, DebugDialogOpensInTheFirstTextToTranslateAndKeepsTheKey) {
  TLanguageList languages;
  for (const char* name : {"English", "French", "German"}) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = name;
    lang->Caption = name;
    languages.AddLanguage(std::move(lang));
  }
  auto* dialog = new TfrmDebugWordLR(controls::Application);
  dialog->DialogLanguages = &languages;
  // Equals the first language's name, which makes row 0 the key's row.
  dialog->MainLanguageName = "English";
  dialog->DialogWords.Reset(3);
  dialog->DialogWords.Put(0, "Missing");
  dialog->SetClientHeight(3 * 40 + 8 + dialog->bbnOk->Height());
  // Finds the field by name at each call. The calls after ShowModal need the dialog still alive,
  // so Free comes last.
  auto row = [&](int n) {
    return dynamic_cast<QLineEdit*>(
        WidgetOrThrow(dynamic_cast<controls::TControl*>(dialog->FindComponent("edt" + std::to_string(n)))));
  };
  std::vector<QWidget*> tabbed;
  std::string keyLabel;
  QTimer::singleShot(0, [&] {
    QWidget* window = WidgetOrThrow(dialog);
    QApplication::setActiveWindow(window);
    // Lets pending activation and focus events run before the focus is checked.
    QTest::qWait(0);
    EXPECT_EQ(QApplication::focusWidget(), row(1));
    keyLabel =
        dynamic_cast<QLabel*>(WidgetOrThrow(dynamic_cast<controls::TControl*>(dialog->FindComponent("lbl0"))))
            ->text()
            .toStdString();
    // Typed into whatever has the focus, not into row 1 by name, so a wrong focus also shows up in
    // DialogWords.
    QTest::keyClicks(QApplication::focusWidget(), "Manquant");
    // Tab around the whole dialog: never into the key's row.
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      tabbed.push_back(QApplication::focusWidget());
    }
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
      tabbed.push_back(QApplication::focusWidget());
    }
    // A click into it does not make it editable either.
    QTest::mouseClick(row(0), Qt::LeftButton);
    // keyClicks delivers to the given widget whether or not it has the focus, so this tests the
    // field's own refusal.
    QTest::keyClicks(row(0), "x");
    EXPECT_EQ(row(0)->text(), QStringLiteral("Missing"));
    dialog->SetModalResult(controls::mrOk);
  });
  EXPECT_EQ(dialog->ShowModal(), controls::mrOk);
  EXPECT_NE(keyLabel.find("main language"), std::string::npos) << keyLabel;
  EXPECT_EQ(std::count(tabbed.begin(), tabbed.end(), row(0)), 0);
  // Row 2 must turn up among the 16 stops recorded, or the zero above could just mean that Tab
  // moved nothing.
  EXPECT_GT(std::count(tabbed.begin(), tabbed.end(), row(2)), 0);
  EXPECT_EQ(dialog->DialogWords.Strings(0), "Missing");
  EXPECT_EQ(dialog->DialogWords.Strings(1), "Manquant");
  components::Free(dialog);
}

// LRMessageDlg makes its window itself and blocks, so the timer finds it as the active modal
// widget. The compared string is put together in order: title, icon width, text, button.
FW_GCC12_BUG105329_BEGIN
TEST_F(QtWindows, MessageDialogShowsIconTextAndButtonsAndReturnPressesOk) {
  // The fixture does not start this unit, so the test starts and ends it itself.
  LRmsg::StartMessageDialogUnit();
  // The line breaks go in as CR LF and are expected back from the label as LF alone.
  const std::string text = "Converted complete. Find files: 3\r\n Convert files: 2\r\n Error files: 1";
  std::string seen;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) {
      ADD_FAILURE() << "no message window";
      return;
    }
    seen = box->windowTitle().toStdString();
    for (const QLabel* label : box->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) seen += "|icon " + std::to_string(label->pixmap().width());
      if (!label->text().isEmpty()) seen += "|" + label->text().toStdString();
    }
    for (const QPushButton* b : box->findChildren<QPushButton*>())
      seen += "|button " + b->text().toStdString();
    QTest::keyClick(box, Qt::Key_Return);
    // Should Return have missed, the box is closed after a turn of the loop, so that the
    // test fails instead of waiting for ever.
    QTimer::singleShot(0, [guard = QPointer<QWidget>(box)] {
      // The guard turns null if the box has been destroyed by now, so a dead widget is not
      // touched.
      QWidget* still = guard.data();
      if (still && still->isVisible()) {
        ADD_FAILURE() << "Return did not close the box";
        still->close();
      }
    });
  });
  EXPECT_EQ(::LRMessageDlg(nullptr, text, controls::mtInformation, {controls::mbOK}, 0), controls::mrOk);
  EXPECT_EQ(
      seen,
      "Information|icon 32|Converted complete. Find files: 3\n Convert files: 2\n Error files: 1|button OK");
  LRmsg::ExitMessageDialogUnit();
}
FW_GCC12_BUG105329_END

}  // namespace
