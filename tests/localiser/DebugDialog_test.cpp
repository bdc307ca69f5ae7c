// The debug dialog, driven through the headless backend: the modal handler plays the
// translator.

#include <memory>
#include <string>
#include <vector>

#include "localiser/DebugDialog.h"
#include "localiser/DebugLog.h"
#include "localiser/Localiser.h"
#include "platform/controls/Backend.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/CompilerBugs.h"
#include "tests/localiser/LocaliserTestSupport.h"

using namespace lrtest;

namespace {

// Drives the localiser's dialog for missing texts without a screen. A test prepares a dictionary,
// opens a window whose captions have gaps and queues handlers on the headless backend; the
// language switch then opens the dialogs, and each one runs a queued handler. Handlers must
// therefore be queued before the switch. Answer notes what each dialog showed in the fixture's
// vectors, which the tests compare afterwards with the captions, the entries and the log file. The
// last test builds the dialog directly and checks its layout before any rows exist.
class DebugDialogTest : public LocaliserTest {
 protected:
  // The base fixture comes first and the controls after it; TearDown undoes them in the reverse
  // order. The argument is in place before a test creates its first TLingora.
  void SetUp() override {
    LocaliserTest::SetUp();
    controls::InitControls();
    backend = &controls::Headless();
    SetArguments({"-LRDEBUGDLG"});
  }
  void TearDown() override {
    controls::DoneControls();
    LocaliserTest::TearDown();
  }

  // A window with one listed label showing caption, switched to French.
  struct Window {
    std::unique_ptr<TTestWindow> form;
    TTestLabel* label = nullptr;
    TLingora* lr = nullptr;
  };
  // Builds the window but leaves the language switch to the caller, so answers can still be queued
  // in between. Two captions give lblInfo0 and lblInfo1, and w.label points to the first. The
  // labels and the TLingora get the form as their owner, so the struct keeps only plain pointers
  // to them.
  Window OpenWindow(const std::vector<std::string>& captions) {
    Window w;
    w.form = std::make_unique<TTestWindow>(nullptr);
    w.form->SetName("frmMain");
    w.lr = new TLingora(w.form.get());
    for (size_t i = 0; i < captions.size(); ++i) {
      auto* label = new TTestLabel(w.form.get());
      label->SetName("lblInfo" + std::to_string(i));
      label->Caption = captions[i];
      // The list takes names, not pointers, so SetName has to come before this line.
      w.lr->GetListComponents()->Add(label->Name());
      if (!w.label) w.label = label;
    }
    w.lr->SetFileName("dict.lgf");
    return w;
  }

  // Queues one answer of the dialog: the rows to type (row number, text), then the button.
  void Answer(std::vector<std::pair<int, std::string>> typed, controls::TModalResult button) {
    // The handler runs later, inside the language switch, when Answer has already returned. That
    // is why it holds typed and button by value; only the fixture is reached through this.
    backend->QueueModal([this, typed = std::move(typed), button](controls::TCustomForm& form) {
      // The cast to a reference throws if some other form was opened, so a wrong dialog cannot
      // pass unnoticed.
      auto& dialog = dynamic_cast<TfrmDebugWordLR&>(form);
      shown.push_back(dialog.Caption());
      // Leaves out the button height: a client height of 355 with a 27 high button is noted as
      // 328.
      heights.push_back(dialog.ClientHeight() - dialog.bbnOk->Height());
      for (const auto& [row, text] : typed) {
        auto* edit = dynamic_cast<controls::TEdit*>(dialog.FindComponent("edt" + std::to_string(row)));
        // A failed ASSERT leaves only this lambda, so the modal result below would not be set.
        ASSERT_NE(edit, nullptr);
        // Enters the field before typing, as a user would. The clearing test makes the same two
        // calls on edt2 and then expects ActiveIndex to be 2.
        edit->DoEnter();
        edit->SetText(text);
      }
      // Read after the typing, so it tells whether the typed rows were enough to enable OK.
      okEnabled.push_back(dialog.bbnOk->Enabled());
      // Assigned, not appended: after several dialogs lefts and scrollBox describe the last one,
      // while shown, heights and okEnabled have one element per dialog.
      lefts = {dialog.bbnOk->Left(), dialog.bbnCancel->Left(), dialog.bbnIgnoreAll->Left()};
      scrollBox = {dialog.scrDebug->Left(), dialog.scrDebug->Top(), dialog.scrDebug->Width(),
                   dialog.scrDebug->Height(), dialog.ClientHeight() - dialog.bbnCancel->Top()};
      // Sets the result directly instead of pressing a button, so a test can choose an answer
      // whatever the state of the buttons.
      dialog.SetModalResult(button);
    });
  }
  std::string Log() const { return fwtest::readFile(dir.file("bin/LRDebug.log")); }

