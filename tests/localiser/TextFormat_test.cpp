/*
 * Drives the text exchange of the dictionary, in which a block of lines of the form tag>text makes
 * one entry and an empty line ends the block. The import tests write bytes to a file and compare
 * the entries and columns that come out; the export tests compare whole files byte for byte, and
 * one test joins both directions. Errors go to a box that the fixture replaces, so a message lands
 * in shown and can be checked or proved absent.
 */
#include <random>
#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryStream.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::Add;
using fwtest::AddColumn;
using fwtest::CheckInvariants;
using fwtest::EntryTexts;
using fwtest::Snapshot;
using Strings = std::vector<std::string>;

class TextExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    rtl::OverrideExecutableFolder(dir.file("exe"));
    SetDictionaryErrorBox([this](const std::string& m) { shown.push_back(m); });
  }
  void TearDown() override {
    // The box set in SetUp captures this, so it has to go before the fixture is destroyed.
    SetDictionaryErrorBox(nullptr);
    rtl::ClearProgramOverrides();
  }
  // Imports the bytes into d and returns d's entries as texts, one row per entry.
  std::vector<Strings> Import(TItemSession& d, const std::string& bytes) {
    // The import adds to d, so the rows returned include entries that were there before.
    d.ImportText(dir.write("in.txt", bytes));
    std::vector<Strings> rows;
    for (int e = 0; e < d.EntryCount(); ++e) rows.push_back(EntryTexts(d, *d.GetEntry(e)));
    return rows;
  }
  static Strings Tags(TItemSession& d) {
    Strings out;
    for (int c = 0; c < d.GetLanguageCount(); ++c) {
      const TLanguage& l = *d.GetLanguages()->Language(c);
      // The two digits are Numbered and IsRemark: "10" is a numbered column that is no remark.
      out.push_back(l.Tag + "|" + l.Name + "|" + l.Caption + "|" + std::to_string(l.Numbered) +
                    std::to_string(l.IsRemark));
    }
    return out;
  }
  fwtest::TempDir dir;
  Strings shown;
};

TEST_F(TextExchange, ImportIntoAnEmptyDictionaryMakesTheColumns) {
  TItemSession d;
  d.Modified = false;
  EXPECT_EQ(Import(d, "-English:>Open\r\n-German:>Offnen\r\n\r\n"),
            (std::vector<Strings>{{"Open", "Offnen"}}));
  EXPECT_EQ(Tags(d), (Strings{"-English:|English|English|10", "-German:|German|German|10"}));
  EXPECT_TRUE(d.Modified);
  EXPECT_TRUE(shown.empty());
}

