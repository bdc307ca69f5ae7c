// The rule editor and the rule list's handlers on the main window: Add, Edit, Cancel,
// Delete, ticks and the keyboard, with their effects on the rules and the settings file.

#include "app/Options.h"

#include <filesystem>

#include "app/Main.h"
#include "convert/CharLo.h"
#include "convert/Settings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Program.h"
#include "tests/app/AppTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace controls;
using apptest::AppTest;

class RuleEditor : public AppTest {
 protected:
  // Plays the user on the next rule editor.
  void Next(std::function<void(TfrmOptions&)> user) {
    backend().QueueModal([user = std::move(user)](TCustomForm& f) { user(dynamic_cast<TfrmOptions&>(f)); });
  }
  std::string Config() { return fwtest::readFile(ConfigFileName); }
  // A rule at position 1 with replacement lines, stored in the settings file.
  void GiveRuleLines(TfrmConverter* w) {
    CharactersList->Items(1)->Action = false;
    CharactersList->Items(1)->Lines = {"RUSSIAN_CHARSET"};
    w->WriteSettings();
    ASSERT_NE(Config().find("[CHARSET =]"), std::string::npos);
  }
};

TEST_F(RuleEditor, AddOpensEmptyAndOkWaitsForBothFields) {
  TfrmConverter* w = Start();
  const std::string before = Config();
  Next([](TfrmOptions& d) {
    EXPECT_EQ(d.Caption(), "Add new item");
    EXPECT_TRUE(d.cbxSimple->Checked());
    EXPECT_TRUE(d.rbnDelete->Checked());
    EXPECT_FALSE(d.memValue->Enabled());
    EXPECT_EQ(d.memValue->Color(), clBtnFace);
    EXPECT_EQ(d.lblLines->Caption(), "1 lines");
    // Blanks alone do not fill a field, but a single tab in the property does, so the button's
    // state depends on trimming spaces rather than all white space.
    struct Case {
      const char *title, *property;
      bool ok;
    } cases[] = {{"", "", false},
                 {"   ", "Tag", false},
                 {"Tag rule", "  ", false},
                 {"Tag rule", "\t", true},
                 {" Tag rule ", " Tag = ", true}};
    // The order of the cases matters: the last one leaves its texts in the fields, and the OK
    // press after the loop stores them.
    for (const Case& c : cases) {
      d.edtTitle->SetText(c.title);
      d.edtProperty->SetText(c.property);
      EXPECT_EQ(d.bbnOk->Enabled(), c.ok) << "'" << c.title << "' '" << c.property << "'";
    }
    THeadlessBackend::Press(*d.bbnOk);
  });
  THeadlessBackend::Press(*w->bbnAdd);
  EXPECT_EQ(Rows(w).back(), "Tag rule [x]");
  ASSERT_EQ(CharactersList->Count(), 5);
  const TCharacterItem* rule = CharactersList->Items(4);
  EXPECT_EQ(rule->PropertyName, "TAG =");
  EXPECT_TRUE(rule->IncludeSubString && rule->Action && rule->Checked);
  EXPECT_TRUE(rule->Lines.empty());
  EXPECT_EQ(w->chklbxDelete->ItemIndex(), 0);  // the first row, not the new one
  EXPECT_EQ(Config(), before);                 // written only at closing time
  EXPECT_EQ(backend().ModalForms, std::vector<std::string>{"TfrmOptions"});
}

TEST_F(RuleEditor, ReplacementLinesAndTheCaretLine) {
  TfrmConverter* w = Start();
  Next([](TfrmOptions& d) {
    THeadlessBackend::Press(*d.rbnReplace);
    EXPECT_TRUE(d.memValue->Enabled());
    EXPECT_EQ(d.memValue->Color(), clWindow);
    d.edtTitle->SetText("Charset to Russian");
    d.edtProperty->SetText("Font.Charset =");
    d.cbxSimple->SetChecked(false);
    d.memValue->SetText("RUSSIAN_CHARSET\r\n  Font.Color = clRed\r\n  Font.Height = -12");
    struct Case {
      int position;
      const char* label;
    } cases[] = {{0, "1 lines"}, {16, "2 lines"}, {40, "3 lines"}, {15, "1 lines"}};
    for (const Case& c : cases) {
      d.memValue->SetSelStart(c.position);
      EXPECT_EQ(d.lblLines->Caption(), c.label) << c.position;
    }
    THeadlessBackend::Press(*d.bbnOk);
  });
  THeadlessBackend::Press(*w->bbnAdd);
  const TCharacterItem* rule = CharactersList->Items(4);
  EXPECT_EQ(rule->PropertyName, "FONT.CHARSET =");
  EXPECT_FALSE(rule->Action || rule->IncludeSubString);
  EXPECT_EQ(rule->Lines,
            (std::vector<std::string>{"RUSSIAN_CHARSET", "  Font.Color = clRed", "  Font.Height = -12"}));
  w->Close();
  TCharactersList stored;
  ReadConfig(ConfigFileName, stored);
  EXPECT_EQ(stored.Items(4)->Lines.size(), 3u);
}