  controls::THeadlessBackend* backend = nullptr;
  // Captions in the order the dialogs opened. A dialog opened from inside another stands after it,
  // because the caption is noted at the start of the handler.
  std::vector<std::string> shown;
  std::vector<int> heights;
  std::vector<bool> okEnabled;
  std::vector<int> lefts;
  std::vector<int> scrollBox;  // left, top, width, height, and the client height above the buttons' tops
};

// n columns named L0, L1, ... with tags T0, T1, ...
FW_GCC12_BUG105329_BEGIN
std::vector<Column> Columns(int n) {
  std::vector<Column> c;
  for (int i = 0; i < n; ++i)
    c.push_back({"L" + std::to_string(i), "T" + std::to_string(i), "Lang " + std::to_string(i)});
  return c;
}
// Closes the region begun above Columns. The two macros belong together and must keep enclosing
// the string concatenations.
FW_GCC12_BUG105329_END

// One entry with a text in the first of n columns.
std::vector<std::string> KnownRow(int n) {
  // The other n - 1 texts stay empty. n must be at least 1, since row[0] is written without a
  // check.
  std::vector<std::string> row(static_cast<size_t>(n));
  row[0] = "Known";
  return row;
}

// Row 0 receives the looked-up word by itself, so only rows 1 (French) and 2 (German) are typed;
// the log still begins with EN>Missing.
TEST_F(DebugDialogTest, ConfirmedRowsBecomeAnEntryAndEveryAnswerIsLogged) {
  const std::string path = WriteDictionaryFile(dir.file("bin/dict.lgf"), ThreeLanguages(), SampleRows());
  // Kept to compare at the end, which shows that confirming the dialog does not write the
  // dictionary file.
  const std::string onDisk = fwtest::readFile(path);
  Window w = OpenWindow({"Missing"});  // "dict.lgf", found beside the executable
  TItemSession& d = *DictionaryRegistry->DictionaryAt(0);
  Answer({{1, "Manquant"}, {2, "Fehlt"}}, controls::mrOk);
  w.lr->SetLanguageByName("French");
  EXPECT_EQ(shown, std::vector<std::string>{"Debug:TTestLabel(lblInfo0).Caption"});
  EXPECT_EQ(okEnabled, std::vector<bool>{true});
  // The new entry is found at once, so the label shows its French text.
  EXPECT_EQ(w.label->Caption, "Manquant");
  TLanguageItem* e = d.FindEntry("Missing", *d.GetLanguages()->Language(0));
  ASSERT_NE(e, nullptr);
  std::string german;
  e->GetText(*d.GetLanguages()->Language(2), german);
  EXPECT_EQ(german, "Fehlt");
  // Reported although the log mode is off.
  EXPECT_EQ(Log(),
            "EN>Missing\r\nFR>Manquant\r\nDE>Fehlt\r\n-ParentObject:>frmMain\r\n-ClassObject:>TTestLabel\r\n"
            "-PropertyName:>Caption\r\n-ObjectName:>lblInfo0\r\n-Items:>Unknown\r\n\r\n");
  // In memory only.
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(fwtest::readFile(path), onDisk);
}

TEST_F(DebugDialogTest, EntryLackingATextShowsItsTextsAndEmptyRows) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  Window w = OpenWindow({"Save"});
  backend->QueueModal([](controls::TCustomForm& form) {
    auto& dialog = dynamic_cast<TfrmDebugWordLR&>(form);
    // One line per column; the empty third line is the German text that Save lacks.
    EXPECT_EQ(dialog.DialogWords.Text(), "Save\r\nEnregistrer\r\n\r\n");
    auto* row1Label = dynamic_cast<controls::TLabel*>(dialog.FindComponent("lbl1"));
    auto* row1Edit = dynamic_cast<controls::TEdit*>(dialog.FindComponent("edt1"));
    ASSERT_NE(row1Label, nullptr);
    ASSERT_NE(row1Edit, nullptr);
    EXPECT_EQ(row1Label->Caption(), "Francais");
    EXPECT_EQ(row1Edit->Text(), "Enregistrer");
    EXPECT_FALSE(dialog.bbnOk->Enabled());  // row 0 still holds its word
    // One row per column in the scroll box: a panel 40 high, its label, its edit field.
    auto* panel = dynamic_cast<controls::TPanel*>(dialog.FindComponent("pnl2"));
    auto* label = dynamic_cast<controls::TLabel*>(dialog.FindComponent("lbl2"));
    auto* edit = dynamic_cast<controls::TEdit*>(dialog.FindComponent("edt2"));
    ASSERT_TRUE(panel && label && edit);
    EXPECT_EQ(panel->Parent(), dialog.scrDebug);
    // Row 2 starts at 2 * 40 = 80. The width 606 is the 610 of the scroll box less 2 on either
    // side, and the edit field is again 2 narrower on either side, 602.
    EXPECT_EQ(std::vector<int>({panel->Left(), panel->Top(), panel->Width(), panel->Height()}),
              std::vector<int>({2, 80, 606, 40}));
    EXPECT_EQ(panel->BevelOuter(), controls::bvNone);
    EXPECT_EQ(panel->TabOrder(), 2);
    EXPECT_EQ(label->Parent(), panel);
    EXPECT_EQ(std::vector<int>({label->Left(), label->Top()}), std::vector<int>({4, 4}));
    EXPECT_EQ(edit->Parent(), panel);
    EXPECT_EQ(std::vector<int>({edit->Left(), edit->Top(), edit->Width()}),
              std::vector<int>({2, label->Top() + label->Height() + 2, 602}));
    // Ignoring adds no text, so the label keeps Save, but the report is still written.
    controls::THeadlessBackend::Press(*dialog.bbnCancel);
  });
  w.lr->SetLanguageByName("German");
  EXPECT_EQ(w.label->Caption, "Save");
  // The first three lines are 9 + 16 + 5 = 30 characters long, line breaks included.
  EXPECT_EQ(Log().substr(0, 30), "EN>Save\r\nFR>Enregistrer\r\nDE>\r\n");
}