// A line of blanks does not close a block; an empty one does. A new column's name is its tag
// without the first and last character, so "English" becomes "nglis". In the CR case the line
// without > is ignored and the second English line replaces "a" within the block. A known tag
// counts even later in a line: "-German:>see -English:" goes to English with nothing behind the
// tag, so it makes neither a column nor an entry.
TEST_F(TextExchange, ImportReadsBlocksLineByLine) {
  struct {
    const char* what;
    std::string bytes;
    std::vector<Strings> rows;
    Strings tags;
  } cases[] = {
      {"unknown tag", "English>Hello\n\n", {{"Hello"}}, {"English|nglis|nglis|10"}},
      {"earlier tag inside a later line",
       "-English:>x\n\n-German:>see -English:\n\n",
       {{"x"}},
       {"-English:|English|English|10"}},
      {"empty texts add no entry",
       "-English:>\n-German:>\n\n-English:>a\n\n",
       {{"a", ""}},
       {"-English:|English|English|10", "-German:|German|German|10"}},
      {"blank line inside a block",
       "-English:>a\n   \n-German:>b\n\n",
       {{"a", "b"}},
       {"-English:|English|English|10", "-German:|German|German|10"}},
      {"trailing empty and blank lines",
       "-English:>a\n\n\n  \n\n \n",
       {{"a"}},
       {"-English:|English|English|10"}},
      {"no final empty line", "-English:>a\n\n-English:>b", {{"a"}, {"b"}}, {"-English:|English|English|10"}},
      {"CR alone and a line without >",
       "-English:>a\rjunk\r-English:>b\r\r",
       {{"b"}},
       {"-English:|English|English|10"}},
      {"line breaks and the 254 cut",
       "-English:>one\xB6\xB6two\n\n-English:>" + std::string(300, 'x') + "\n\n",
       {{"one\r\ntwo"}, {std::string(254, 'x')}},
       {"-English:|English|English|10"}},
      {"a column made mid-block",
       "-English:>a\n-French:>b\n\n-English:>c\n\n",
       {{"a", "b"}, {"c", ""}},
       {"-English:|English|English|10", "-French:|French|French|10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TItemSession d;
    EXPECT_EQ(Import(d, c.bytes), c.rows);
    EXPECT_EQ(Tags(d), c.tags);
    EXPECT_EQ(CheckInvariants(d), "");
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(TextExchange, ALineWhoseDerivedNameExistsGoesToThatColumn) {
  TItemSession d;
  AddColumn(d, "English");  // Tag "-English:"
  // The tag "-english:" differs from "-English:" in case, but the name taken from it matches the
  // column, so Hi makes no new one; Other makes the second.
  EXPECT_EQ(Import(d, "-english:>Hi\n-Other:>x\n\n"), (std::vector<Strings>{{"Hi", "x"}}));
  EXPECT_EQ(d.GetLanguageCount(), 2);
}

TEST_F(TextExchange, ImportMergesWithoutMatchingExistingEntries) {
  TItemSession d;
  AddColumn(d, "English");
  Add(d, {"Open"});
  const std::string file = dir.write("in.txt", "-English:>Open\n\n");
  d.ImportText(file);
  d.ImportText(file);
  EXPECT_EQ(d.EntryCount(), 3);
  EXPECT_EQ(fwtest::Words(d, 0), (Strings{"Open", "Open", "Open"}));
  EXPECT_EQ(CheckInvariants(d), "");
}

TEST_F(TextExchange, ExportFormsAndTheirBackups) {
  TItemSession d;
  AddColumn(d, "A");
  TLanguage* b = AddColumn(d, "B");
  AddColumn(d, "C");
  Add(d, {"", "only b", ""});
  Add(d, {"a1", "b\r\n1", "c1"});
  const std::string name = dir.file("out.txt");
  d.ExportText(name);
  EXPECT_EQ(fwtest::readFile(name),
            "-B:>only b\r\n\r\n-A:>a1\r\n-B:>b\xB6\xB6"
            "1\r\n-C:>c1\r\n\r\n");
  // Sorted by B, so the entry with "b" comes before "only b", and empty columns get a line too,
  // which ExportText leaves out. The file existed, so its old bytes move to out.~txt.
  d.ExportTextByLanguage(name, *b);
  EXPECT_EQ(fwtest::readFile(name),
            "-A:>a1\r\n-B:>b\xB6\xB6"
            "1\r\n-C:>c1\r\n\r\n-A:>\r\n-B:>only b\r\n-C:>\r\n\r\n");
  EXPECT_EQ(fwtest::readFile(dir.file("out.~txt")),
            "-B:>only b\r\n\r\n-A:>a1\r\n-B:>b\xB6\xB6"
            "1\r\n-C:>c1\r\n\r\n");
  TItemSession empty;
  TLanguage* e = AddColumn(empty, "E");
  Add(empty, {""});
  empty.ExportTextByLanguage(name, *e);
  EXPECT_EQ(fwtest::readFile(name), "");
  TLanguage ghost;
  ghost.Name = "Ghost";
  ghost.Caption = "Spook";
  // ghost belongs to no dictionary. The error is thrown to the caller and not shown in the box,
  // and it names the Caption.
  EXPECT_THROW_MSG(d.ExportTextByLanguage(name, ghost), ELangException,
                   "Language not registration.\r\nThis is Spook");
  EXPECT_TRUE(shown.empty());
}

TEST_F(TextExchange, ExportThenImportGivesTheSameTable) {
  // A fixed seed gives the same 200 entries on each run.
  std::mt19937 rng(5);
  const Strings vocabulary = {"", "a", "B", "two\r\nlines", "\xE9t\xE9", "OK", "ok"};
  TItemSession d;
  AddColumn(d, "English");
  AddColumn(d, "Notes", true);
  AddColumn(d, "French");
  for (int i = 0; i < 200; ++i)
    Add(d, {vocabulary[rng() % vocabulary.size()], vocabulary[rng() % vocabulary.size()],
            vocabulary[rng() % vocabulary.size()]});
  const std::string name = dir.file("all.txt");
  d.ExportText(name);
  TItemSession back;
  // The columns are made beforehand because the file does not carry the remark flag and an import
  // would make Notes an ordinary column.
  AddColumn(back, "English");
  AddColumn(back, "Notes", true);
  AddColumn(back, "French");
  back.ImportText(name);
  EXPECT_EQ(Snapshot(back), Snapshot(d));
}

TEST_F(TextExchange, FailuresAreShownAndRecorded) {
  TItemSession d;
  AddColumn(d, "A");
  const std::string missing = dir.file("missing.txt");
  // Returns normally: the failure is shown in the box and kept in StorageError.
  d.ImportText(missing);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Cannot open file \"" + missing + "\". No such file or directory");
  EXPECT_EQ(d.StorageError(), shown[0]);
  const std::string unwritable = dir.file("no/such/out.txt");
  d.ExportText(unwritable);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "Cannot create file \"" + unwritable + "\". No such file or directory");
}

}  // namespace
