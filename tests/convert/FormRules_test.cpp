// Form rules (by class, object and value) and the project rules file: what each kind does to a
// small form, the same in a text form and in the text of its binary; the rules file's syntax,
// its errors and its round trip with the settings file.

#include "convert/FormRules.h"

#include <gtest/gtest.h>

#include "convert/ConvertEngine.h"
#include "convert/FormFiles.h"
#include "convert/RulesFile.h"
#include "convert/Settings.h"
#include "convert/TextForms.h"
#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

namespace {

// What the rules change in a form, as a check reports it: the transform of a run that writes
// (the whole round trip) or of a dry run (where a form changed for certain skips the way back).
std::vector<TRuleChange> ChangesOf(std::string_view bytes, const TCharactersList& rules, bool write) {
  TFormJob job;
  job.rules = &rules;
  job.write = write;
  job.rewriteUnchanged = false;
  job.describeChanges = true;
  return TransformForm(bytes, job).changes;
}

TCharactersList Rules(const std::string& text) {
  TCharactersList rules;
  ParseRulesFile(text, "test.rules", rules);
  return rules;
}

// A form with the cases the rules tell apart: two buttons of one class, a font by value in
// three spellings, the four Explicit sizes, an inline frame, a multi-line value.
const std::string kForm =
    "object Form1: TForm1\r\n"
    "  Caption = 'Main'\r\n"
    "  Font.Name = 'MS Sans Serif'\r\n"
    "  OldCreateOrder = False\r\n"
    "  object btnOK: TButton\r\n"
    "    Caption = 'OK'\r\n"
    "    font.name = 'MS'#32'Sans Serif'\r\n"
    "    Flat = True\r\n"
    "  end\r\n"
    "  object btnArrow: TSpeedButton\r\n"
    "    Flat = True\r\n"
    "    Font.Name = 'Marlett'\r\n"
    "    Tag = $10\r\n"
    "  end\r\n"
    "  object Panel1: TPanel\r\n"
    "    ExplicitLeft = 0\r\n"
    "    ExplicitTop = 0\r\n"
    "    ExplicitWidth = 0\r\n"
    "    ExplicitHeight = 0\r\n"
    "    Align = ALCLIENT\r\n"
    "    object Panel2: TPanel\r\n"
    "      ExplicitLeft = 0\r\n"
    "      ExplicitTop = 8\r\n"
    "    end\r\n"
    "  end\r\n"
    "  inline Frame1: TFrame1\r\n"
    "    Items.Strings = (\r\n"
    "      'a'\r\n"
    "      'b')\r\n"
    "  end\r\n"
    "end\r\n";

// The form with `edits` applied: each pair replaces the first place of its text.
std::string Edited(const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string out = kForm;
  for (const auto& [from, to] : edits) {
    const std::size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
  }
  return out;
}

struct Case {
  const char* name;
  std::string rules;
  std::string expected;
  int changes;
};

const std::string kOkFlat = "    Flat = True\r\n  end\r\n  object btnArrow";
const std::string kArrowFlat = "    Flat = True\r\n    Font.Name = 'Marlett'\r\n";

std::vector<Case> Cases() {
  return {
      {"a class qualifies the property: only the speed button loses Flat", "delete TSpeedButton.Flat",
       Edited({{kArrowFlat, "    Font.Name = 'Marlett'\r\n"}}), 1},
      {"an object name qualifies it", "delete @btnOK.Flat", Edited({{kOkFlat, "  end\r\n  object btnArrow"}}),
       1},
      {"any object: every Flat", "delete *.Flat",
       Edited({{kOkFlat, "  end\r\n  object btnArrow"}, {kArrowFlat, "    Font.Name = 'Marlett'\r\n"}}), 2},
      {"the root only", "delete ^.Caption", Edited({{"  Caption = 'Main'\r\n", ""}}), 1},
      {"a value compares as the stream reads it: #32, quotes and the key's case do not matter",
       "set *.Font.Name = 'Tahoma' where = 'MS Sans Serif'",
       Edited({{"  Font.Name = 'MS Sans Serif'\r\n", "  Font.Name = 'Tahoma'\r\n"},
               {"    font.name = 'MS'#32'Sans Serif'\r\n", "    font.name = 'Tahoma'\r\n"}}),
       2},
      {"a value that is there already is not written again", "set *.Font.Name = 'Marlett' where = 'Marlett'",
       kForm, 0},
      {"one of several values", "delete *.Font.Name where in ('Marlett', 'Courier New')",
       Edited({{"    Font.Name = 'Marlett'\r\n", ""}}), 1},
      {"a number compared, hex as decimal", "delete *.Tag where >= 16", Edited({{"    Tag = $10\r\n", ""}}),
       1},
      {"a number compared that does not hold", "delete *.Tag where < 16", kForm, 0},
      {"identifiers compare without letter case", "set TPanel.Align = alTop where = alClient",
       Edited({{"    Align = ALCLIENT\r\n", "    Align = alTop\r\n"}}), 1},
      {"the four Explicit sizes go only where all are 0", "delete *.Explicit* where all = 0",
       Edited({{"    ExplicitLeft = 0\r\n    ExplicitTop = 0\r\n    ExplicitWidth = 0\r\n    ExplicitHeight "
                "= 0\r\n",
                ""}}),
       4},
      {"a sibling's value", "delete *.Caption where Flat = True", Edited({{"    Caption = 'OK'\r\n", ""}}),
       1},
      {"conditions read the object as it was before the rule, not as it deletes",
       "delete *.Explicit* where ExplicitLeft = 0",
       Edited({{"    ExplicitLeft = 0\r\n    ExplicitTop = 0\r\n    ExplicitWidth = 0\r\n    ExplicitHeight "
                "= 0\r\n",
                ""},
               {"      ExplicitLeft = 0\r\n      ExplicitTop = 8\r\n", ""}}),
       6},
      {"a rule finds what an earlier rule added", "add TPanel.Hint = 'a'\nset TPanel.Hint = 'b'",
       Edited({{"    Align = ALCLIENT\r\n", "    Align = ALCLIENT\r\n    Hint = 'b'\r\n"},
               {"      ExplicitTop = 8\r\n", "      ExplicitTop = 8\r\n      Hint = 'b'\r\n"}}),
       4},
      {"rename keeps the value and the place", "rename *.OldCreateOrder to KeepOrder",
       Edited({{"  OldCreateOrder = False\r\n", "  KeepOrder = False\r\n"}}), 1},
      {"a rule sees what the rules before it did",
       "rename ^.OldCreateOrder to KeepOrder\nset ^.KeepOrder = True",
       Edited({{"  OldCreateOrder = False\r\n", "  KeepOrder = True\r\n"}}), 2},
      {"class change of an object and of an inline frame",
       "class TButton to TBitBtn\nclass TFrame1 to TFrame2",
       Edited({{"  object btnOK: TButton\r\n", "  object btnOK: TBitBtn\r\n"},
               {"  inline Frame1: TFrame1\r\n", "  inline Frame1: TFrame2\r\n"}}),
       2},
      {"add where the class lacks it, after the object's properties", "add TPanel.ParentBackground = False",
       Edited({{"    Align = ALCLIENT\r\n", "    Align = ALCLIENT\r\n    ParentBackground = False\r\n"},
               {"      ExplicitTop = 8\r\n", "      ExplicitTop = 8\r\n      ParentBackground = False\r\n"}}),
       2},
      {"a multi-line value is laid out as the designer writes it",
       "set @Frame1.Items.Strings = ('x' 'y' 'z')",
       Edited({{"    Items.Strings = (\r\n      'a'\r\n      'b')\r\n",
                "    Items.Strings = (\r\n      'x'\r\n      'y'\r\n      'z')\r\n"}}),
       1},
      {"the settings file's kinds run in their place among the others",
       "key-delete \"FLAT =\"\nset *.Flat = False",
       Edited({{kOkFlat, "  end\r\n  object btnArrow"}, {kArrowFlat, "    Font.Name = 'Marlett'\r\n"}}), 2},
      {"an unticked rule does nothing", "off delete *.Flat", kForm, 0},
  };
}

TEST(FormRules, EachKindInATextFormAndInItsBinary) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const TCharactersList rules = Rules(c.rules);
    const std::string& expected = c.expected;
    // The text form: only the lines the rules touch change.
    std::vector<TRuleChange> changes;
    const TTextFormRewrite text = RewriteTextForm(kForm, rules, {}, &changes);
    EXPECT_EQ(text.bytes, expected);
    EXPECT_EQ(static_cast<int>(changes.size()), c.changes);
    // The binary form gives the same form.
    const std::string binary = streaming::TextToResource(kForm);
    const std::string fromBinary =
        streaming::TextToResource(ApplyRulesToText(streaming::ResourceToText(binary), rules));
    EXPECT_EQ(fromBinary, streaming::TextToResource(expected));
    for (const bool write : {true, false})
      EXPECT_EQ(static_cast<int>(ChangesOf(binary, rules, write).size()), c.changes) << "write " << write;
  }
}