TEST_F(DebugDialogTest, ClearingAFieldDisablesOkAndKeepsTheLastText) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  Window w = OpenWindow({"Missing"});
  backend->QueueModal([](controls::TCustomForm& form) {
    auto& dialog = dynamic_cast<TfrmDebugWordLR&>(form);
    auto* edit = dynamic_cast<controls::TEdit*>(dialog.FindComponent("edt2"));
    edit->DoEnter();
    edit->SetText("Fehlt");
    EXPECT_TRUE(dialog.bbnOk->Enabled());
    // Emptying the field only disables OK; DialogWords keeps the text typed before. Typing again
    // replaces it, and the label ends up with Fehlt!.
    edit->SetText("");
    EXPECT_FALSE(dialog.bbnOk->Enabled());
    EXPECT_EQ(dialog.DialogWords.Strings(2), "Fehlt");
    EXPECT_EQ(dialog.ActiveIndex, 2);
    edit->SetText("Fehlt!");
    controls::THeadlessBackend::Press(*dialog.bbnOk);
  });
  w.lr->SetLanguageByName("German");
  EXPECT_EQ(w.label->Caption, "Fehlt!");
}

TEST_F(DebugDialogTest, ClientHeightFollowsTheColumnsUpToEight) {
  for (int n : {3, 12}) {
    // Each round starts the unit afresh, since both register a dictionary named dict.lgf with
    // different columns. The test classes have to be registered again after the restart.
    ExitLocalisationUnit();
    StartLocalisationUnit();
    RegisterTestClasses();
    RegisterDictionary("dict.lgf", Columns(n), {KnownRow(n)});
    Window w = OpenWindow({"Missing"});
    Answer({}, controls::mrIgnore);
    w.lr->SetLanguageByIndex(1);
  }
  // A row takes 40 and 8 are added: 3 columns give 128. 12 columns count as 8, so 8 * 40 + 8 =
  // 328.
  EXPECT_EQ(heights, (std::vector<int>{3 * 40 + 8, 328}));
  // Three buttons of 77 with gaps of 4 take 239. Centred in a width of 610 they start at (610 -
  // 239) / 2 = 185, and each further one stands 81 to the right.
  EXPECT_EQ(lefts, (std::vector<int>{185, 266, 347}));
  // Client height 355 (12 columns): the buttons 4 above the bottom, the scroll box 4 above them.
  EXPECT_EQ(scrollBox, (std::vector<int>{0, 0, 610, 355 - 27 - 4 - 4, 27 + 4}));
}

