/*
 * Tests the table that stands between an exchange file and the dictionary. Text or a workbook is
 * parsed into columns and entries, and ApplyTable then merges these into a session. Parsing text
 * needs the session's languages because their Tags decide which column a line belongs to.
 * Malformed input and oversized tables have to be refused with a message, the latter before the
 * session is touched.
 */
#include "localiser/ExchangeTable.h"

#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Program.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::Add;
using fwtest::AddColumn;
using fwtest::Snapshot;
using Strings = std::vector<std::string>;

// English comes before Eng on purpose: a search that tries the columns in order meets "-English:"
// first, even in a line that starts with "-Eng:".
class ExchangeTable : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    AddColumn(d, "English");  // Tag "-English:"
    AddColumn(d, "Eng");      // Tag "-Eng:"
  }
  void TearDown() override { rtl::ClearProgramOverrides(); }
  TItemSession d;
};

// The strict reading takes a Tag only where the line starts with it and ">" follows, the
// longest such Tag; the specified reading finds the first column's Tag anywhere.
TEST_F(ExchangeTable, StrictReadingTakesTheTagTheLineStartsWith) {
  const std::string text =
      "-Eng:>short -English:>inside\r\n"
      "-English:>long\r\n"
      "-German:>neu\r\n\r\n";
  const TExchangeTable strict = ParseTextExchange(text, *d.GetLanguages(), true, true);
  ASSERT_EQ(strict.Columns.size(), 3u);
  EXPECT_EQ(strict.Columns[2].Name, "German");
  EXPECT_EQ(strict.Columns[2].Tag, "-German:");
  ASSERT_EQ(strict.Entries.size(), 1u);
  EXPECT_EQ(strict.Entries[0].Texts, (Strings{"long", "short -English:>inside", "neu"}));
  const TExchangeTable lax = ParseTextExchange(text, *d.GetLanguages(), false, false);
  // The first line holds "-English:" and goes to English; "-Eng:" is found in the second.
  EXPECT_EQ(lax.Entries.at(0).Texts, (Strings{"long", "", "neu"}));
}

// The message counts lines from 1 and quotes the offending one, so it can be found in the file.
TEST_F(ExchangeTable, StrictReadingRefusesLinesThatAreNoTagLines) {
  EXPECT_THROW_MSG(ParseTextExchange("-English:>Open\r\nOpen the door\r\n", *d.GetLanguages(), true, true),
                   ELangException, "Line 2 is no Tag>text line: \"Open the door\"");
  // The specified reading passes such a line over.
  const TExchangeTable lax =
      ParseTextExchange("-English:>Open\r\nOpen the door\r\n", *d.GetLanguages(), false, false);
  EXPECT_EQ(lax.Entries.at(0).Texts, (Strings{"Open", ""}));
}

// A header cell starts with the name and adds a line for each property that differs from what
// ColumnOfName makes of that name. English differs in nothing and stays a bare word. German
// differs in six and gets six lines, which is why the csv cell is quoted.
TEST_F(ExchangeTable, HeaderCellsCarryWhatANameDoesNotMake) {
  fwtest::TempDir dir;
  TExchangeTable t;
  t.Columns.push_back(ColumnOfName("English"));
  TExchangeColumn de = ColumnOfName("German");
  de.Caption = "Deutsch";
  de.Tag = "-De:>";
  de.IsRemark = true;
  de.Numbered = false;
  de.Width = 90;
  de.UserFlag = true;
  t.Columns.push_back(de);
  t.Entries.push_back({{"Open",
                        "\xD6"
                        "ffnen"},
                       {}});
  const std::string file = dir.file("t.csv");
  WriteWorkbookTable(t, file);
  const std::string header =
      "English,\"German\ncaption: Deutsch\ntag: -De:>\nremark\nnot numbered\nwidth: 90\nuser flag\"";
  EXPECT_EQ(fwtest::readFile(file).substr(0, header.size()), header);
  const TExchangeTable back = ReadWorkbookTable(file);
  ASSERT_EQ(back.Columns.size(), 2u);
  const TExchangeColumn& b = back.Columns[1];
  EXPECT_EQ(std::vector<std::string>({b.Name, b.Caption, b.Tag}), (Strings{"German", "Deutsch", "-De:>"}));
  EXPECT_TRUE(b.IsRemark && !b.Numbered && b.Width == 90 && b.UserFlag);
  EXPECT_EQ(back.Entries.at(0).Texts, (Strings{"Open",
                                               "\xD6"
                                               "ffnen"}));

  // An unknown header line stops the reading instead of being dropped, and the column in the
  // message is counted from 1.
  dir.write("bad.csv", "English,\"German\ncolour: red\"\nOpen,Auf\n");
  EXPECT_THROW_MSG(
      ReadWorkbookTable(dir.file("bad.csv")), ELangException,
      "The header of sheet column 2 has the line \"colour: red\", which is no caption:, tag:, remark, "
      "not numbered, width: or user flag");
}

FW_GCC12_BUG105329_BEGIN
TEST_F(ExchangeTable, ApplyRefusesBeforeAnythingChanges) {
  Add(d, {"Open", ""});
  const std::string before = Snapshot(d);
  TExchangeTable wide;
  // 5000 columns by 4000 entries would make 20,000,000 places, although the rows hold a single
  // text each and the stated file size is 100,000 bytes. The refusal must come before the first
  // column is created, which the unchanged Snapshot shows.
  for (int c = 0; c < 5000; ++c) wide.Columns.push_back(ColumnOfName("C" + std::to_string(c)));
  for (int e = 0; e < 4000; ++e) wide.Entries.push_back({{"x"}, {}});  // the other texts empty
  TApplyOptions create;
  create.CreateColumns = true;
  create.FileBytes = 100000;
  EXPECT_THROW_MSG(ApplyTable(d, wide, create), ELangException,
                   "The file holds more columns and entries than its size allows");
  EXPECT_EQ(Snapshot(d), before);
  // Two sheet columns of one name feed one column; the later one's text is kept.
  TExchangeTable twice;
  // Column names are matched without regard to letter case. English exists already, "french"
  // creates the third column and gives it its spelling, and "French" then finds that column and
  // overwrites "fermer" with "Fermer". Eng does not occur in the sheet, so the new entry is empty
  // there.
  twice.Columns = {ColumnOfName("English"), ColumnOfName("french"), ColumnOfName("French")};
  twice.Entries.push_back({{"Close", "fermer", "Fermer"}, {}});
  EXPECT_EQ(ApplyTable(d, twice, create), (TMergeCounts{1, 0, 0}));
  ASSERT_EQ(d.GetLanguageCount(), 3);
  EXPECT_EQ(d.GetLanguages()->Language(2)->Name, "french");
  EXPECT_EQ(fwtest::EntryTexts(d, *d.GetEntry(1)), (Strings{"Close", "", "Fermer"}));
  EXPECT_EQ(fwtest::CheckInvariants(d), "");
}
FW_GCC12_BUG105329_END

}  // namespace