TEST(FormRules, ChangesNameRuleObjectPropertyAndLine) {
  const TCharactersList rules =
      Rules("\"Tahoma\" set *.Font.Name = 'Tahoma' where = 'MS Sans Serif'\nkey-delete \"FLAT =\"");
  const std::vector<TRuleChange> changes = ChangesOf(kForm, rules, false);
  ASSERT_EQ(changes.size(), 4u);
  // In the order the rules run: the form rule's run, then the settings file's kind.
  EXPECT_EQ(changes[0].title, "Tahoma");
  EXPECT_EQ(changes[0].objectPath, "Form1");
  EXPECT_EQ(changes[0].property, "Font.Name");
  EXPECT_EQ(changes[0].line, 3);
  EXPECT_EQ(changes[0].what, "set");
  EXPECT_EQ(changes[1].objectPath, "Form1.btnOK");
  EXPECT_EQ(changes[1].property, "font.name");
  EXPECT_EQ(changes[1].line, 7);
  EXPECT_EQ(changes[2].title, "Delete property FLAT =");
  EXPECT_EQ(changes[2].objectPath, "Form1.btnOK");
  EXPECT_EQ(changes[2].property, "Flat");
  EXPECT_EQ(changes[2].line, 8);
  EXPECT_EQ(changes[2].what, "deleted");
  EXPECT_EQ(changes[3].objectPath, "Form1.btnArrow");
  // A binary form has no lines of its own; else its changes are the text form's, in a run and
  // in a dry run alike.
  for (const bool write : {true, false}) {
    const std::vector<TRuleChange> binary = ChangesOf(streaming::TextToResource(kForm), rules, write);
    ASSERT_EQ(binary.size(), changes.size());
    for (size_t k = 0; k < binary.size(); ++k) {
      EXPECT_EQ(binary[k].line, 0);
      EXPECT_EQ(binary[k].title, changes[k].title);
      EXPECT_EQ(binary[k].objectPath, changes[k].objectPath);
      EXPECT_EQ(binary[k].property, changes[k].property);
      EXPECT_EQ(binary[k].what, changes[k].what);
    }
  }
}

