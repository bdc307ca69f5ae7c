#include "cli/ConvertCommand.h"

#include <filesystem>
#include <sstream>

#include "cli/FormFile.h"
#include "convert/CharLo.h"
#include "convert/Settings.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

using namespace cli;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Convert(const ConvertCommandOptions& o, bool terminal = false) {
  std::ostringstream out, err;
  const int code = RunConvert(o, out, err, terminal);
  return {code, out.str(), err.str()};
}

std::string Form(const std::string& name) {
  return streaming::TextToResource("object " + name + ": T" + name +
                                   "\r\n  Flat = True\r\n  Tag = 1\r\nend\r\n");
}
const std::string kConverted = "object A: TA\r\n  Tag = 1\r\nend\r\n";

// Keeps the window's settings file of the tests away from the real folders.
class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideExecutableFolder(t.file("exe"));
    rtl::OverrideUserConfigFolder(t.file("user"));
    fs::create_directories(t.path() / "exe");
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

TEST_F(ConvertCommand, ConvertsTheTreeWithDefaultRulesAndReportsTheBadFile) {
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    const std::string root = Tree("run" + std::to_string(jobs));
    ConvertCommandOptions o;
    o.targets = {root};
    o.subdirs = true;
    o.jobs = jobs;
    const Outcome r = Convert(o);
    EXPECT_EQ(r.code, kExitFailure);
    EXPECT_EQ(r.out, "Converted complete. Find files: 2\n Convert files: 2\n Error files: 1\n");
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
  EXPECT_EQ(r.out, root + "/B.DFM\n--- " + root + "/B.DFM\n+++ " + root +
                       "/B.DFM\n@@ -1,4 +1,3 @@\n object B: TB\n-  Flat = True\n   Tag = 1\n end\n"
                       "Converted complete. Find files: 2\n Convert files: 2\n Error files: 1\n");
  EXPECT_EQ(fwtest::readFile(root + "/B.DFM"), Form("B"));
  EXPECT_FALSE(fs::exists(root + "/B.~df"));
}

TEST_F(ConvertCommand, UsageErrors) {
  struct Case {
    ConvertCommandOptions options;
    std::string err;
  } cases[] = {
      {{{}, false, false, "", 0, false, false, true}, "formwright-cli convert: --diff needs --dry-run\n"},
      {{{}, false, false, t.file("none.cfg")},
       "formwright-cli convert: settings file \"" + t.file("none.cfg") + "\" not found\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = Convert(c.options);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(ConvertCommand, ProgressLineOnlyOnATerminal) {
  const std::string root = Tree("tree");
  ConvertCommandOptions o;
  o.targets = {root + "/*.dfm"};
  o.noBackup = true;
  const Outcome shown = Convert(o, true);
  EXPECT_NE(shown.err.find("\r\033[K2 of 2 files, "), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find("Bad.dfm: Stream read error"), std::string::npos);
  const Outcome hidden = Convert(o, false);
  EXPECT_EQ(hidden.err.find('\r'), std::string::npos);
}

}  // namespace