// Row 25 lies far below the eight visible rows, yet its text must land in column 25 and not in a
// neighbouring one.
TEST_F(DebugDialogTest, TypingIntoRow25Of30) {
  TItemSession& d = RegisterDictionary("dict.lgf", Columns(30), {KnownRow(30)});
  Window w = OpenWindow({"Missing"});
  Answer({{25, "twenty-five"}}, controls::mrOk);
  w.lr->SetLanguageByIndex(25);
  EXPECT_EQ(w.label->Caption, "twenty-five");
  TLanguageItem* e = d.FindEntry("Missing", *d.GetLanguages()->Language(0));
  ASSERT_NE(e, nullptr);
  std::string text;
  e->GetText(*d.GetLanguages()->Language(25), text);
  EXPECT_EQ(text, "twenty-five");
  // text still holds twenty-five from the call before. Getting Missing shows that GetText
  // overwrites it, with the looked-up word, for a column left empty.
  e->GetText(*d.GetLanguages()->Language(24), text);
  EXPECT_EQ(text, "Missing");
}

// Confirming adds an entry without German, and looking that entry up meets a gap again, so a
// second dialog opens before the first has finished. Two answers are needed for one label.
TEST_F(DebugDialogTest, EntryStillLackingATextAsksAgainFromInsideTheDialog) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  Window w = OpenWindow({"Save"});          // no German text
  Answer({{1, "Sauver"}}, controls::mrOk);  // German left empty: the new entry lacks it too
  Answer({}, controls::mrIgnore);
  w.lr->SetLanguageByName("French");
  // The second caption ends at the dot: the inner lookup has no property name, which its report
  // gives as Unknown.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Debug:TTestLabel(lblInfo0).Caption", "Debug:TTestLabel(lblInfo0)."}));
  EXPECT_EQ(w.label->Caption, "Sauver");
  // The inner dialog's report comes before the outer one's.
  const std::string inner =
      "EN>Save\r\nFR>Sauver\r\nDE>\r\n-ParentObject:>frmMain\r\n-ClassObject:>TTestLabel\r\n"
      "-PropertyName:>Unknown\r\n-ObjectName:>lblInfo0\r\n-Items:>Unknown\r\n\r\n";
  const std::string outer =
      "EN>Save\r\nFR>Sauver\r\nDE>\r\n-ParentObject:>frmMain\r\n-ClassObject:>TTestLabel\r\n"
      "-PropertyName:>Caption\r\n-ObjectName:>lblInfo0\r\n-Items:>Unknown\r\n\r\n";
  // Opposite order to shown: the outer dialog opens first but is logged last, after the inner one
  // has been dealt with.
  EXPECT_EQ(Log(), inner + outer);
}

TEST_F(DebugDialogTest, RowsOfAnotherDictionaryGoIntoTheOwnColumnsOfTheirNames) {
  // With AllFind the gap is found in another dictionary whose columns stand in another
  // order; the dialog shows that dictionary's columns, the entry goes into the own one.
  TItemSession& own = RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  // The entry lacks its German text, and German is column 0 here but column 2 in the own
  // dictionary.
  RegisterDictionary(
      "other.lgf", {{"German", "DE", "Deutsch"}, {"English", "EN", "English"}, {"French", "FR", "Francais"}},
      {{"", "Not in the dictionary", "Pas dans le dictionnaire"}});
  Window w = OpenWindow({"Not in the dictionary"});
  w.lr->SetAllFind(true);
  // Row 0 is German by the other dictionary's order. Rows 1 and 2 already hold the English and
  // French texts, so nothing else is typed.
  Answer({{0, "Nicht im Buch"}}, controls::mrOk);
  w.lr->SetLanguageByName("German");
  EXPECT_EQ(shown, std::vector<std::string>{"Debug:TTestLabel(lblInfo0).Caption"});
  EXPECT_EQ(w.label->Caption, "Nicht im Buch");
  TLanguageList* langs = own.GetLanguages();
  TLanguageItem* e = own.FindEntry("Not in the dictionary", *langs->Language(0));
  ASSERT_NE(e, nullptr);
  std::string french, german;
  // Matching by position would put the German text into the English column; matching by name puts
  // French in column 1 and German in column 2.
  e->GetText(*langs->Language(1), french);
  e->GetText(*langs->Language(2), german);
  EXPECT_EQ(french, "Pas dans le dictionnaire");
  EXPECT_EQ(german, "Nicht im Buch");
}