TEST(FormRules, ARuleThatWouldMakeAnInvalidFormFailsItNamingTheRule) {
  EXPECT_THROW_MSG(
      RewriteTextForm(kForm, Rules("rename @btnOK.Flat to Caption")), EFormRewriteError,
      "Rule \"rename @btnOK.Flat to Caption\": Form1.btnOK: renaming Flat to Caption would give the "
      "object two of it");
  const std::string shared = "object A: TA\r\n  Tag = 1 Left = 2\r\nend\r\n";
  EXPECT_THROW_MSG(
      RewriteTextForm(shared, Rules("delete *.Tag")), EFormRewriteError,
      "Line 2: the property shares its lines with other text, so a rule cannot take it out alone");
}

TEST(FormRules, TheRulesFileSaysWhereItDoesNotRead) {
  const std::pair<const char*, const char*> cases[] = {
      {"frobnicate *.Flat",
       "test.rules:1: \"frobnicate\" is no rule (delete, set, rename, class, add, key-delete, key-replace)"},
      {"delete", "test.rules:1: a property path is missing"},
      {"set *.Tag 3", "test.rules:1: \"= VALUE\" expected after the property"},
      {"set *.Tag = 'open", "test.rules:1: the value does not read: unterminated string"},
      {"delete *.Tag where Tag ~ 3", "test.rules:1: a comparison (= <> < <= > >= in) expected"},
      {"delete *.Tag where in (1, 2", "test.rules:1: \")\" expected"},
      {"# fine\n\nrename *.Tag to 3x", "test.rules:3: \"3x\" is no property name"},
      {"add Tag = 1", "test.rules:1: \"Tag\" needs a qualifier (TClass., @Name., ^. or *.)"},
      {"class TA to", "test.rules:1: \"\" is no class name"},
      {"  | stray", "test.rules:1: a \"|\" line belongs after a key-replace rule"},
      {"root x", "test.rules:1: \"root\" stands alone on its line"},
      {"\"open title delete *.Tag", "test.rules:1: a quoted text has no closing quote"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    TCharactersList rules;
    try {
      ParseRulesFile(text, "test.rules", rules);
      ADD_FAILURE() << "read";
    } catch (const ERulesFileError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.substr(0, std::string(message).size()), message) << what;
    }
  }
}

