/*
 * Checks how a rule list, a directory and a language go into an INI-style config file and come
 * back. Some tests build rules with Rule, write them with WriteConfig and read them into a second
 * list; others put hand-made text on disk and read that. Describe flattens a list so that one
 * string compare covers titles, patterns, flags, lines and order. The rest pin down which file is
 * read or written, what a refused write throws and how many bytes a read costs. Each test works in
 * a TempDir of its own.
 */
#include "convert/Settings.h"

#include <filesystem>
#include <fstream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Program.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The pattern is stored as given, while ReadConfig hands patterns back upper-cased, so a test that
// compares a list with its read-back copy has to pass upper-case patterns here.
std::unique_ptr<TCharacterItem> Rule(std::string title, std::string pattern, bool checked, bool substring,
                                     bool remove, std::vector<std::string> lines = {}) {
  auto r = std::make_unique<TCharacterItem>();
  r->Title = std::move(title);
  r->PropertyName = std::move(pattern);
  r->Checked = checked;
  r->IncludeSubString = substring;
  r->Action = remove;
  r->Lines = std::move(lines);
  return r;
}

// One line per rule: title, pattern, three flag letters, then the replacement lines, joined by
// bars. An unchecked, whole-match replace rule with the line x gives "Russian|CHARSET =|--r|x".
std::string Describe(const TCharactersList& rules) {
  std::string s;
  for (int i = 0; i < rules.Count(); ++i) {
    const TCharacterItem& r = *rules.Items(i);
    s += r.Title + "|" + r.PropertyName + "|" + (r.Checked ? "c" : "-") + (r.IncludeSubString ? "s" : "-") +
         (r.Action ? "d" : "r");
    for (const auto& l : r.Lines) s += "|" + l;
    s += "\n";
  }
  return s;
}

TEST(Settings, RulesDirectoryAndLanguageRoundTrip) {
  fwtest::TempDir t;
  const std::string cfg = t.file("Convert.cfg");
  TCharactersList rules;
  rules.Add(Rule("Delete Flat", "FLAT =", true, true, true));
  rules.Add(Rule("Russian", "CHARSET =", false, false, false, {"RUSSIAN_CHARSET", "  x"}));
  WriteConfig(cfg, rules, "/home/u/*.dfm", 2);
  // Compares the exact bytes, so section order, CRLF ends and the blank line between sections are
  // part of the format. The first rule has no lines and therefore gets no [FLAT =] section.
  EXPECT_EQ(fwtest::readFile(cfg),
            "[Options]\r\n0=Delete Flat|FLAT =\r\n1=Russian|CHARSET =\r\n\r\n"
            "[Checked]\r\n0=1\r\n1=0\r\n\r\n[IncludeSubString]\r\n0=1\r\n1=0\r\n\r\n"
            "[Action]\r\n0=1\r\n1=0\r\n\r\n[CHARSET =]\r\n0=RUSSIAN_CHARSET\r\n1=  x\r\n\r\n"
            "[Directory]\r\nDir=/home/u/*.dfm\r\n\r\n[Language]\r\nCurrentLang=2\r\n");
  TCharactersList back;
  // The list starts with a leftover rule to show that ReadConfig replaces the contents instead of
  // appending to them.
  back.Add(Rule("stale", "X", true, true, true));
  const StoredSettings stored = ReadConfig(cfg, back);
  // The store trims the blanks at the ends of a value.
  EXPECT_EQ(Describe(back), "Delete Flat|FLAT =|csd\nRussian|CHARSET =|--r|RUSSIAN_CHARSET|x\n");
  EXPECT_EQ(stored.directory, "/home/u/*.dfm");
  EXPECT_EQ(stored.language, 2);

  // Without a language choice the stored one stays.
  WriteConfig(cfg, back, "d", std::nullopt);
  // Holds only if WriteConfig updates the file already there: the 2 from the first write must
  // survive a write that names no language.
  EXPECT_EQ(ReadConfig(cfg, back).language, 2);
}

// A missing file is not an error: the list passed in is still emptied, and reading does not create
// the file.
TEST(Settings, NoFileGivesDefaults) {
  fwtest::TempDir t;
  TCharactersList rules;
  rules.Add(Rule("a", "A", true, true, true));
  const StoredSettings stored = ReadConfig(t.file("none.cfg"), rules);
  EXPECT_EQ(rules.Count(), 0);
  EXPECT_EQ(stored.directory, "");
  EXPECT_EQ(stored.language, 0);
  EXPECT_FALSE(fs::exists(t.file("none.cfg")));
}

