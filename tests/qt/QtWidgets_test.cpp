/*
 * Sends synthetic mouse and key input to two widgets and checks what their callbacks report. The
 * check-list tests share a fixture whose handlers append text to one log, so a single comparison
 * covers the order of the callbacks and the state seen inside them. The caret test stands apart
 * and collects line numbers.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <vector>

#include "platform/qt/QtKeys.h"
#include "platform/qt/QtWidgets.h"
#include "tests/qt/QtTestApp.h"

namespace {

class CheckList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qttest::EnsureApplication(); }
  void SetUp() override {
    list.resize(200, 100);
    list.addItems({"Flat", "CharSet", "HotTrack"});
    // Ticked before the handlers are attached, so this setup adds nothing to the log and a row's
    // first toggle reads "off".
    for (int i = 0; i < 3; ++i) list.SetChecked(i, true);
    list.OnTickToggled = [this](int row) {
      events.push_back("tick " + std::to_string(row) + " " + (list.IsChecked(row) ? "on" : "off") +
                       " selected " + std::to_string(list.currentRow()));
    };
    list.OnKey = [this](QKeyEvent* e) {
      events.push_back("key " + std::to_string(qtbackend::VirtualKeyFromQt(e->key())) + " tick " +
                       (list.IsChecked(list.currentRow()) ? "on" : "off"));
    };
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  }
  qtbackend::CheckListWidget list;
  std::vector<std::string> events;
};

TEST_F(CheckList, ClickIntoTheTickAreaSelectsThenToggles) {
  list.setCurrentRow(0);
  const QRect tick = list.TickRect(1);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, tick.center());
  // A click on the caption only selects.
  const QRect row2 = list.visualItemRect(list.item(2));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(row2.right() - 5, row2.center().y()));
  // Row 1 is already selected when its toggle is reported, and the caption click adds no entry.
  EXPECT_EQ(events, (std::vector<std::string>{"tick 1 off selected 1"}));
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_TRUE(list.IsChecked(2));
}

TEST_F(CheckList, SpaceTogglesTheSelectedRowAfterTheKeyHandler) {
  list.setCurrentRow(2);
  QTest::keyClick(&list, Qt::Key_Space);
  QTest::keyClick(&list, Qt::Key_Insert);
  // The key handler still sees row 2 ticked; the toggle follows. Insert is reported but toggles
  // nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"key 32 tick on", "tick 2 off selected 2", "key 45 tick off"}));
}

TEST(CaretLine, ReportsTheLineOfTheSelectionStart) {
  qttest::EnsureApplication();
  qtbackend::CaretLineEdit edit;
  edit.setPlainText("one\ntwo\nthree");
  std::vector<int> lines;
  edit.OnSelectionMoved = [&](int line) { lines.push_back(line); };
  edit.show();
  edit.setFocus();
  QTextCursor c = edit.textCursor();
  c.setPosition(5);  // inside "two"
  edit.setTextCursor(c);
  c.setPosition(9);
  c.setPosition(1, QTextCursor::KeepAnchor);  // selected backwards into line one
  edit.setTextCursor(c);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), 1);
  EXPECT_EQ(lines.back(), 0);
  EXPECT_EQ(edit.SelectionStartLine(), 0);
}

}  // namespace
