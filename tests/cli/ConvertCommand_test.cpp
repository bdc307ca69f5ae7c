#include "cli/ConvertCommand.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>  // chmod
#endif

#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/FormFile.h"
#include "convert/CharLo.h"
#include "convert/Settings.h"
#include "platform/rtl/Program.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/ObjectText.h"
#include "tests/cli/CommandCalls.h"
#include "tests/support/TestSupport.h"

using namespace cli;

namespace {

// The file's number by the runtime layer's stat (the C runtime of Windows has none).
int StatOf(const std::string& path, rtl::TFileInfo& info) {
  return rtl::fs::Stat(path, info);
}

namespace fs = std::filesystem;

using fwtest::Call;
using fwtest::Outcome;

// RunConvert takes a fourth argument, whether standard error is a terminal, so the shared Call
// does not fit. The default of false keeps the progress line out of the compared messages.
Outcome Convert(const ConvertCommandOptions& o, bool terminal = false) {
  std::ostringstream out, err;
  const int code = RunConvert(o, out, err, terminal);
  return {code, out.str(), err.str()};
}

// A binary form with one property the default rules delete, Flat, and one they leave, Tag.
std::string Form(const std::string& name) {
  return streaming::TextToResource("object " + name + ": T" + name +
                                   "\r\n  Flat = True\r\n  Tag = 1\r\nend\r\n");
}
const std::string kConverted = "object A: TA\r\n  Tag = 1\r\nend\r\n";

// The four rules of the window's first start, as a project rules file.
const char* const kFirstStartRules =
    "# the window's first start\n"
    "\"Delete property Flat\" key-delete anywhere \"FLAT =\"\n"
    "\"Delete property CharSet\" key-delete anywhere \"CHARSET =\"\n"
    "\"Delete property HotTrack\" key-delete anywhere \"HOTTRACK =\"\n"
    "\"Delete property OldCreateOrder\" key-delete anywhere \"OLDCREATEORDER =\"\n";

// Keeps the window's settings file of the tests away from the real folders. The tests'
// folder holds a formwright.rules with the window's first-start rules, which a run without
// rule options finds above its forms.
class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideExecutableFolder(t.file("exe"));
    rtl::OverrideUserConfigFolder(t.file("user"));
    fs::create_directories(t.path() / "exe");
    t.write("formwright.rules", kFirstStartRules);
  }
  void TearDown() override { rtl::ClearProgramOverrides(); }
  // A tree with a form in a subfolder, one at the top and one file that is no form.
  std::string Tree(const std::string& name) {
    t.write(name + "/sub/A.dfm", Form("A"));
    t.write(name + "/B.DFM", Form("B"));
    t.write(name + "/Bad.dfm", "no form");
    return t.file(name);
  }
  fwtest::TempDir t;
};

// Also without the disk flushes (--no-sync): the same files, backups and report.
TEST_F(ConvertCommand, ConvertsTheTreeWithTheRulesFileAboveItAndReportsTheBadFile) {
  const std::pair<int, bool> runs[] = {{1, false}, {4, false}, {1, true}, {4, true}};
  for (const auto& [jobs, noSync] : runs) {
    SCOPED_TRACE(std::to_string(jobs) + (noSync ? " --no-sync" : ""));
    const std::string root = Tree("run" + std::to_string(jobs) + (noSync ? "n" : ""));
    ConvertCommandOptions o;
    o.targets = {root};
    o.subdirs = true;
    o.jobs = jobs;
    o.noSync = noSync;
    const Outcome r = Convert(o);
    EXPECT_EQ(r.code, kExitFailure);
    EXPECT_EQ(r.out,
              "Converted complete. Find files: 2\n Convert files: 2\n Error files: 1\n Changed files: 2\n "
              "Unchanged files: 0 (left "
              "alone)\n Binary forms: 2, text forms: 0\n");
    EXPECT_EQ(r.err, root +
                         "/Bad.dfm: Stream read error at byte 0: not a form file of either kind (a binary "
                         "form begins with the resource header FF 0A 00, a text form with 'object', "
                         "'inherited' or 'inline')\n");
    EXPECT_EQ(streaming::ResourceToText(fwtest::readFile(root + "/sub/A.dfm")), kConverted);
    EXPECT_EQ(fwtest::readFile(root + "/sub/A.~df"), Form("A"));
  }
  // No settings file was there, and none was written.
  EXPECT_FALSE(fs::exists(t.path() / "exe" / "Convert.cfg"));
  EXPECT_FALSE(fs::exists(t.path() / "user"));
}