TEST_F(RuleEditor, EditThenCancelLeavesTheRuleButErasesItsLinesUntilClosing) {
  TfrmConverter* w = Start();
  GiveRuleLines(w);
  w->chklbxDelete->SetItemIndex(1);
  // Stays false if the queued function never runs, so the check after the key press also proves
  // that the editor opened.
  bool erasedBeforeShown = false;
  Next([&](TfrmOptions& d) {
    // Opening the editor for an existing rule first takes the rule's lines section out of the
    // file. The test looks from inside the dialog, since afterwards it could not tell whether the
    // erasure came before or after the showing.
    erasedBeforeShown = Config().find("[CHARSET =]") == std::string::npos;
    EXPECT_EQ(d.Caption(), "Edit item");
    EXPECT_EQ(d.edtTitle->Text(), "Delete property CharSet");
    EXPECT_EQ(d.edtProperty->Text(), "CHARSET =");
    EXPECT_TRUE(d.rbnReplace->Checked() && !d.rbnDelete->Checked());
    EXPECT_EQ(d.memValue->Lines()->Text(), "RUSSIAN_CHARSET\r\n");
    d.edtTitle->SetText("Changed");
    THeadlessBackend::Press(*d.bbnCancel);
  });
  Word key = VK_RETURN;  // Return on the list edits the selected rule
  w->chklbxDelete->KeyDown(key, {});
  EXPECT_TRUE(erasedBeforeShown);
  EXPECT_EQ(CharactersList->Items(1)->Title, "Delete property CharSet");
  EXPECT_EQ(w->chklbxDelete->ItemIndex(), 0);
  // The rule in memory still has its lines, but the file lacks them until Close writes the list
  // again.
  EXPECT_EQ(Config().find("[CHARSET =]"), std::string::npos);
  w->Close();
  EXPECT_NE(Config().find("[CHARSET =]"), std::string::npos);
}

TEST_F(RuleEditor, EditKeepsTickAndPositionAndTheNewPatternIsWrittenAtClosing) {
  TfrmConverter* w = Start();
  GiveRuleLines(w);
  w->chklbxDelete->ClickCheck(1);  // untick the row, then edit it with a double click
  Next([](TfrmOptions& d) {
    d.edtTitle->SetText("Charset");
    // Without the equals sign the stored pattern becomes CHARSET, so the lines move from section
    // [CHARSET =] to [CHARSET].
    d.edtProperty->SetText("charset");
    THeadlessBackend::Press(*d.bbnOk);
  });
  w->chklbxDelete->DblClick();
  EXPECT_EQ(Rows(w)[1], "Charset [ ]");
  EXPECT_EQ(CharactersList->Items(1)->PropertyName, "CHARSET");
  // The old section has to go while the old pattern is still known; Close writes only under the
  // new one.
  EXPECT_EQ(Config().find("[CHARSET =]"), std::string::npos);
  w->Close();
  EXPECT_EQ(Config().find("[CHARSET =]"), std::string::npos);
  EXPECT_NE(Config().find("[CHARSET]"), std::string::npos);
}