TEST(FormRules, TheRulesFileKeepsTheSettingsFilesKindsWholeBothWays) {
  const std::string text =
      "# the window's rules\n"
      "root\n"
      "\"Delete property Flat\" key-delete anywhere \"FLAT =\"\n"
      "off \"New font\" key-replace \"FONT.NAME =\"\n"
      "  | 'Tahoma'\n"
      "  | \n"
      "delete *.Explicit* where all = 0\n"
      "off \"Tahoma\" set *.Font.Name = 'Tahoma'\n";
  TCharactersList rules;
  EXPECT_TRUE(ParseRulesFile(text, "test.rules", rules).root);
  ASSERT_EQ(rules.Count(), 4);
  EXPECT_EQ(rules.Items(3)->Title, "Tahoma");
  EXPECT_FALSE(rules.Items(3)->Checked);
  EXPECT_EQ(rules.Items(3)->Form->text, "set *.Font.Name = 'Tahoma'");
  const TCharacterItem& flat = *rules.Items(0);
  EXPECT_EQ(flat.Title, "Delete property Flat");
  EXPECT_EQ(flat.PropertyName, "FLAT =");
  EXPECT_TRUE(flat.IncludeSubString && flat.Action && flat.Checked && !flat.Form);
  const TCharacterItem& font = *rules.Items(1);
  EXPECT_FALSE(font.Checked || font.Action || font.IncludeSubString);
  EXPECT_EQ(font.Lines, (std::vector<std::string>{"'Tahoma'", ""}));
  EXPECT_TRUE(rules.Items(2)->Form);
  // Written back: the same rules (comments and "root" are the file's, not the rules').
  TCharactersList again;
  ParseRulesFile(WriteRulesFile(rules), "again.rules", again);
  ASSERT_EQ(again.Count(), 4);
  EXPECT_EQ(WriteRulesFile(again), WriteRulesFile(rules));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(again.Items(i)->Title, rules.Items(i)->Title);
    EXPECT_EQ(again.Items(i)->PropertyName, rules.Items(i)->PropertyName);
    EXPECT_EQ(again.Items(i)->Checked, rules.Items(i)->Checked);
    EXPECT_EQ(again.Items(i)->IncludeSubString, rules.Items(i)->IncludeSubString);
    EXPECT_EQ(again.Items(i)->Lines, rules.Items(i)->Lines);
    EXPECT_EQ(again.Items(i)->Form != nullptr, rules.Items(i)->Form != nullptr);
  }
  // The window's four rules through a settings file and a rules file and back.
  fwtest::TempDir t;
  TCharactersList defaults;
  AppendDefaultRules(defaults);
  const std::string cfg = t.file("Convert.cfg");
  WriteConfig(cfg, defaults, "", std::nullopt);
  TCharactersList fromCfg, fromRules;
  ReadConfig(cfg, fromCfg);
  ParseRulesFile(WriteRulesFile(fromCfg), "x.rules", fromRules);
  const std::string cfg2 = t.file("Again.cfg");
  WriteConfig(cfg2, fromRules, "", std::nullopt);
  EXPECT_EQ(fwtest::readFile(cfg2), fwtest::readFile(cfg));
}