TEST_F(ConvertCommand, RulesFromTheSettingsFileAndNoBackups) {
  const std::string root = Tree("tree");
  TCharactersList rules;
  auto rule = std::make_unique<TCharacterItem>();
  rule->Title = "Not flat";
  rule->PropertyName = "FLAT =";
  rule->Checked = true;
  rule->Lines = {"False"};
  rules.Add(std::move(rule));
  const std::string cfg = t.file("rules.cfg");
  WriteConfig(cfg, rules, "", std::nullopt);
  ConvertCommandOptions o;
  o.targets = {root + "/sub/*.DFM", root + "/sub", root + "/sub/A.dfm"};  // one file named three times
  o.noBackup = true;
  o.config = cfg;
  o.quiet = true;
  const Outcome r = Convert(o);
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "");
  // The replaced line stays in its place but takes the pattern's capitals: Flat = True becomes
  // FLAT = False.
  EXPECT_EQ(streaming::ResourceToText(fwtest::readFile(root + "/sub/A.dfm")),
            "object A: TA\r\n  FLAT = False\r\n  Tag = 1\r\nend\r\n");
  EXPECT_FALSE(fs::exists(root + "/sub/A.~df"));
}

TEST_F(ConvertCommand, DryRunWritesNothingAndShowsTheDiff) {
  const std::string root = Tree("tree");
  t.write("tree/Same.dfm", streaming::TextToResource("object S: TS\r\n  Tag = 1\r\nend\r\n"));
  ConvertCommandOptions o;
  o.targets = {root + "/*.dfm"};
  o.dryRun = true;
  o.diff = true;
  o.jobs = 1;
  const Outcome r = Convert(o);
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.out,
            root + "/B.DFM\n--- " + root + "/B.DFM\n+++ " + root +
                "/B.DFM\n@@ -1,4 +1,3 @@\n object B: TB\n-  Flat = True\n   Tag = 1\n end\n"
                "Would convert: 1\n Unchanged files: 1\n Error files: 1\n Binary forms: 2, text forms: 0\n");
  EXPECT_EQ(fwtest::readFile(root + "/B.DFM"), Form("B"));
  EXPECT_FALSE(fs::exists(root + "/B.~df"));
}

