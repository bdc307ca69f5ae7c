/*
 * Runs RunRules against settings files in a temporary folder and checks its exit code, its output
 * and what it leaves on disk. A test fills a RulesOptions, passes it through Run, and then lists
 * the file again or reads it with ReadConfig, so a change is judged by what was stored. Rule
 * positions count from 0 and follow the order of the file, so later steps in a test depend on the
 * earlier ones. The last test needs no file: it checks how replacement text is split into lines
 * and joined again.
 */
#include "cli/RulesCommand.h"

#include <filesystem>
#include <sstream>

#include "cli/FormFile.h"
#include "cli/RuleSource.h"
#include "convert/CharLo.h"
#include "convert/Settings.h"
#include "platform/rtl/Program.h"
#include "tests/cli/CommandCalls.h"
#include "tests/support/TestSupport.h"

using namespace cli;

namespace {

namespace fs = std::filesystem;

using fwtest::Call;
using fwtest::Outcome;

const std::string kHeader = "order\tticked\ttitle\tpattern\tsubstring\taction\tlines\n";
// Each row ends in a tab because a delete rule has no replacement lines, which leaves its last
// column empty.
const std::string kDefaults =
    "0\tyes\tDelete property Flat\tFLAT =\tyes\tdelete\t\n"
    "1\tyes\tDelete property CharSet\tCHARSET =\tyes\tdelete\t\n"
    "2\tyes\tDelete property HotTrack\tHOTTRACK =\tyes\tdelete\t\n"
    "3\tyes\tDelete property OldCreateOrder\tOLDCREATEORDER =\tyes\tdelete\t\n";

// Points the executable and user folders into the temporary directory, so the default settings
// file is looked up there and not in the real user's folders.
class RulesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideExecutableFolder(t.file("exe"));
    rtl::OverrideUserConfigFolder(t.file("user"));
    fs::create_directories(t.path() / "exe");
  }
  // The overrides are not members of the fixture, so without this call they would still be set
  // after the test's folder is gone.
  void TearDown() override { rtl::ClearProgramOverrides(); }
  Outcome Run(const RulesOptions& o) { return Call(RunRules, o); }
  // An empty config means the default settings file; a path means that file alone.
  Outcome List(const std::string& config = "") {
    RulesOptions o;
    o.config = config;
    return Run(o);
  }
  fwtest::TempDir t;
};

TEST_F(RulesCommand, TheWindowsFileBeforeItsFirstStartHoldsTheDefaultRules) {
  const Outcome r = List();
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.out, kHeader + kDefaults);
  EXPECT_FALSE(fs::exists(DefaultConfigFileName()));  // listing writes nothing

  // A change starts from them, as the window's first start would.
  RulesOptions add;
  add.action = RulesOptions::Action::Add;
  // The blanks around the name are there to be trimmed: the rule is stored as EXPLICIT, and its
  // title has no stray blanks either.
  add.deleteName = " Explicit ";
  add.substring = true;
  ASSERT_EQ(Run(add).code, kExitOk);
  EXPECT_EQ(List().out, kHeader + kDefaults + "4\tyes\tDelete property Explicit\tEXPLICIT\tyes\tdelete\t\n");
  TCharactersList stored;
  ReadConfig(DefaultConfigFileName(), stored);
  // Four defaults and the added rule. Reading the file itself shows that the defaults were written
  // with the change, not just supplied by the listing.
  EXPECT_EQ(stored.Count(), 5);
}