TEST(Settings, WrittenQuirksReadBackAsTheFileLayoutGives) {
  fwtest::TempDir t;
  const std::string cfg = t.file("Convert.cfg");
  TCharactersList rules;
  rules.Add(Rule("Gap", "GAP =", true, true, false, {"one", "", "three"}));
  rules.Add(Rule("A|B", "C", true, true, true));
  rules.Add(Rule("First", "SAME =", true, true, false, {"first"}));
  rules.Add(Rule("Second", "SAME =", true, true, false, {"second"}));
  WriteConfig(cfg, rules, "", std::nullopt);
  TCharactersList back;
  ReadConfig(cfg, back);
  EXPECT_EQ(Describe(back),
            "Gap|GAP =|csr|one|three\n"  // the empty line is lost, the lines after it kept
            "A|B|C|csd\n"                // cut at the first "|"
            "First|SAME =|csr|second\n"  // one shared lines section: the later rule's lines
            "Second|SAME =|csr|second\n");
}

TEST(Settings, NumbersAreDecimalOrHexAfter0xAndAnythingElseIsTheDefault) {
  // Checked defaults to false, Action to true, CurrentLang to 0.
  struct Case {
    const char* value;
    // The differing defaults tell three outcomes apart: 0 gives false/false, another accepted
    // number true/true, and a refused value false/true. So "$1" is seen to be refused, not read as
    // 0 or 1.
    bool checked, action;
    int language;
  } cases[] = {
      {"1", true, true, 1},
      {"0", false, false, 0},
      {"$1", false, true, 0},
      {"$10", false, true, 0},
      {"0x10", true, true, 16},
      {"0X0", false, false, 0},
      {"-2", true, true, -2},
      {"+3", true, true, 3},
      {"ten", false, true, 0},
      {"1e3", false, true, 0},
      {"0x", false, true, 0},
      {"-0x1", false, true, 0},
      {"99999999999", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    fwtest::TempDir t;
    const std::string v = c.value;
    // The same value goes into a flag that defaults to false, a flag that defaults to true and a
    // plain number, so each row checks the parser against three defaults.
    const std::string cfg =
        t.write("Convert.cfg", "[Options]\r\n0=T|P\r\n[Checked]\r\n0=" + v + "\r\n[Action]\r\n0=" + v +
                                   "\r\n[Language]\r\nCurrentLang=" + v + "\r\n");
    TCharactersList rules;
    const StoredSettings stored = ReadConfig(cfg, rules);
    // Must stop the test on failure, since the next lines use item 0.
    ASSERT_EQ(rules.Count(), 1);
    EXPECT_EQ(rules.Items(0)->Checked, c.checked);
    EXPECT_EQ(rules.Items(0)->Action, c.action);
    EXPECT_EQ(stored.language, c.language);
  }
}

TEST(Settings, HandEditedFile) {
  fwtest::TempDir t;
  // Section names are found in other letter cases, yet the lines of "flat =" come from [FLAT =],
  // which matches the upper-cased pattern exactly, not from the earlier [flat =]. The lines follow
  // their key numbers, not their order in the file.
  const std::string cfg = t.write("Convert.cfg",
                                  "[options]\r\n7=Seven|flat =\r\n3=\r\n2=Two|x\r\n9=NoBar\r\n"
                                  "[CHECKED]\r\n0=1\r\n1=0x10\r\n2=abc\r\n"
                                  "[Action]\r\n0=0\r\n1=1\r\n2=0\r\n"
                                  "[flat =]\r\n0=ignored\r\n"
                                  "[FLAT =]\r\n1=second\r\n0=first\r\n"
                                  "[Language]\r\nCurrentLang=0x2\r\n");
  TCharactersList rules;
  const StoredSettings stored = ReadConfig(cfg, rules);
  // Flags come from key n of their sections for the n-th pair; the empty pair is left out.
  EXPECT_EQ(Describe(rules), "Seven|FLAT =|c-r|first|second\nTwo|X|c-d\n|NOBAR|--r\n");
  EXPECT_EQ(stored.language, 2);
}

// A lines section is normally named after its pattern. Here "OPTIONS" would collide with the
// section that holds the rules, and "A]B" would close the header early, so such rules use "~Lines
// n", with n their index in the list.
TEST(Settings, PatternsThatCannotNameASectionKeepTheirLinesByPosition) {
  fwtest::TempDir t;
  const std::string cfg = t.file("Convert.cfg");
  TCharactersList rules;
  rules.Add(Rule("Opt", "OPTIONS", true, true, false, {"o1"}));
  rules.Add(Rule("Dir", "DIRECTORY", true, true, false, {"d1"}));
  rules.Add(Rule("Br", "A]B", true, true, false, {"b1"}));
  rules.Add(Rule("Pre", "~LINES 0", true, true, false, {"p1"}));
  rules.Add(Rule("Ok", "FLAT =", true, true, false, {"f1"}));
  rules.Add(Rule("Bracket", "[A =", true, true, false, {"q1"}));
  WriteConfig(cfg, rules, "/x/*.dfm", 1);
  TCharactersList back;
  const StoredSettings stored = ReadConfig(cfg, back);
  EXPECT_EQ(Describe(back), Describe(rules));
  EXPECT_EQ(stored.directory, "/x/*.dfm");
  EXPECT_EQ(stored.language, 1);
  const std::string text = fwtest::readFile(cfg);
  // The first four rules are the unsafe ones, at indexes 0 to 3; "FLAT =" at index 4 keeps its own
  // name.
  for (const char* section : {"[~Lines 0]", "[~Lines 1]", "[~Lines 2]", "[~Lines 3]", "[FLAT =]"})
    EXPECT_NE(text.find(section), std::string::npos) << section;

  struct Case {
    const char* pattern;
    bool safe;
  } cases[] = {{"FLAT =", true},    {"OPTIONS", false}, {"action", false}, {"X]", false},
               {"A\nB", false},     {" A", false},      {"A\t", false},    {"", false},
               {"~lines 2", false}, {"~LINESX", true},  {"[A", true}};
  // Reserved names are refused in any letter case, and so are names with a blank or tab at either
  // end. "~LINESX" passes because only the positional form "~Lines n" is reserved, and an opening
  // bracket does no harm inside a header.
  for (const auto& c : cases) EXPECT_EQ(IsSafeLinesSection(c.pattern), c.safe) << c.pattern;
}

TEST(Settings, RefusedWriteNamesTheFile) {
  fwtest::TempDir t;
  // A directory under the config's name makes the write fail whatever rights the user running the
  // test has.
  fs::create_directory(t.path() / "Convert.cfg");
  TCharactersList rules;
  AppendDefaultRules(rules);
  EXPECT_THROW_MSG(WriteConfig(t.file("Convert.cfg"), rules, "", std::nullopt), rtl::EIniFileException,
                   "Unable to write to " + t.file("Convert.cfg"));
}

TEST(Settings, EraseRuleLinesRemovesOnlyThatSection) {
  fwtest::TempDir t;
  const std::string cfg = t.file("Convert.cfg");
  TCharactersList rules;
  rules.Add(Rule("A", "A =", true, true, false, {"a"}));
  rules.Add(Rule("B", "OPTIONS", true, true, false, {"b"}));
  WriteConfig(cfg, rules, "", std::nullopt);
  EraseRuleLines(cfg, *rules.Items(0), 0);
  EraseRuleLines(cfg, *rules.Items(1), 1);
  TCharactersList back;
  ReadConfig(cfg, back);
  EXPECT_EQ(Describe(back), "A|A =|csr\nB|OPTIONS|csr\n");
}

TEST(Settings, ReadPerUserFirstWrittenWhereTheNextStartReadsIt) {
  fwtest::TempDir t;
  rtl::OverrideExecutableFolder(t.file("exe"));
  rtl::OverrideUserConfigFolder(t.file("user"));
  fs::create_directories(t.path() / "exe");
  EXPECT_EQ(DefaultConfigFileName(), t.file("exe/Convert.cfg"));
  EXPECT_EQ(DefaultConfigWriteFileName(), t.file("exe/Convert.cfg"));
  // An empty file is enough: its existence, not its content, switches both names to the per-user
  // folder.
  t.write("user/Convert.cfg", "");
  EXPECT_EQ(DefaultConfigFileName(), t.file("user/Convert.cfg"));
  // Written beside the executable, it would never be read back.
  EXPECT_EQ(DefaultConfigWriteFileName(), t.file("user/Convert.cfg"));

  // A folder that cannot be written (gone, which holds for root too): still the place
  // read from while there is no per-user file; the writes go per-user.
  fs::remove(t.path() / "user" / "Convert.cfg");
  rtl::OverrideExecutableFolder(t.file("gone"));
  EXPECT_EQ(DefaultConfigFileName(), t.file("gone/Convert.cfg"));
  EXPECT_EQ(DefaultConfigWriteFileName(), t.file("user/Convert.cfg"));
  // The overrides are not tied to a scope, so they are cleared by hand before other tests ask for
  // these folders.
  rtl::ClearProgramOverrides();
}

TEST(Settings, TheFirstWriteElsewhereStartsFromACopyOfTheFileRead) {
  fwtest::TempDir t;
  const std::string installed = t.write("exe/Convert.cfg", "[Language]\r\nCurrentLang=2\r\n");
  std::string readName = installed;
  const std::string writeName = t.file("user/Convert.cfg");
  fs::create_directories(t.path() / "user");
  // Also redirects readName to the new file, so that later reads and writes through it use the
  // copy.
  PrepareConfigWrite(readName, writeName);
  EXPECT_EQ(readName, writeName);
  TCharactersList rules;
  WriteConfig(readName, rules, "/d", std::nullopt);
  EXPECT_EQ(ReadConfig(writeName, rules).language, 2);  // kept from the installed file
  EXPECT_EQ(fwtest::readFile(installed), "[Language]\r\nCurrentLang=2\r\n");
  // A file already there is not replaced.
  std::string again = installed;
  PrepareConfigWrite(again, writeName);
  // A second copy would have brought back the installed file, which has no directory, and "/d"
  // would be gone.
  EXPECT_EQ(ReadConfig(writeName, rules).directory, "/d");
}

}  // namespace