TEST_F(ConvertCommand, UsageErrors) {
  using Set = std::function<void(ConvertCommandOptions&)>;
  struct Case {
    Set set;
    std::string err;
  } cases[] = {
      {[](auto& o) { o.diff = true; }, "formwright-cli convert: --diff needs --dry-run or --check\n"},
      {[](auto& o) { o.check = o.diff = o.json = true; },
       "formwright-cli convert: --format json holds no diff; leave out --diff\n"},
      {[](auto& o) {
         o.filesFromGiven = true;
         o.targets = {"forms"};
       },
       "formwright-cli convert: --files-from names the forms; give no DIR_OR_MASK with it\n"},
      {[](auto& o) { o.jobs = -1; },
       "formwright-cli convert: -j needs a number of jobs of 0 (one per core) or more\n"},
      {[&](auto& o) { o.config = t.file("none.cfg"); },
       t.file("none.cfg") + ": cannot read the settings file: No such file or directory\n"},
      {[](auto& o) {
         o.config = "x.cfg";
         o.rules = {{RuleArgument::Kind::Delete, "Flat"}};
       },
       "formwright-cli convert: --config and rules given on the command line exclude each other\n"},
      {[](auto& o) {
         o.rules = {{RuleArgument::Kind::Replace, "Flat"}};
       },
       "--replace Flat: needs NAME=LINE (the property name, \"=\", the replacement lines)\n"},
      {[](auto& o) {
         o.rules = {{RuleArgument::Kind::Delete, "  "}};
       },
       "--delete   : the property name is empty\n"},
  };
  for (const auto& c : cases) {
    ConvertCommandOptions o;
    c.set(o);
    const Outcome r = Convert(o);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// Without rule options and without a rules file above the forms, nothing is converted: not
// with the window's settings file, not with the four rules of its first start.
TEST_F(ConvertCommand, ARunWithoutRulesRefusesAndChangesNothing) {
  fs::remove(t.path() / "formwright.rules");
  const std::string root = Tree("tree");
  TCharactersList window;
  AppendDefaultRules(window);
  WriteConfig(t.file("exe/Convert.cfg"), window, "", std::nullopt);
  ConvertCommandOptions o;
  o.targets = {root + "/sub"};
  Outcome r = Convert(o);
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err,
      "formwright-cli convert: no rules: name them with --rules FILE (a formwright.rules file), --config "
      "FILE "
      "(a settings file such as the window's Convert.cfg), --delete, --replace or --rules-from, or put a "
      "formwright.rules file in the forms' folder or a folder above it (see docs/rules.md) (none found for " +
          root + "/sub/A.dfm)\n");
  EXPECT_EQ(fwtest::readFile(root + "/sub/A.dfm"), Form("A"));
  // A rules file for one folder only: the forms of the others are named, nothing converted.
  t.write("tree/sub/formwright.rules", "delete *.Flat\n");
  o.targets = {root};
  o.subdirs = true;
  r = Convert(o);
  EXPECT_EQ(r.code, kExitUsage);
  // B.DFM and Bad.dfm (the folder's order) have none.
  EXPECT_NE(r.err.find("(none found for " + root + "/B"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" and 1 other forms)\n"), std::string::npos) << r.err;
  EXPECT_EQ(fwtest::readFile(root + "/sub/A.dfm"), Form("A"));
}

TEST_F(ConvertCommand, ProgressLineOnlyOnATerminal) {
  const std::string root = Tree("tree");
  ConvertCommandOptions o;
  o.targets = {root + "/*.dfm"};
  o.noBackup = true;
  const Outcome shown = Convert(o, true);
  // CR goes back to the start of the line and ESC [K clears it, so each state overwrites the one
  // before. The bad file counts as done too: 2 of 2.
  EXPECT_NE(shown.err.find("\r\033[K2 of 2 files, "), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find("Bad.dfm: Stream read error"), std::string::npos);
  const Outcome hidden = Convert(o, false);
  EXPECT_EQ(hidden.err.find('\r'), std::string::npos);
}

TEST_F(ConvertCommand, UnchangedFormsAreLeftAloneUnlessAskedToRewrite) {
  const std::string root = Tree("tree");
  ConvertCommandOptions o;
  o.targets = {root + "/sub"};
  ASSERT_EQ(Convert(o).code, kExitOk);
  const std::string form = root + "/sub/A.dfm", backup = root + "/sub/A.~df";
  const auto inode = fs::status(form).permissions();
  rtl::TFileInfo before;
  ASSERT_EQ(StatOf(form, before), 0);
  const std::string converted = fwtest::readFile(form);

  // A second run with the same rules changes nothing: no write, and the first backup stays.
  o.verbose = true;
  Outcome again = Convert(o);
  EXPECT_EQ(again.code, kExitOk);
  EXPECT_EQ(again.out,
            "Converted complete. Find files: 1\n Convert files: 1\n Error files: 0\n Changed files: 0\n "
            "Unchanged files: 1 (left "
            "alone)\n Binary forms: 1, text forms: 0\n");
  rtl::TFileInfo after;
  ASSERT_EQ(StatOf(form, after), 0);
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_EQ(fwtest::readFile(backup), Form("A"));
  (void)inode;

  // The window's way: every form rewritten, its backup replaced by what it held.
  o.rewriteUnchanged = true;
  again = Convert(o);
  EXPECT_EQ(again.code, kExitOk);
  EXPECT_EQ(again.out,
            "Converted complete. Find files: 1\n Convert files: 1\n Error files: 0\n Changed files: 0\n "
            "Unchanged files: 1 "
            "(rewritten)\n Binary forms: 1, text forms: 0\n");
  ASSERT_EQ(StatOf(form, after), 0);
  EXPECT_NE(after.inode, before.inode);
  EXPECT_EQ(fwtest::readFile(backup), converted);
}

TEST_F(ConvertCommand, VerboseListsTheRewrittenFilesAndTheDryRunListStaysWithQuiet) {
  const std::string root = Tree("tree");
  t.write("tree/Same.dfm", streaming::TextToResource("object S: TS\r\n  Tag = 1\r\nend\r\n"));
  ConvertCommandOptions o;
  o.targets = {root + "/*.dfm"};
  o.quiet = true;
  o.dryRun = true;
  // quiet drops the summary but not the list, which is the answer a dry run gives.
  EXPECT_EQ(Convert(o).out, root + "/B.DFM\n");
  o.nulSeparated = true;
  EXPECT_EQ(Convert(o).out, root + "/B.DFM" + std::string(1, '\0'));
  // Back to defaults, so dryRun and nulSeparated are off and this run writes. The dry runs changed
  // nothing, so B.DFM is still there to convert.
  o = {};
  o.targets = {root + "/*.dfm"};
  o.quiet = true;
  o.verbose = true;
  const Outcome r = Convert(o);
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.out, root + "/B.DFM\n");
}

