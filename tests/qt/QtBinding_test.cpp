// The Qt backend binds controls to real widgets: bounds, captions, state and events go both
// ways, modal loops end on the default and cancel buttons, late controls and menu items get
// widgets, and key codes reach the handlers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtWidgets.h"
#include "tests/qt/QtTestApp.h"
#include "tests/support/BindingDialog.h"

namespace {

using namespace controls;
using testsupport::MakeControl;

// Null comes back both for a control without a peer and for a widget of another class than W, so a
// null result alone does not tell which of the two happened.
template <class W>
W* WidgetOf(TControl* c) {
  qtbackend::QtPeer* peer = qtbackend::QtPeer::Of(c);
  return peer ? dynamic_cast<W*>(peer->Widget()) : nullptr;
}

// The widget of a control that must have one.
QWidget* WidgetOrThrow(TControl* c) {
  qtbackend::QtPeer* peer = qtbackend::QtPeer::Of(c);
  QWidget* w = peer ? peer->Widget() : nullptr;
  if (!w) throw std::runtime_error("no widget for " + c->Name());
  return w;
}

class QtBinding : public ::testing::Test, public testsupport::TBindingDialog {
 protected:
  // Qt needs its QApplication before the first widget is constructed, so it is ensured once for
  // the suite, ahead of the first SetUp.
  static void SetUpTestSuite() { qttest::EnsureApplication(); }
  void SetUp() override {
    qtbackend::InstallQtBackend();
    InitControls();
    Build();
    ok->SetHint("Keep the rule");
    ok->SetShowHint(true);
  }
  void TearDown() override { DoneControls(); }
};

TEST_F(QtBinding, WidgetsTakeTheDesignedBoundsAndCaptionsAndFollowTheModel) {
  form->Show();
  auto* window = WidgetOrThrow(form);
  // The geometry is read only once the window system has exposed the window, since showing it can
  // be asynchronous.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Item"));
  EXPECT_EQ(window->size(), QSize(300, 200));
  // Equal minimum and maximum sizes are how a Qt window refuses to be resized.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());  // a fixed frame

  auto* qedit = WidgetOf<QLineEdit>(edit);
  auto* qok = WidgetOf<QPushButton>(ok);
  ASSERT_TRUE(qedit && qok);
  // A child's geometry is relative to its parent widget, so these numbers are left, top, width and
  // height within the form.
  EXPECT_EQ(qedit->geometry(), QRect(5, 20, 290, 21));
  EXPECT_EQ(qok->geometry(), QRect(140, 170, 75, 25));
  EXPECT_EQ(qok->text(), QStringLiteral("&OK"));
  EXPECT_EQ(qok->toolTip(), QStringLiteral("Keep the rule"));

  // Model to widget, at once.
  edit->SetText("Flat");
  ok->SetEnabled(false);
  backup->SetChecked(true);
  EXPECT_EQ(qedit->text(), QStringLiteral("Flat"));
  EXPECT_FALSE(qok->isEnabled());
  EXPECT_TRUE(WidgetOf<QCheckBox>(backup)->isChecked());
  // Widget to model, with the control's events.
  log.clear();
  qedit->selectAll();
  QTest::keyClicks(qedit, "Hot");
  EXPECT_EQ(edit->Text(), "Hot");
  // A check box reacts only on its indicator and label, so the click goes near the left edge; the
  // centre of a wide box may lie past a short caption. The box was ticked through the model above,
  // so this click clears it.
  QTest::mouseClick(WidgetOf<QCheckBox>(backup), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
  EXPECT_FALSE(backup->Checked());
  // Typing over the selection replaces it: one change per key.
  EXPECT_EQ(log, (std::vector<std::string>{"change H", "change Ho", "change Hot", "backup off"}));
  // A control made after the window is shown gets its widget.
  auto* late = MakeControl<TLabel>(form, form, "lblLate", 5, 5, 60, 13);
  late->SetCaption("&Title");
  auto* qlate = WidgetOf<QLabel>(late);
  ASSERT_NE(qlate, nullptr);
  EXPECT_TRUE(qlate->isVisible());
  // The label shows its caption without the accelerator mark, while the push button above keeps
  // its own in "&OK", where Qt itself turns it into a mnemonic.
  EXPECT_EQ(qlate->text(), QStringLiteral("Title"));
}

TEST_F(QtBinding, ModalLoopEndsOnTheDefaultAndTheCancelButton) {
  struct Case {
    Qt::Key key;
    TModalResult result;
  };
  // Both passes use the same form, so the second also checks that it can be shown modally again
  // after it has closed.
  for (const Case c : {Case{Qt::Key_Return, mrOk}, Case{Qt::Key_Escape, mrCancel}}) {
    // ShowModal blocks, so the key is queued beforehand and sent when the event loop runs the
    // timer. The captures by reference stay valid because ShowModal returns within the same pass.
    QTimer::singleShot(0, [&] {
      if (QApplication::activeModalWidget() != WidgetOrThrow(form)) {
        ADD_FAILURE() << "the form is not the modal window";
        // A result is set on the failing path too, as no key will be sent to end the modal loop.
        form->SetModalResult(mrAbort);
        return;
      }
      // The key goes to the edit field, not to a button, so the result must come from the dialog's
      // handling of Return and Escape.
      QTest::keyClick(WidgetOf<QLineEdit>(edit), c.key);
    });
    EXPECT_EQ(form->ShowModal(), c.result) << c.key;
    EXPECT_FALSE(WidgetOrThrow(form)->isVisible());
  }
}

TEST_F(QtBinding, CheckListTicksByMouseAndSpaceAndKeysReachTheHandler) {
  auto* list = MakeControl<TCheckListBox>(form, form, "chklbxDelete", 5, 90, 260, 100);
  for (const char* rule : {"Flat", "CharSet", "HotTrack"}) list->Items()->Add(rule);
  list->SetChecked(0, true);
  // The handler logs ItemIndex instead of a fixed row, so the log also proves that the clicked row
  // is already current when the event fires.
  list->OnClickCheck = [&](components::TObject*) {
    log.push_back("check row " + std::to_string(list->ItemIndex()) +
                  (list->Checked(list->ItemIndex()) ? " on" : " off"));
  };
  list->OnKeyDown = [&](components::TObject*, Word& key, TShiftState) {
    log.push_back("key " + std::to_string(key));
  };
  form->Show();
  auto* qlist = WidgetOf<qtbackend::CheckListWidget>(list);
  ASSERT_NE(qlist, nullptr);
  EXPECT_TRUE(qlist->IsChecked(0));
  // Mouse events of an item view belong to its viewport, not to the outer widget. The target is
  // the tick box of row 1, not its text.
  QTest::mouseClick(qlist->viewport(), Qt::LeftButton, Qt::NoModifier, qlist->TickRect(1).center());
  EXPECT_TRUE(list->Checked(1));
  EXPECT_TRUE(qlist->IsChecked(1));
  qlist->setFocus();
  QTest::keyClick(qlist, Qt::Key_Space);
  for (Qt::Key k : {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Delete}) QTest::keyClick(qlist, k);
  EXPECT_FALSE(list->Checked(1));
  // Handlers get Windows virtual key codes, not Qt's values: Insert is 45, Return 13, Delete 46.
  // "key 32" stands before "check row 1 off" because OnKeyDown runs before the space bar toggles
  // the row.
  EXPECT_EQ(log, (std::vector<std::string>{"check row 1 on", "key 32", "check row 1 off", "key 45", "key 13",
                                           "key 46"}));
}

TEST_F(QtBinding, MenuItemsAddedLaterAppearAndRadioItemsReachTheirHandler) {
  auto* menu = new TMainMenu(form);
  auto* language = new TMenuItem(form);
  language->SetCaption("&Language");
  language->SetVisible(false);
  menu->Items()->Add(language);
  form->SetMenu(menu);
  form->Show();
  QMenuBar* bar = WidgetOrThrow(form)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // The menu bar is added to the window's height, so the client area keeps its designed 200: a bar
  // 22 high would give 222.
  EXPECT_EQ(WidgetOrThrow(form)->size(), QSize(300, 200 + bar->height()));
  std::vector<std::string> clicked;
  for (const char* name : {"English", "Deutsch"}) {
    auto* item = new TMenuItem(form);
    item->SetCaption(name);
    item->SetRadioItem(true);
    // The item pointer is captured by value because the loop variable is gone when the action is
    // triggered; the vector outlives the loop and is captured by reference.
    item->OnClick = [&clicked, item](components::TObject*) {
      clicked.push_back(item->Caption());
      item->SetChecked(true);
    };
    language->Add(item);
  }
  language->SetVisible(true);
  QTest::qWait(0);  // the replaced bars go
  // The bar is looked up again, since the earlier pointer may belong to a bar that has been
  // replaced.
  bar = WidgetOrThrow(form)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  QAction* top = bar->actions().front();
  EXPECT_TRUE(top->isVisible());
  EXPECT_EQ(top->text(), QStringLiteral("&Language"));
  QList<QAction*> items = top->menu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[1]->text(), QStringLiteral("Deutsch"));
  items[1]->trigger();
  EXPECT_EQ(clicked, (std::vector<std::string>{"Deutsch"}));
  EXPECT_TRUE(language->Items(1)->Checked());
}

TEST_F(QtBinding, RichEditCaretLineProgressAndTheSystemsMetricsFontAndIcons) {
  auto* memo = MakeControl<TRichEdit>(form, form, "memValue", 23, 57, 260, 46);
  memo->Lines()->Add("one");
  memo->Lines()->Add("two");
  memo->Lines()->Add("three");
  std::vector<int> lines;
  memo->OnSelectionChange = [&](components::TObject*) { lines.push_back(memo->CaretLine()); };
  auto* bar = MakeControl<TProgressBar>(form, form, "progressBar", 0, 183, 300, 17);
  form->Show();
  auto* qmemo = WidgetOf<QPlainTextEdit>(memo);
  ASSERT_NE(qmemo, nullptr);
  EXPECT_EQ(qmemo->toPlainText(), QStringLiteral("one\ntwo\nthree"));
  // textCursor() returns a copy, so moving it has no effect until setTextCursor() hands it back.
  QTextCursor cursor = qmemo->textCursor();
  cursor.setPosition(9);  // in "three"
  qmemo->setTextCursor(cursor);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), 2);
  // A line break counts as one position here; counted as two, the result would be 11.
  EXPECT_EQ(memo->SelStart(), 9);

  bar->SetPosition(66);
  EXPECT_EQ(WidgetOf<QProgressBar>(bar)->value(), 66);

  // The system's message-box font and standard icons, as the message dialog asks for them.
  TFont boxFont;
  ASSERT_TRUE(CurrentBackend().MessageBoxFont(boxFont));
  EXPECT_FALSE(boxFont.Name().empty());
  EXPECT_LT(boxFont.Height(), 0);
  for (int id : {32513, 32514, 32515, 32516}) {
    TIcon icon;
    icon.LoadFromBytes(CurrentBackend().StandardIcon(id));  // raises for bytes that are no icon
    EXPECT_EQ(icon.Width(), 32) << id;
  }
  EXPECT_EQ(CurrentBackend().StandardIcon(1), "");

  TFont font;
  const TSize size = CurrentBackend().MeasureText(font, "Directory for convert files form:", 0, {});
  // The expected size is taken from Qt's metrics of the mapped font, so the check holds whichever
  // face the machine supplies.
  const QFont qfont = qtbackend::MapFont({});
  EXPECT_EQ(size.cx,
            QFontMetrics(qfont).horizontalAdvance(QStringLiteral("Directory for convert files form:")));
  EXPECT_EQ(size.cy, QFontMetrics(qfont).height());
}

}  // namespace