TEST_F(RuleEditor, MissingCaptionsAreLoggedAsTextsOfTheDialog) {
  rtl::OverrideProgramArguments({"-LRDEBUG"});
  InstallDictionary({{"English", "English"}, {"German", "Deutsch"}}, {{"&Add...", "&Neu..."}});
  TfrmConverter* w = Start();
  w->LanguageClick(w->mmiLanguage->Items(1));
  std::vector<std::string> captions;
  Next([&](TfrmOptions& d) { captions.push_back(d.Caption()); });
  THeadlessBackend::Press(*w->bbnAdd);
  Next([&](TfrmOptions& d) { captions.push_back(d.Caption()); });
  THeadlessBackend::Press(*w->bbnEdit);
  EXPECT_EQ(captions, (std::vector<std::string>{"Add new item", "Edit item"}));
  const std::string log = fwtest::readFile(t.file("exe/LRDebug.log"));
  for (const std::string word : {"Add new item", "Edit item"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(log.find("-English:>" + word + "\r\n-German:>" + word +
                       "\r\n-ParentObject:>frmOptions\r\n-ClassObject:>TfrmOptions\r\n"
                       "-ObjectName:>frmOptions\r\n-PropertyName:>Unknown\r\n"),
              std::string::npos)
        << log;
  }
}

TEST_F(RuleEditor, KeyboardShortcuts) {
  TfrmConverter* w = Start();
  std::string caption;
  Next([&](TfrmOptions& d) { caption = d.Caption(); });
  Word insert = VK_INSERT;
  w->chklbxDelete->KeyDown(insert, {ssCtrl});  // the shift state is not looked at
  EXPECT_EQ(caption, "Add new item");
  EXPECT_EQ(CharactersList->Count(), 4);  // closed without OK

  w->chklbxDelete->SetItemIndex(2);
  Word del = VK_DELETE;
  w->chklbxDelete->KeyDown(del, {});
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"Delete property Flat [x]", "Delete property CharSet [x]",
                                               "Delete property OldCreateOrder [x]"}));
  EXPECT_EQ(w->chklbxDelete->ItemIndex(), 0);
  EXPECT_EQ(backend().ModalForms.size(), 1u);  // no confirmation
  EXPECT_TRUE(backend().MessageBoxes.empty());

  // Space ticks the selected row off and on again; the rule follows its row.
  w->chklbxDelete->SetItemIndex(1);
  // The row starts ticked, so the first press must give false and the second true. Rule and row
  // are both compared, since each keeps its own tick.
  for (bool ticked : {false, true}) {
    Word space = VK_SPACE;
    w->chklbxDelete->KeyDown(space, {});
    EXPECT_EQ(CharactersList->Items(1)->Checked, ticked);
    EXPECT_EQ(w->chklbxDelete->Checked(1), ticked);
  }
}

TEST_F(RuleEditor, EditOrDeleteWithNothingSelectedChangesNothing) {
  TfrmConverter* w = Start();
  const std::string before = Config();
  // Each action looks up the selected row when it is called, after the loop has set it to -1. The
  // button handlers are called directly with the button as sender, so the result does not depend
  // on whether the button would take a press.
  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"Return",
       [&] {
         Word k = VK_RETURN;
         w->chklbxDelete->KeyDown(k, {});
       }},
      {"Delete key",
       [&] {
         Word k = VK_DELETE;
         w->chklbxDelete->KeyDown(k, {});
       }},
      {"double click", [&] { w->chklbxDelete->DblClick(); }},
      {"Edit", [&] { w->bbnAddClick(w->bbnEdit); }},
      {"Delete", [&] { w->bbnDeleteClick(w->bbnDelete); }},
  };
  // The empty list must come second, because clearing is not undone.
  for (bool empty : {false, true}) {
    if (empty) {
      CharactersList->Clear();
      w->FillRuleList();
    }
    const std::vector<std::string> rows = Rows(w);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (empty ? " on an empty list" : " with no row selected"));
      w->chklbxDelete->SetItemIndex(-1);
      EXPECT_THROW_MSG(c.act(), rtl::EListError, "List index out of bounds (-1)");
      EXPECT_EQ(Rows(w), rows);
      EXPECT_EQ(CharactersList->Count(), static_cast<int>(rows.size()));
    }
  }
  EXPECT_EQ(Config(), before);
  EXPECT_TRUE(backend().ModalForms.empty());
}