TEST_F(ConvertCommand, CheckListsWhatWouldChangeAndWritesNothing) {
  const std::string root = Tree("tree");
  const std::string a = root + "/sub/A.dfm";
  t.write("tree/sub/Same.dfm", streaming::TextToResource("object S: TS\r\n  Tag = 1\r\nend\r\n"));
  ConvertCommandOptions o;
  o.targets = {root + "/sub"};
  o.check = true;
  Outcome r = Convert(o);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, a + "\n");
  // Each change as a diagnostic (a binary form has no lines to name), then the summary.
  EXPECT_EQ(r.err,
            a + ": rule \"Delete property Flat\": A: Flat deleted\n"
                "Would convert: 1\n Unchanged files: 1\n Error files: 0\n Binary forms: 2, text forms: 0\n");
  EXPECT_EQ(fwtest::readFile(a), Form("A"));
  EXPECT_FALSE(fs::exists(root + "/sub/A.~df"));

  o.quiet = true;
  o.nulSeparated = true;
  r = Convert(o);
  EXPECT_EQ(r.out, a + std::string(1, '\0'));
  EXPECT_EQ(r.err, "");

  // A file that cannot be read makes the answer incomplete, whatever else would change.
  o.targets = {root};
  o.subdirs = true;
  r = Convert(o);
  EXPECT_EQ(r.code, kExitCheckIncomplete);
  EXPECT_EQ(r.err, root +
                       "/Bad.dfm: Stream read error at byte 0: not a form file of either kind (a binary form "
                       "begins with the resource header FF 0A 00, a text form with 'object', 'inherited' or "
                       "'inline')\n");

  o = {};
  o.targets = {root + "/sub"};
  o.quiet = true;
  ASSERT_EQ(Convert(o).code, kExitOk);
  o.check = true;
  r = Convert(o);
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.out, "");
}