namespace {

// Typing reaches the model once per key and is never written back; a handler's own
// correction of the value shows in the widget; the program's changes show without firing
// the handlers a second time.
TEST_F(QtBinding, TypedTextIsNotEchoedButAHandlersCorrectionShows) {
  auto* combo = MakeControl<TComboBox>(form, form, "cbxKind", 5, 90, 145, 21);
  combo->Items()->Add("alpha");
  combo->Items()->Add("beta");
  auto* memo = MakeControl<TMemo>(form, form, "memLines", 5, 115, 200, 50);
  int memoChanges = 0;
  memo->OnChange = [&](components::TObject*) { ++memoChanges; };
  std::vector<std::string> comboLog;
  combo->OnChange = [&](components::TObject*) { comboLog.push_back(combo->Text()); };
  // The edit's handler keeps its text in capitals.
  edit->OnChange = [this](components::TObject*) {
    log.push_back("change " + edit->Text());
    std::string upper = edit->Text();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // SetText below fires OnChange again from inside this handler. On that nested call the text is
    // already in capitals, and this return ends the recursion.
    if (upper == edit->Text()) return;
    edit->SetText(upper);
    // The caret goes back to the end, so that the next typed key lands behind the corrected text.
    edit->SetSelStart(static_cast<int>(upper.size()));
  };
  form->Show();
  auto* field = WidgetOf<QLineEdit>(edit);
  auto* box = WidgetOf<QComboBox>(combo);
  auto* lines = WidgetOf<QPlainTextEdit>(memo);
  ASSERT_TRUE(field && box && lines);

  QTest::keyClicks(field, "ab");
  EXPECT_EQ(field->text(), QStringLiteral("AB"));
  EXPECT_EQ(edit->Text(), "AB");
  // Each key logs twice: "a" as typed, then "A" from the nested call; "b" then makes "Ab" and
  // "AB".
  EXPECT_EQ(log, (std::vector<std::string>{"change a", "change A", "change Ab", "change AB"}));

  box->setFocus();
  QTest::keyClicks(box, "be");
  EXPECT_EQ(combo->Text(), "be");
  // "be" is only the beginning of a row's text, and a partial match selects nothing.
  EXPECT_EQ(combo->ItemIndex(), -1);
  QTest::keyClicks(box, "ta");
  EXPECT_EQ(combo->ItemIndex(), 1);  // the text names the second row
  EXPECT_EQ(comboLog, (std::vector<std::string>{"b", "be", "bet", "beta"}));
  EXPECT_EQ(box->currentText(), QStringLiteral("beta"));

  lines->setFocus();
  QTest::keyClicks(lines, "one");
  QTest::keyClick(lines, Qt::Key_Return);
  EXPECT_EQ(lines->toPlainText(), QStringLiteral("one\n"));  // the new empty line stays
  QTest::keyClicks(lines, "two");
  // Three letters, Return and three letters make seven changes, one per key.
  EXPECT_EQ(memoChanges, 7);
  memoChanges = 0;
  memo->Lines()->Add("three");
  // QPlainTextEdit also signals changes made by the program; a count of 2 would mean that the
  // signal had come back to the handler.
  EXPECT_EQ(memoChanges, 1);
  EXPECT_EQ(lines->toPlainText(), QStringLiteral("one\ntwo\nthree"));
  // The model separates lines with CR LF, while the widget's text above uses a single LF.
  EXPECT_EQ(memo->Text(), "one\r\ntwo\r\nthree");
}

}  // namespace