// Ignore all clears DebugDialog for the window that asked and for windows opened later, but not
// for one that was already open. The order of opening therefore decides what is expected here.
TEST_F(DebugDialogTest, IgnoreAllEndsThisWindowsAndLaterWindowsDialogs) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  Window first = OpenWindow({"Gap one", "Gap two"});
  Window existing = OpenWindow({"Gap one", "Gap two"});
  const std::string one = "Debug:TTestLabel(lblInfo0).Caption", two = "Debug:TTestLabel(lblInfo1).Caption";
  // One answer for two gaps: after mrAll the second label must not open a dialog.
  Answer({}, controls::mrAll);
  first.lr->SetLanguageByName("French");
  EXPECT_EQ(shown, std::vector<std::string>{one});  // the second gap of this window asks nothing
  EXPECT_FALSE(first.lr->DebugDialog);
  EXPECT_EQ(DebugDialogSwitch, "-lrdebugdlg");
  // Two answers, one for each gap of the window opened before Ignore all was chosen.
  Answer({}, controls::mrIgnore);
  Answer({}, controls::mrIgnore);
  existing.lr->SetLanguageByName("French");  // a window that existed goes on asking
  EXPECT_EQ(shown, (std::vector<std::string>{one, one, two}));
  Window later = OpenWindow({"Gap one"});
  EXPECT_FALSE(later.lr->DebugDialog);
  later.lr->SetLanguageByName("French");
  EXPECT_EQ(shown, (std::vector<std::string>{one, one, two}));
}

// The sizes are those before any rows are laid out. With columns shown the dialog is wider and its
// buttons stand elsewhere, as the height test expects.
TEST_F(DebugDialogTest, DialogAsDesigned) {
  TfrmDebugWordLR dialog(nullptr);
  EXPECT_EQ(dialog.ClientWidth(), 310);
  EXPECT_EQ(dialog.ClientHeight(), 272);
  EXPECT_EQ(dialog.BorderStyle(), controls::bsDialog);
  EXPECT_EQ(dialog.Position(), controls::poScreenCenter);
  EXPECT_FALSE(dialog.Scaled());
  EXPECT_EQ(dialog.Font()->Name(), "MS Sans Serif");
  EXPECT_TRUE(dialog.Font()->Style().Contains(controls::fsBold));
  struct Part {
    controls::TBitBtn* button;
    std::string caption;
    int left, modalResult;
  } parts[] = {{dialog.bbnOk, "OK", 36, controls::mrOk},
               {dialog.bbnCancel, "&Ignore", 116, controls::mrIgnore},
               {dialog.bbnIgnoreAll, "I&gn. all", 196, controls::mrAll}};
  for (const Part& p : parts) {
    ASSERT_NE(p.button, nullptr) << p.caption;
    EXPECT_EQ(p.button->Caption(), p.caption);
    // 241 + 27 = 268 leaves 4 below the buttons in the client height of 272.
    EXPECT_EQ(std::vector<int>({p.button->Left(), p.button->Top(), p.button->Width(), p.button->Height()}),
              std::vector<int>({p.left, 241, 77, 27}))
        << p.caption;
    EXPECT_EQ(p.button->ModalResult(), p.modalResult);
    EXPECT_EQ(p.button->NumGlyphs(), 2);
    EXPECT_EQ(p.button->Default(), p.button == dialog.bbnOk);
    EXPECT_FALSE(p.button->Cancel());  // Escape closes nothing
  }
  ASSERT_NE(dialog.scrDebug, nullptr);
  EXPECT_EQ(std::vector<int>({dialog.scrDebug->Width(), dialog.scrDebug->Height()}),
            std::vector<int>({310, 232}));
  EXPECT_EQ(dialog.scrDebug->BorderStyle(), controls::bsNone);
  EXPECT_NE(dialog.Edits, nullptr);  // made by FormCreate
  EXPECT_EQ(dialog.ActiveIndex, 0);
}

}  // namespace