TEST_F(RulesCommand, AddTickUntickRemoveKeepTheRestOfTheFile) {
  const std::string cfg = t.file("rules.cfg");
  {
    TCharactersList rules;
    AppendDefaultRules(rules);
    // The directory and the language 2 matter to no rule; they are set so that the end of the test
    // can show they survive every change.
    WriteConfig(cfg, rules, "/forms/*.dfm", 2);
  }
  RulesOptions o;
  o.config = cfg;
  o.action = RulesOptions::Action::Add;
  o.title = "Font to Tahoma";
  // The first "=" ends the property name, so the pattern is FONT.NAME and the later "=" stays in
  // the replacement. The doubled backslash puts a backslash and an n in the option, which part the
  // two lines.
  o.replace = "Font.Name='Tahoma'\\n  Font.Height = -12";
  o.unticked = true;
  ASSERT_EQ(Run(o).code, kExitOk);
  // Clears the title, replacement and unticked flag of the add, so that the next action carries
  // only its own options.
  o = {};
  o.config = cfg;
  o.action = RulesOptions::Action::Untick;
  o.positions = {0, 2};
  ASSERT_EQ(Run(o).code, kExitOk);
  o.action = RulesOptions::Action::Tick;
  // Position 4 is the rule added unticked above, so its "yes" in the listing can only come from
  // this step.
  o.positions = {4};
  ASSERT_EQ(Run(o).code, kExitOk);
  EXPECT_EQ(List(cfg).out,
            kHeader +
                "0\tno\tDelete property Flat\tFLAT =\tyes\tdelete\t\n"
                "1\tyes\tDelete property CharSet\tCHARSET =\tyes\tdelete\t\n"
                "2\tno\tDelete property HotTrack\tHOTTRACK =\tyes\tdelete\t\n"
                "3\tyes\tDelete property OldCreateOrder\tOLDCREATEORDER =\tyes\tdelete\t\n"
                "4\tyes\tFont to Tahoma\tFONT.NAME\tno\treplace\t'Tahoma'\\nFont.Height = -12\n");
  // The settings store drops the blanks at the ends of a value, for the window too.
  EXPECT_NE(fwtest::readFile(cfg).find("[FONT.NAME]"), std::string::npos);

  o.action = RulesOptions::Action::Remove;
  // Both numbers refer to the list before the removal: CharSet (1) and the Tahoma rule (4) go, and
  // the old 2 and 3 become 1 and 2. HotTrack keeps its unticked state as it moves up.
  o.positions = {4, 1};
  ASSERT_EQ(Run(o).code, kExitOk);
  EXPECT_EQ(List(cfg).out, kHeader +
                               "0\tno\tDelete property Flat\tFLAT =\tyes\tdelete\t\n"
                               "1\tno\tDelete property HotTrack\tHOTTRACK =\tyes\tdelete\t\n"
                               "2\tyes\tDelete property OldCreateOrder\tOLDCREATEORDER =\tyes\tdelete\t\n");
  // The removed rule's lines go with it; the directory and the language stay.
  TCharactersList rules;
  const StoredSettings stored = ReadConfig(cfg, rules);
  EXPECT_EQ(fwtest::readFile(cfg).find("[FONT.NAME]"), std::string::npos);
  EXPECT_EQ(stored.directory, "/forms/*.dfm");
  EXPECT_EQ(stored.language, 2);
}

// A NUL byte in a hand-edited file, between the sections and inside a value: everything
// around it is read, and a change writes it all back.
TEST_F(RulesCommand, ANulByteInTheFileLosesNothingAroundIt) {
  // An array, not a pointer, so that sizeof counts past the NUL bytes inside; taking off 1 drops
  // just the terminator.
  const char bytes[] =
      "[Options]\r\n0=Flat|FLAT =\r\n1=Hot\0|HOTTRACK =\r\n\0\r\n[Checked]\r\n0=1\r\n1=0\r\n\r\n"
      "[Directory]\r\nDir=/f/*.dfm\r\n";
  // (Not "nul.cfg": Windows takes that name for its null device.)
  const std::string cfg = t.write("with-a-nul.cfg", std::string(bytes, sizeof bytes - 1));
  ASSERT_NE(fwtest::readFile(cfg).find('\0'), std::string::npos);
  // The file has no IncludeSubString or Action section, so both rules list as "no" and "delete".
  // The ticks come from Checked: 0=1 gives yes, 1=0 gives no.
  const std::string listed = kHeader +
                             "0\tyes\tFlat\tFLAT =\tno\tdelete\t\n"
                             "1\tno\tHot\tHOTTRACK =\tno\tdelete\t\n";
  EXPECT_EQ(List(cfg).out, listed);
  RulesOptions o;
  o.config = cfg;
  o.action = RulesOptions::Action::Add;
  o.deleteName = "Tag =";
  ASSERT_EQ(Run(o).code, kExitOk);
  EXPECT_EQ(List(cfg).out, listed + "2\tyes\tDelete property Tag =\tTAG =\tno\tdelete\t\n");
  TCharactersList rules;
  EXPECT_EQ(ReadConfig(cfg, rules).directory, "/f/*.dfm");
  EXPECT_EQ(fwtest::readFile(cfg).find('\0'), std::string::npos);
}