// Rules on the command line make the same list as rules typed into the window and kept in
// its settings file: the same form comes out.
TEST_F(ConvertCommand, RulesOnTheCommandLineWorkLikeTheWindowsRules) {
  const std::string text =
      "object F: TF\r\n  Flat = True\r\n  FlatStyle = 1\r\n  Font.Name = 'Arial'\r\n  TitleFont.Name = "
      "'Arial'\r\n  Items.Strings = (\r\n    'a'\r\n    'b')\r\n  Tag = 1\r\nend\r\n";
  using K = RuleArgument::Kind;
  struct Window {
    const char* pattern;
    bool substring, deletes;
    std::vector<std::string> lines;
  };
  struct Case {
    const char* name;
    std::vector<RuleArgument> args;
    std::vector<Window> typed;
    const char* result;
  } cases[] = {
      {"a prefix also matches longer names",
       {{K::Delete, "Flat"}},
       {{"Flat", false, true, {}}},
       "object F: TF\r\n  Font.Name = 'Arial'\r\n  TitleFont.Name = 'Arial'\r\n  Items.Strings = (\r\n    "
       "'a'\r\n    'b')\r\n  Tag = 1\r\nend\r\n"},
      {"' =' ends the name; a list goes whole",
       {{K::Delete, "Flat ="}, {K::Delete, "items.strings"}},
       {{"Flat =", false, true, {}}, {"items.strings", false, true, {}}},
       "object F: TF\r\n  FlatStyle = 1\r\n  Font.Name = 'Arial'\r\n  TitleFont.Name = 'Arial'\r\n  Tag = "
       "1\r\nend\r\n"},
      {"--substring applies to the rules after it",
       {{K::Replace, "Font.Name='Tahoma'"}, {K::Substring, ""}, {K::Delete, "Style ="}},
       {{"Font.Name", false, false, {"'Tahoma'"}}, {"Style =", true, true, {}}},
       "object F: TF\r\n  Flat = True\r\n  FONT.NAME = 'Tahoma'\r\n  TitleFont.Name = 'Arial'\r\n  "
       "Items.Strings = (\r\n    'a'\r\n    'b')\r\n  Tag = 1\r\nend\r\n"},
      {"substrings on, then off again; lines parted by \\n",
       {{K::Substring, ""},
        {K::Replace, "Font.Name='Tahoma'"},
        {K::NoSubstring, ""},
        {K::Replace, "FlatStyle=2\\n  Hint = 'x'"}},
       {{"Font.Name", true, false, {"'Tahoma'"}}, {"FlatStyle", false, false, {"2", "  Hint = 'x'"}}},
       "object F: TF\r\n  Flat = True\r\n  FLATSTYLE = 2\r\n  Hint = 'x'\r\n  FONT.NAME = 'Tahoma'\r\n  "
       "TITLEFONT.NAME = 'Tahoma'\r\n  Items.Strings = (\r\n    'a'\r\n    'b')\r\n  Tag = 1\r\nend\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = "case" + std::to_string(n++);
    const std::string given = t.write(dir + "/given/F.dfm", streaming::TextToResource(text));
    const std::string typed = t.write(dir + "/typed/F.dfm", streaming::TextToResource(text));
    ConvertCommandOptions o;
    o.targets = {given};
    o.rules = c.args;
    o.quiet = true;
    Outcome r = Convert(o);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // The same rules as the rule editor stores them, in a settings file.
    TCharactersList rules;
    for (const Window& w : c.typed) {
      auto rule = std::make_unique<TCharacterItem>();
      rule->Title = "typed";
      rule->PropertyName = rtl::UpperCase(w.pattern);
      rule->Checked = true;
      rule->IncludeSubString = w.substring;
      rule->Action = w.deletes;
      rule->Lines = w.lines;
      rules.Add(std::move(rule));
    }
    const std::string cfg = t.file(dir + "/Convert.cfg");
    WriteConfig(cfg, rules, "", std::nullopt);
    o.rules.clear();
    o.config = cfg;
    o.targets = {typed};
    r = Convert(o);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(streaming::ResourceToText(fwtest::readFile(given)), c.result);
    EXPECT_EQ(fwtest::readFile(given), fwtest::readFile(typed));
  }
}

TEST_F(ConvertCommand, RulesFromAFileTakeTheirPlaceInTheList) {
  const std::string form = t.write("F.dfm", Form("A"));
  TCharactersList rules;
  auto rule = std::make_unique<TCharacterItem>();
  rule->Title = "Flat off";
  rule->PropertyName = "FLAT =";
  rule->Checked = true;
  rule->Lines = {"False"};
  rules.Add(std::move(rule));
  const std::string cfg = t.file("flat.cfg");
  WriteConfig(cfg, rules, "", std::nullopt);
  ConvertCommandOptions o;
  o.targets = {form};
  o.quiet = true;
  // First match wins: the file's rule comes before the --delete given after it.
  o.rules = {{RuleArgument::Kind::RulesFrom, cfg}, {RuleArgument::Kind::Delete, "Flat"}};
  ASSERT_EQ(Convert(o).code, kExitOk);
  // Flat = True matches both rules. Had the deletion come first, the line would be missing instead
  // of reading False.
  EXPECT_EQ(streaming::ResourceToText(fwtest::readFile(form)),
            "object A: TA\r\n  FLAT = False\r\n  Tag = 1\r\nend\r\n");
}

TEST_F(ConvertCommand, ASettingsFileNamedOnTheCommandLineSaysWhatIsWrong) {
  const std::string root = Tree("tree");
  const std::string good = t.file("good.cfg");
  {
    TCharactersList rules;
    AppendDefaultRules(rules);
    WriteConfig(good, rules, "", std::nullopt);
  }
  const std::string misspelt = t.write("misspelt.cfg", fwtest::readFile(good) + "\n[Checkd]\n0=1\n");
  const std::string noRule = t.write("option.cfg", "[Option]\n0=Delete property Flat|FLAT =\n");
  const std::string empty = t.write("empty.cfg", "");
  fs::create_directories(t.path() / "folder.cfg");
  struct Case {
    std::string file, problem;
  } cases[] = {
      {t.file("none.cfg"), "cannot read the settings file: No such file or directory"},
      {t.file("folder.cfg"), "cannot read the settings file: Is a directory"},
      {empty, "holds no rule (its [Options] section lists none)"},
      {noRule,
       "section [Option] is none of the settings file's (Options, Checked, IncludeSubString, Action, the "
       "lines of a "
       "rule, Directory, Language; see docs/rules.md)"},
      {misspelt,
       "section [Checkd] is none of the settings file's (Options, Checked, IncludeSubString, Action, the "
       "lines of "
       "a rule, Directory, Language; see docs/rules.md)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (bool rulesFrom : {false, true}) {
      ConvertCommandOptions o;
      o.targets = {root};
      if (rulesFrom)
        o.rules = {{RuleArgument::Kind::RulesFrom, c.file}};
      else
        o.config = c.file;
      const Outcome r = Convert(o);
      EXPECT_EQ(r.code, kExitUsage);
      EXPECT_EQ(r.err, c.file + ": " + c.problem + "\n");
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(fwtest::readFile(root + "/B.DFM"), Form("B"));
    }
  }
  // Lines sections of the file's own rules, also those kept by position, are known.
  TCharactersList rules;
  auto rule = std::make_unique<TCharacterItem>();
  rule->Title = "odd";
  rule->PropertyName = "ACTION";
  rule->Lines = {"1"};
  rules.Add(std::move(rule));
  AppendDefaultRules(rules);
  rules.Items(2)->Action = false;
  rules.Items(2)->Lines = {"0"};
  const std::string own = t.file("own.cfg");
  WriteConfig(own, rules, "here", 3);
  ConvertCommandOptions o;
  o.targets = {root + "/B.DFM"};
  o.config = own;
  EXPECT_EQ(Convert(o).code, kExitOk);
}

TEST_F(ConvertCommand, ATargetThatNamesNothingIsAnErrorUnlessAnotherNamesFiles) {
  const std::string root = Tree("tree");
  struct Case {
    std::vector<std::string> targets;
    int code;
    std::string err;
  } cases[] = {
      {{root + "/none"}, kExitUsage, root + "/none: no such file or folder\n"},
      {{root + "/none/*.dfm"}, kExitUsage, root + "/none/*.dfm: no such folder\n"},
      {{root + "/*.xfm"}, kExitUsage, root + "/*.xfm: no file matches *.xfm\n"},
      {{t.file("exe")}, kExitUsage, t.file("exe") + ": no file matches *.dfm or *.lfm\n"},
      {{root + "/none", root + "/sub"}, kExitOk, root + "/none: no such file or folder\n"},
#ifndef _WIN32
      // A name that is there says what it is when it is no file (Windows has no named
      // pipes in its folders).
      {{root + "/pipe.dfm"}, kExitUsage, root + "/pipe.dfm: a named pipe, not a form file\n"},
#endif
  };
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((root + "/pipe.dfm").c_str(), 0600), 0);
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.targets.front());
    ConvertCommandOptions o;
    o.targets = c.targets;
    o.quiet = true;
    const Outcome r = Convert(o);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace

namespace {

// A folder that cannot be listed (the target itself, or one below it with --subdirs) is an
// error line of its own and fails the run, whatever else was found and converted.
TEST_F(ConvertCommand, AFolderThatCannotBeListedFailsTheRun) {
  const std::string root = Tree("tree");
  t.write("tree/sub/locked/C.dfm", Form("C"));
  t.write("tree/closed/D.dfm", Form("D"));
  struct Case {
    std::vector<std::string> targets;
    bool subdirs;
    int code;
    std::string err;
    std::string summary;
  };
  const std::string locked = root + "/sub/locked: Permission denied\n";
  const std::string closed = root + "/closed: Permission denied\n";
  const std::vector<Case> cases = {
      {{root + "/sub"},
       true,
       kExitFailure,
       locked,
       "Converted complete. Find files: 1\n Convert files: 1\n Error files: 1\n"},
      {{root + "/closed"},
       false,
       kExitFailure,
       closed,
       "Converted complete. Find files: 0\n Convert files: 0\n Error files: 1\n"},
      {{root + "/closed/*.dfm", root + "/sub/A.dfm"},
       false,
       kExitFailure,
       closed,
       "Converted complete. Find files: 1\n Convert files: 1\n Error files: 1\n"},
  };
  EXPECT_UNPRIVILEGED(t.path(), [&] {
    for (const char* folder : {"tree/sub/locked", "tree/closed"})
      ASSERT_EQ(::chmod(t.file(folder).c_str(), 0300), 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.targets.front());
      ConvertCommandOptions o;
      o.targets = c.targets;
      o.subdirs = c.subdirs;
      o.rewriteUnchanged = true;
      const Outcome r = Convert(o);
      EXPECT_EQ(r.code, c.code);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.out.substr(0, c.summary.size()), c.summary);
    }
  });
}

}  // namespace