TEST(FormRules, ManyRulesAreLookedUpByPropertyName) {
  // 1,000 rules naming properties the form does not hold change nothing and are not tried
  // against every property: the result is the same as without them.
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "delete *.Unused" + std::to_string(i) + "\n";
  text += "delete *.Flat\n";
  const TCharactersList rules = Rules(text);
  std::vector<TRuleChange> changes;
  (void)RewriteTextForm(kForm, rules, {}, &changes);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].rule, 1000);
}

}  // namespace

namespace {

// The settings file's kinds, many of them: the rules that match at the start of the key are
// looked up by the key's prefixes. The first matching rule still wins, the same as with few.
TEST(FormRules, ManyRulesOfTheSettingsFilesKindsMatchAsFewDo) {
  const std::string rules =
      "key-delete \"OLD\"\n"  // before a longer prefix: the first rule wins, not the longest
      "key-replace \"OLDCREATE\"\n  | True\n"
      "key-replace \"FONT.NAME\"\n  | 'Arial'\n"  // before the shorter prefix below
      "key-delete \"FONT\"\n"
      "key-delete anywhere \"NAME =\"\n"  // a substring rule before the prefix rule after it
      "key-delete \"CAPTION\"\n"
      "key-replace \"FLAT\"\n  | False\n"
      "key-delete anywhere \"ORDER\"\n";
  std::string before, padding;
  for (int i = 0; i < 20; ++i) before += "key-delete anywhere \"UNUSED" + std::to_string(i) + "\"\n";
  for (int i = 0; i < 40; ++i) padding += "key-delete \"UNUSED" + std::to_string(i) + "\"\n";
  const TCharactersList few = Rules(rules);
  const TCharactersList many = Rules(before + padding + rules + padding);
  const TCharactersList manyAfter = Rules(rules + padding);
  const std::string expected = ApplyRulesToText(kForm, few);
  EXPECT_NE(expected, ApplyRulesToText(kForm, Rules("")));
  EXPECT_EQ(ApplyRulesToText(kForm, many), expected);
  EXPECT_EQ(ApplyRulesToText(kForm, manyAfter), expected);
  // The settings file's replacement as it always was: the upper-cased key, then its lines.
  EXPECT_NE(expected.find("FONT.NAME =\r\n'Arial'\r\n  object btnOK"), std::string::npos) << expected;
  EXPECT_EQ(expected.find("font.name"), std::string::npos) << expected;
  EXPECT_EQ(expected.find("OLDCREATE"), std::string::npos) << expected;
}

}  // namespace

namespace {

// The index a thread keeps for the last list follows changes made to the rules in place, as
// the window's rule editor makes them.
TEST(FormRules, TheKeptIndexFollowsRulesChangedInPlace) {
  std::string padding;
  for (int i = 0; i < 30; ++i) padding += "key-delete \"UNUSED" + std::to_string(i) + "\"\n";
  TCharactersList rules = Rules(padding + "key-delete \"FLAT\"\ndelete ^.Caption\n");
  const std::string both = ApplyRulesToText(kForm, rules);
  EXPECT_EQ(both.find("Flat ="), std::string::npos);
  EXPECT_EQ(both.find("'Main'"), std::string::npos);
  rules.Items(30)->PropertyName = "TAG";
  rules.Items(31)->Checked = false;
  const std::string changed = ApplyRulesToText(kForm, rules);
  EXPECT_NE(changed.find("Flat = True"), std::string::npos);
  EXPECT_EQ(changed.find("Tag ="), std::string::npos);
  EXPECT_NE(changed.find("Caption = 'Main'"), std::string::npos);
  // A new list at the address of an old one is not taken for it.
  rules.Clear();
  rules.AppendAll(*std::make_unique<TCharactersList>(Rules(padding + "key-delete \"CAPTION\"\n")));
  EXPECT_EQ(ApplyRulesToText(kForm, rules).find("Caption ="), std::string::npos);
}

}  // namespace
