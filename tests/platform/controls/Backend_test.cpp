/*
 * Checks the headless backend that takes the place of a window system in tests. Answers for
 * message boxes, folders and files are queued beforehand, the code under test asks through the
 * usual dialogs, and the backend records each request for the test to inspect. The recorded lists
 * must be empty when a test starts, because their exact sizes are checked.
 */
#include <string>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace controls;

namespace {
using BackendTest = ControlsTest;
}

TEST_F(BackendTest, TextIsMeasuredWithTheFixedMetric) {
  using F = TTextFlag;
  struct Case {
    const char* text;
    int width;
    TTextFlags flags;
    TSize size;
  };
  const Case cases[] = {
      {"", 0, {}, {0, 13}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 0, {}, {312, 13}},
      {"a\r\nbb\ncccc\rd", 0, {}, {24, 52}},
      {"a\tb", 0, {F::ExpandTabs}, {54, 13}},
      {"a\tb", 0, {}, {18, 13}},
      {"one two three", 48, {F::WordBreak}, {42, 26}},
      {"one two three", 48, {}, {78, 13}},
      {"a verylongword b", 30, {F::WordBreak}, {72, 39}},
      {"two  blanks", 24, {F::WordBreak}, {36, 26}},
  };
  TFont font;
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    TSize got = CurrentBackend().MeasureText(font, tc.text, tc.width, tc.flags);
    EXPECT_EQ(got.cx, tc.size.cx);
    EXPECT_EQ(got.cy, tc.size.cy);
  }
}

TEST_F(BackendTest, MessageBoxesAreAnsweredFromTheQueueAndRecorded) {
  Application->SetTitle("Formwright");
  headless().QueueMessageBoxAnswer(mrNo);
  EXPECT_EQ(MessageDlg("Replace?", mtConfirmation, {mbYes, mbNo}, 7), mrNo);
  EXPECT_EQ(MessageDlg("Careful", mtWarning, {mbOK}, 0), mrOk);  // an empty queue presses the first button
  EXPECT_EQ(MessageDlg("Again?", mtCustom, {mbAbort, mbRetry, mbIgnore}, 0), mrAbort);
  ASSERT_EQ(headless().MessageBoxes.size(), 3u);
  const auto& first = headless().MessageBoxes[0];
  EXPECT_EQ(first.Text, "Replace?");
  EXPECT_EQ(first.Caption, "Confirm");
  EXPECT_EQ(first.HelpContext, 7);
  // The outer parentheses keep the preprocessor from taking the comma inside the braces as a
  // separator of macro arguments.
  EXPECT_EQ(first.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_EQ(headless().MessageBoxes[1].Caption, "Warning");
  EXPECT_EQ(headless().MessageBoxes[2].Caption, "Formwright");
}

TEST_F(BackendTest, TheStandardErrorReportEndsTheMessageWithAFullStop) {
  Application->SetTitle("Formwright");
  struct Case {
    const char* message;
    const char* shown;
  };
  // A message ending in a closing bracket or a full stop is shown unchanged, one ending in a
  // letter or a question mark gains a stop, and an empty one stays empty.
  const Case cases[] = {{"List index out of bounds (-1)", "List index out of bounds (-1)"},
                        {"Unable to write to C:\\x", "Unable to write to C:\\x."},
                        {"Done.", "Done."},
                        {"Why?", "Why?."},
                        {"", ""}};
  for (const auto& tc : cases) {
    try {
      throw rtl::Exception(tc.message);
    } catch (...) {
      // No exception is passed in, so the call has to be made inside the catch block, while the
      // exception is still the current one.
      Application->HandleException(nullptr);
    }
  }
  ASSERT_EQ(headless().ExceptionReports.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(headless().ExceptionReports[i].Message, cases[i].shown);
    EXPECT_EQ(headless().ExceptionReports[i].Title, "Formwright");
  }
}

TEST_F(BackendTest, FolderAndFileChoosersAnswerFromTheQueue) {
  TForm form(nullptr);
  headless().QueueFolder("/data/forms/");
  EXPECT_EQ(CurrentBackend().ChooseFolder(&form, "Select directory for change property", "/data"),
            "/data/forms/");
  EXPECT_EQ(CurrentBackend().ChooseFolder(nullptr, "again", ""), "");  // cancelled
  ASSERT_EQ(headless().FolderRequests.size(), 2u);
  EXPECT_EQ(headless().FolderRequests[0].Owner, &form);
  EXPECT_EQ(headless().FolderRequests[0].Title, "Select directory for change property");
  EXPECT_EQ(headless().FolderRequests[0].InitialDir, "/data");

  TSaveDialog save(nullptr);
  headless().QueueFile("/tmp/out.txt");
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName(), "/tmp/out.txt");
  // The only queued file was used up by the first call, so this one counts as cancelled.
  EXPECT_FALSE(save.Execute());
}

TEST_F(BackendTest, TheScreenReportsItsSizeAndPassesCursorsOn) {
  EXPECT_EQ(Screen->Width(), 1024);
  headless().SetScreenSize({800, 600});
  EXPECT_EQ(Screen->Height(), 600);
  Screen->SetCursor(crHourGlass);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(headless().Cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
  EXPECT_EQ(Screen->Cursor(), crDefault);
}