namespace {

// A folder nobody may enter or list (mode 000) fails every mode of the run; a folder whose
// owner may not write it is searched (and its forms are converted, or fail as read-only files).
TEST_F(ConvertCommand, AFolderThatCannotBeListedFailsEveryMode) {
  const std::string root = Tree("tree");
  t.write("tree/none/C.dfm", Form("C"));
  t.write("tree/kept/D.dfm", Form("D"));
  const std::string none = root + "/none: Permission denied\n";
  EXPECT_UNPRIVILEGED(t.path(), [&] {
    ASSERT_EQ(::chmod(t.file("tree/none").c_str(), 0), 0);
    ASSERT_EQ(::chmod(t.file("tree/kept").c_str(), 0500), 0);
    struct Mode {
      const char* name;
      bool dryRun, check;
      int code;
    } modes[] = {{"dry run", true, false, kExitFailure},
                 {"check", false, true, kExitCheckIncomplete},
                 {"real run", false, false, kExitFailure}};
    for (const Mode& m : modes) {
      SCOPED_TRACE(m.name);
      ConvertCommandOptions o;
      o.targets = {root + "/sub", root + "/none", root + "/kept"};
      o.subdirs = true;
      o.dryRun = m.dryRun;
      o.check = m.check;
      o.quiet = true;
      const Outcome r = Convert(o);
      EXPECT_EQ(r.code, m.code);
      EXPECT_NE(r.err.find(none), std::string::npos) << r.err;
      // The read-only folder's form is found: listed as changing, or failing to be staged there.
      const std::string& shown = m.dryRun || m.check ? r.out : r.err;
      EXPECT_NE(shown.find(root + "/kept/D.dfm"), std::string::npos) << shown;
    }
  });
}

// A read-only form that no rule changes is no failure where unchanged forms are left alone;
// one that would change is, in every mode.
TEST_F(ConvertCommand, AReadOnlyFormThatStaysAsItIsIsNoFailure) {
  const std::string form = t.write("ro/A.dfm", Form("A"));
  ASSERT_EQ(::chmod(form.c_str(), 0444), 0);
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check ? "check" : "real run");
    ConvertCommandOptions o;
    o.targets = {t.file("ro")};
    o.check = check;
    o.quiet = true;
    o.rules = {{RuleArgument::Kind::Delete, "NoSuchProperty"}};
    Outcome r = Convert(o);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    o.rules = {{RuleArgument::Kind::Delete, "Flat"}};
    r = Convert(o);
    EXPECT_EQ(r.code, check ? kExitCheckIncomplete : kExitFailure);
    EXPECT_EQ(r.err, form + ": Cannot create file \"" + form + "\". Permission denied\n");
    EXPECT_EQ(fwtest::readFile(form), Form("A"));
  }
}

// A form another run keeps locked past --lock-timeout fails, named as every message names a
// file (a control character in its name quoted), after the run said it waits for it.
TEST_F(ConvertCommand, AFormLockedPastTheLockTimeoutFails) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses control characters in file names";
#endif
  const std::string form = t.write("held/A\tB.dfm", Form("A"));
  t.write("held/C.dfm", Form("C"));
  // The lock another run takes: the runtime layer's (flock on POSIX, LockFileEx on Windows).
  rtl::TFile held;
  ASSERT_EQ(rtl::fs::OpenForReading(form, held), 0);
  ASSERT_EQ(rtl::fs::Lock(held, 0), 0);
  ConvertCommandOptions o;
  o.targets = {t.file("held")};
  o.quiet = true;
  o.lockTimeout = 0.05;
  const Outcome r = Convert(o);
  held.Close();
  EXPECT_EQ(r.code, kExitFailure);
  const std::string shown = ShownName(form);
  EXPECT_NE(shown, form);
  EXPECT_EQ(r.err, shown + ": another run is converting it; waiting for it\n" + shown + ": " +
                       OneLine("Cannot open file \"" + form +
                               "\". Another run held its lock for longer than 0.05 seconds") +
                       "\n");
  EXPECT_EQ(fwtest::readFile(form), Form("A"));
  EXPECT_NE(fwtest::readFile(t.file("held/C.dfm")), Form("C"));
  o.lockTimeout = -2;
  EXPECT_EQ(Convert(o).code, kExitUsage);
}

// Names holding line breaks or other control characters cannot forge lines: the failed
// file's message, the list of changed files and the diff's headers show them quoted; a
// NUL-parted list gives them as they are.
TEST_F(ConvertCommand, NamesWithControlCharactersAreQuotedInEveryLine) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses control characters in file names";
#endif
  const std::string bad = t.write("tree/bad\nshadow: converted.dfm", "no form");
  const std::string good = t.write("tree/tab\there.dfm", Form("A"));
  const std::string root = t.file("tree");
  const std::string badShown = "\"" + root + "/bad\\nshadow: converted.dfm\"";
  const std::string goodShown = "\"" + root + "/tab\\there.dfm\"";
  ConvertCommandOptions o;
  o.targets = {root};
  o.check = true;
  Outcome r = Convert(o);
  EXPECT_EQ(r.code, kExitCheckIncomplete);
  EXPECT_EQ(r.out, goodShown + "\n");
  EXPECT_EQ(
      r.err.substr(0, r.err.find('\n') + 1),
      badShown +
          ": Stream read error at byte 0: not a form file of either kind (a binary form begins with the "
          "resource header FF 0A 00, a text form with 'object', 'inherited' or 'inline')\n");
  o.check = false;
  o.dryRun = true;
  o.diff = true;
  r = Convert(o);
  EXPECT_NE(r.out.find("--- " + goodShown + "\n+++ " + goodShown + "\n"), std::string::npos) << r.out;
  o.diff = false;
  o.nulSeparated = true;
  r = Convert(o);
  EXPECT_EQ(r.out.substr(0, good.size() + 1), good + std::string(1, '\0'));
  // Every line of the messages is one message: each begins with a name.
  for (size_t start = 0; start < r.err.size();) {
    const size_t end = r.err.find('\n', start);
    const std::string line = r.err.substr(start, end - start);
    EXPECT_TRUE(line.rfind("\"" + root, 0) == 0 || line.rfind("Would convert", 0) == 0 ||
                line.rfind(' ', 0) == 0)
        << line;
    start = end + 1;
  }
}