TEST_F(RuleEditor, RefusedErasureKeepsTheRuleAndShowsNoDialog) {
  TfrmConverter* w = Start();
  // The settings file's name is taken by a folder: no write can succeed, for root neither.
  fs::remove(ConfigFileName);
  fs::create_directory(ConfigFileName);
  for (TObject* sender : {static_cast<TObject*>(w->bbnDelete), static_cast<TObject*>(w->bbnEdit)}) {
    w->chklbxDelete->SetItemIndex(1);
    auto act = [&] {
      if (sender == w->bbnDelete)
        w->bbnDeleteClick(sender);
      else
        w->bbnAddClick(sender);
    };
    // Both handlers erase the lines section before they change the list or open the dialog. When
    // that write throws, the four rules are still there and no editor has appeared.
    EXPECT_THROW_MSG(act(), rtl::EIniFileException, "Unable to write to " + ConfigFileName);
    EXPECT_EQ(Rows(w).size(), 4u);
    EXPECT_EQ(CharactersList->Count(), 4);
  }
  EXPECT_TRUE(backend().ModalForms.empty());
}

TEST_F(RuleEditor, RefusesWhatTheSettingsFileCannotKeep) {
  TfrmConverter* w = Start();
  // OK is enabled for these texts, and the refusal comes on the press. A rule is stored as title,
  // bar and pattern, as in 0=Delete property Flat|FLAT =, and its lines under the pattern as
  // section name. A bar in the title would shift the border between the two, options would collide
  // with the section of that name, and a closing bracket would end the section name early.
  struct Case {
    const char *title, *property, *message;
  } cases[] = {
      {"a|b", "Tag", kTitleBarMessage},       {"Options", "options", kPatternMessage},
      {"Lines", "~lines 3", kPatternMessage}, {"Bracket", "a]b", kPatternMessage},
      {"Tab", "Tag =\t", kPatternMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    // Three things are queued in the order they will happen: the editor whose OK is refused, the
    // message box, and the editor shown again with its texts, which is then cancelled.
    Next([&](TfrmOptions& d) {
      d.edtTitle->SetText(c.title);
      d.edtProperty->SetText(c.property);
      THeadlessBackend::Press(*d.bbnOk);
    });
    auto box = QueueBox();
    bool stillOpen = false;
    Next([&](TfrmOptions& d) {
      stillOpen = d.Visible() && d.edtTitle->Text() == c.title;
      THeadlessBackend::Press(*d.bbnCancel);
    });
    THeadlessBackend::Press(*w->bbnAdd);
    EXPECT_EQ(box->text, c.message);
    EXPECT_EQ(box->title, "Error");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(CharactersList->Count(), 4);
  }
  EXPECT_EQ(RuleRefusal(" Tag rule ", " Tag = "), "");
}

TEST_F(RuleEditor, OpensInTheLanguageOfTheMainWindow) {
  InstallShippedDictionary();
  TfrmConverter* w = Start();
  w->LanguageClick(w->mmiLanguage->Items(1));
  std::vector<std::string> seen;
  Next([&](TfrmOptions& d) {
    seen = {d.Caption(),
            d.lblTitle->Caption(),
            d.lblProperty->Caption(),
            d.cbxSimple->Caption(),
            d.grbAction->Caption(),
            d.rbnDelete->Caption(),
            d.rbnReplace->Caption(),
            d.bbnOk->Caption(),
            d.bbnCancel->Caption(),
            d.lblLines->Caption()};
    d.edtTitle->SetText("a|b");
    d.edtProperty->SetText("Tag");
    THeadlessBackend::Press(*d.bbnOk);
  });
  auto box = QueueBox();
  Next([](TfrmOptions& d) { THeadlessBackend::Press(*d.bbnCancel); });
  THeadlessBackend::Press(*w->bbnAdd);
  // \xFC and \xF6 are single bytes of the Windows code page, not UTF-8. The escapes end there
  // because g and s are no hex digits; before a letter from a to f the literal would have to be
  // split.
  EXPECT_EQ(seen, (std::vector<std::string>{"Neuen Eintrag hinzuf\xFCgen", "Titel", "Eigenschaftsname",
                                            "Teilzeichenfolgen einbeziehen", "Aktion", "L\xF6schen",
                                            "Ersetzen durch:", "OK", "Abbrechen", "1 Zeilen"}));
  EXPECT_EQ(box->title, "Fehler");
  EXPECT_EQ(box->text, "Der Titel darf das Zeichen \"|\" nicht enthalten.");
}

}  // namespace