namespace {

// Bytes this process has read through system calls so far, or -1 without /proc.
long long BytesReadSoFar() {
  // The file holds "name: number" pairs. rchar counts what read calls return, even from the page
  // cache, so a cached file does not hide repeated reads. If the open fails, the loop never runs.
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// Reading the rules reads the file once for all of them (and UnknownSections once more),
// not once per value: the store does not look at the file again within one read.
TEST(Settings, RulesAreReadFromOneReadOfTheFile) {
  if (BytesReadSoFar() < 0) GTEST_SKIP() << "no /proc/self/io";
  fwtest::TempDir t;
  std::string text = "[Options]\r\n";
  constexpr int kRules = 1000;
  for (int n = 0; n < kRules; ++n)
    text += std::to_string(n) + "=Rule " + std::to_string(n) + "|P" + std::to_string(n) + " =\r\n";
  for (const char* section : {"Checked", "Action"}) {
    text += std::string("[") + section + "]\r\n";
    // Odd rules get 1 and even ones 0, so the later checks on rule 1's Checked and rule 2's Action
    // both expect the opposite of the default and prove that the sections were read.
    for (int n = 0; n < kRules; ++n) text += std::to_string(n) + "=" + std::to_string(n % 2) + "\r\n";
  }
  for (int n = 0; n < kRules; ++n)
    text += "[P" + std::to_string(n) + " =]\r\n0=v" + std::to_string(n) + "\r\n";
  // Belongs to neither the settings nor a rule's pattern, so it is the one name UnknownSections
  // should return.
  text += "[Extra]\r\nx=1\r\n";
  const std::string file = t.write("Convert.cfg", text);
  TCharactersList rules;
  // Taken after the file is written, so that the difference covers just the two calls under test
  // and the counter's own small read.
  const long long before = BytesReadSoFar();
  ReadConfig(file, rules);
  const std::vector<std::string> unknown = UnknownSections(file, rules);
  const long long read = BytesReadSoFar() - before;
  ASSERT_EQ(rules.Count(), kRules);
  EXPECT_EQ(rules.Items(kRules - 1)->Title, "Rule 999");
  EXPECT_EQ(rules.Items(kRules - 1)->Lines, std::vector<std::string>{"v999"});
  EXPECT_TRUE(rules.Items(1)->Checked);
  EXPECT_FALSE(rules.Items(2)->Action);
  EXPECT_EQ(unknown, std::vector<std::string>{"Extra"});
  // Twice the file (one read each), with room for the reads' own ends.
  EXPECT_LE(read, 2 * static_cast<long long>(text.size()) + 65536) << "file of " << text.size() << " bytes";
}

}  // namespace