TEST_F(RulesCommand, ANewRuleFileOfItsOwn) {
  const std::string cfg = t.file("new.cfg");
  RulesOptions o;
  o.config = cfg;
  o.action = RulesOptions::Action::Add;
  o.deleteName = "Flat =";
  // A named file that does not exist is refused unless create is set, whereas the default file
  // needs no such flag.
  Outcome r = Run(o);
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, cfg + ": cannot read the settings file: No such file or directory\n");
  o.create = true;
  ASSERT_EQ(Run(o).code, kExitOk);
  // The new file holds the added rule alone; the default rules are not put into it.
  EXPECT_EQ(List(cfg).out, kHeader + "0\tyes\tDelete property Flat =\tFLAT =\tno\tdelete\t\n");
}

TEST_F(RulesCommand, Refusals) {
  const std::string cfg = t.file("rules.cfg");
  {
    TCharactersList rules;
    AppendDefaultRules(rules);
    WriteConfig(cfg, rules, "", std::nullopt);
  }
  const std::string before = fwtest::readFile(cfg);
  // A valid file with one unknown section added, so that section is the sole reason for the
  // refusal.
  const std::string misspelt = t.write("misspelt.cfg", before + "[Actoin]\n0=1\n");
  using A = RulesOptions::Action;
  struct Case {
    A action;
    // An empty string stands for an option not given. Add wants exactly one of deleteName and
    // replace, so neither and both get the same message.
    std::string config, deleteName, replace, title;
    // The file holds four rules, at 0 to 3, so 4 is just past the end and -1 just before the
    // start.
    std::vector<int> positions;
    std::string err;
  } cases[] = {
      {A::Add,
       cfg,
       "",
       "",
       "",
       {},
       "formwright-cli rules add: give either --delete NAME or --replace NAME=LINE\n"},
      {A::Add,
       cfg,
       "Flat",
       "Flat=1",
       "",
       {},
       "formwright-cli rules add: give either --delete NAME or --replace NAME=LINE\n"},
      {A::Add, cfg, "Flat", "", "a|b", {}, "--delete Flat: the title must not contain the character \"|\"\n"},
      {A::Add,
       cfg,
       "directory",
       "",
       "",
       {},
       "--delete directory: the settings file cannot keep the property name \"DIRECTORY\" (one of its own "
       "section "
       "names, \"~Lines \" at the start, \"]\" or a line break in it, or white space at an end)\n"},
      {A::Add,
       cfg,
       "",
       "Flat",
       "",
       {},
       "--replace Flat: needs NAME=LINE (the property name, \"=\", the replacement lines)\n"},
      {A::Tick, cfg, "", "", "", {4}, cfg + ": no rule at position 4 (it holds 4, from 0)\n"},
      {A::Remove, cfg, "", "", "", {-1}, cfg + ": no rule at position -1 (it holds 4, from 0)\n"},
      {A::List,
       misspelt,
       "",
       "",
       "",
       {},
       misspelt +
           ": section [Actoin] is none of the settings file's (Options, Checked, IncludeSubString, Action, "
           "the lines of a rule, Directory, Language; see docs/rules.md)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    RulesOptions o;
    o.action = c.action;
    o.config = c.config;
    o.deleteName = c.deleteName;
    o.replace = c.replace;
    o.title = c.title;
    o.positions = c.positions;
    const Outcome r = Run(o);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // A refused change must leave the file byte for byte as it was.
    EXPECT_EQ(fwtest::readFile(cfg), before);
  }
}

TEST(RuleLines, PartedByLineBreaksOrBackslashN) {
  struct Case {
    // A doubled backslash here is a single one in the text under test. CR LF counts as one break,
    // so the third case gives three lines, not four.
    const char* given;
    std::vector<std::string> lines;
  } cases[] = {
      {"'Tahoma'", {"'Tahoma'"}},
      {"'a'\\nTag = 1", {"'a'", "Tag = 1"}},
      {"'a'\r\nTag = 1\nHint = ''", {"'a'", "Tag = 1", "Hint = ''"}},
      {"'C:\\temp'", {"'C:\\temp'"}},  // a backslash before anything but n stays
      {"'a'\\n", {"'a'", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitRuleLines(c.given), c.lines) << c.given;
    // Text that ends in a break gives an empty last line, as in the last case; the round trip
    // below is not checked for it. Every case lists at least one line, which back() needs.
    if (c.lines.back().empty()) continue;
    // Compares the lines and not the text, since the given text may use other breaks than the
    // joined one.
    EXPECT_EQ(SplitRuleLines(JoinRuleLines(c.lines)), c.lines) << c.given;
  }
}

}  // namespace