// A binary form that another tool wrote, whose round trip through the text does not give its
// bytes back (a Double value comes back as an Extended): where no rule touches it, a run, a dry
// run and a check leave it alone with its own bytes; --rewrite-unchanged writes the round trip.
// Where a rule touches it, all three see the change; a damaged form fails as it always did.
TEST_F(ConvertCommand, AFormNoRuleTouchesKeepsItsBytesWhateverItsRoundTripGives) {
  const auto withDouble = [](const std::string& properties) {
    std::string stream = "TPF0" +
                         std::string(
                             "\x02TF\x01"
                             "F") +
                         properties;
    stream += std::string("\x05Ratio") + '\x15';
    const double d = 0.1;
    stream.append(reinterpret_cast<const char*>(&d), 8);
    stream += std::string("\x00\x00", 2);
    return streaming::ResourceHeader("TF", static_cast<std::uint32_t>(stream.size())) + stream;
  };
  const std::string untouched = withDouble(std::string("\x03Tag\x02\x01", 6));
  const std::string touched =
      withDouble(std::string("\x04"
                             "Flat\x09",
                             6));
  ASSERT_NE(streaming::TextToResource(streaming::ResourceToText(untouched)), untouched);
  t.write("tree/Other.dfm", untouched);
  t.write("tree/Flat.dfm", touched);
  const std::string damaged = touched.substr(0, touched.size() - 3);
  t.write("bad/Cut.dfm", damaged);
  const std::string root = t.file("tree"), other = root + "/Other.dfm", flat = root + "/Flat.dfm";

  ConvertCommandOptions o;
  o.targets = {root};
  o.quiet = true;
  o.dryRun = true;
  EXPECT_EQ(Convert(o).out, flat + "\n");
  o.dryRun = false;
  o.check = true;
  Outcome r = Convert(o);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, flat + "\n");
  // The report: the change where a rule made one, nothing for the form no rule touches.
  o.json = true;
  r = Convert(o);
  EXPECT_NE(r.out.find("{\"file\": \"" + other +
                       "\", \"kind\": \"binary\", \"status\": \"unchanged\", "
                       "\"changes\": []}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"status\": \"changed\", \"changes\": [{\"rule\": 0,"), std::string::npos) << r.out;
  o.json = false;
  o.check = false;
  r = Convert(o);
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(fwtest::readFile(other), untouched);
  EXPECT_FALSE(fs::exists(root + "/Other.~df"));
  EXPECT_EQ(fwtest::readFile(root + "/Flat.~df"), touched);
  EXPECT_EQ(fwtest::readFile(flat).find("Flat"), std::string::npos);

  o.rewriteUnchanged = true;
  ASSERT_EQ(Convert(o).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(other), streaming::TextToResource(streaming::ResourceToText(untouched)));

  // The damaged form: the codec's own error in every mode.
  std::string expected;
  try {
    (void)streaming::ResourceToText(damaged);
  } catch (const std::exception& e) {
    expected = e.what();
  }
  ASSERT_FALSE(expected.empty());
  for (const auto mode : {0, 1, 2}) {
    ConvertCommandOptions b;
    b.targets = {t.file("bad")};
    b.dryRun = mode == 1;
    b.check = mode == 2;
    const Outcome failed = Convert(b);
    EXPECT_NE(failed.code, kExitOk) << mode;
    EXPECT_NE(failed.err.find(t.file("bad") + "/Cut.dfm: " + expected), std::string::npos) << failed.err;
    EXPECT_EQ(fwtest::readFile(t.file("bad/Cut.dfm")), damaged);
  }
}

}  // namespace
