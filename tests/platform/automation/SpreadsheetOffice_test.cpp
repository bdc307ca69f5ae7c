// Does an office suite accept our workbooks, and do we read what it saves? Runs only
// where the suite is installed.

#include "platform/automation/ServerRegistry.h"
#include "platform/automation/SpreadsheetServer.h"
#include "platform/automation/WorkbookFiles.h"
#include "tests/platform/automation/OfficeRun.h"
#include "tests/support/TestSupport.h"

namespace automation {
namespace {

// Shared by both directions. It holds what a converter could easily spoil: non-ASCII text, a
// comma, double quotes, empty cells at the start, middle and end of a row, and a number kept as
// text.
const std::vector<std::vector<std::string>> kTable = {
    {"English", "Deutsch", "Remark"},
    {"Open",
     "\xC3\x96"
     "ffnen",
     ""},
    {"Save, then close", "", "quotes \"here\""},
    {"", "nur zweite", "12.5"},
};

// Sheet rows and columns count from 1, the table from 0. A cell that was not found passes as empty
// text, because both tests leave empty entries unwritten.
void ExpectTable(const Sheet& sheet) {
  for (std::size_t r = 0; r < kTable.size(); ++r)
    for (std::size_t c = 0; c < kTable[r].size(); ++c) {
      const Cell* cell = sheet.Find(std::int32_t(r + 1), std::int32_t(c + 1));
      EXPECT_EQ(cell ? CellText(cell->value) : "", kTable[r][c])
          << CellRefName(std::int32_t(r + 1), std::int32_t(c + 1));
    }
}

class SpreadsheetOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests need no check of their
    // own.
    if (fwtest::OfficeProgram().empty()) GTEST_SKIP() << "no office suite (soffice) on this machine";
  }
  fwtest::TempDir dir_;
  // Must stay below dir_: members are initialised in order of declaration, and this one calls
  // dir_.
  std::string profile_ = dir_.file("profile");
};

// Our server writes the workbook, the suite turns it into CSV, and ReadCsv brings that back for
// comparison.
TEST_F(SpreadsheetOfficeTest, OpensOurWorkbook) {
  const std::string file = dir_.file("ours.xlsx");
  Variant app = CreateOleObject(kSpreadsheetProgId);
  app.Get("Workbooks").Call("Add");
  for (std::size_t r = 0; r < kTable.size(); ++r)
    for (std::size_t c = 0; c < kTable[r].size(); ++c) {
      if (kTable[r][c].empty()) continue;
      Variant sheet = app.Get("ActiveWorkbook").Get("WorkSheets", {Variant(1)});
      sheet.Put("Cells", {Variant(int(r + 1)), Variant(int(c + 1))}, Variant(kTable[r][c]));
      // Bold headers put a font in the file, so the suite has to accept formatting as well as
      // plain values.
      if (r == 0)
        sheet.Get("Cells", {Variant(1), Variant(int(c + 1))}).Get("Font").Put("Bold", Variant(true));
    }
  app.Get("ActiveWorkbook").Get("WorkSheets", {Variant(1)}).Get("Columns", {Variant(1)}).Call("AutoFit");
  app.Get("ActiveWorkbook").Call("SaveAs", {Variant(file)});
  app.Call("Quit");

  std::filesystem::create_directories(dir_.file("out"));
  std::string csv = fwtest::OfficeConvert(profile_, file, dir_.file("out"), fwtest::kOfficeCsvExport, "csv");
  ASSERT_FALSE(csv.empty()) << "the office suite did not convert " << file;
  ExpectTable(*ReadCsv(csv)->sheets[0]);
}

// The opposite direction: our CSV goes in, the suite saves it as xlsx, and our reader has to
// understand the result.
TEST_F(SpreadsheetOfficeTest, ReadsAWorkbookTheSuiteSaved) {
  auto book = NewWorkbook();
  for (std::size_t r = 0; r < kTable.size(); ++r)
    for (std::size_t c = 0; c < kTable[r].size(); ++c)
      if (!kTable[r][c].empty())
        book->sheets[0]->SetValue(std::int32_t(r + 1), std::int32_t(c + 1), kTable[r][c]);
  const std::string csv = dir_.file("theirs.csv");
  WriteCsv(*book->sheets[0], csv);

  std::filesystem::create_directories(dir_.file("out"));
  // The import filter tells the suite that the text is UTF-8; the umlaut in the table depends on
  // it.
  std::string xlsx =
      fwtest::OfficeConvert(profile_, csv, dir_.file("out"), "xlsx", "xlsx", fwtest::kOfficeCsvImport);
  ASSERT_FALSE(xlsx.empty()) << "the office suite did not convert " << csv;
  auto read = ReadXlsx(xlsx);
  ExpectTable(*read->sheets[0]);
}

}  // namespace
}  // namespace automation
