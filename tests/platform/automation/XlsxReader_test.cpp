/*
 * Checks the xlsx reader, and in places the CSV reader and the xlsx writer, on files made in a
 * temporary folder. Most tests put XML fragments into a minimal workbook, zip it, read it back and
 * compare cell texts, fonts or the exact error message. The reference test needs no file, and the
 * last test starts from a book in memory and sends it through the writer and back.
 */
#include "platform/automation/WorkbookFiles.h"

#include "platform/rtl/Exceptions.h"
#include "tests/platform/automation/ZipParts.h"
#include "tests/support/TestSupport.h"

namespace automation {
namespace {

// A missing cell and a cell with empty text both give an empty string here, so a test that must
// tell them apart calls Find itself.
std::string TextAt(const Sheet& sheet, int row, int col) {
  const Cell* cell = sheet.Find(row, col);
  return cell ? CellText(cell->value) : std::string();
}

TEST(XlsxReaderTest, ReadsEveryKindOfCellOfAHandMadeWorkbook) {
  fwtest::TempDir dir;
  const std::string file = dir.file("hand.xlsx");
  // Cells refer to these by position from 0. The second entry joins its runs, keeping their
  // trailing spaces, and leaves out the phonetic text; the escapes in the third stand for CR and
  // LF.
  const std::string shared =
      "<si><t>plain</t></si>"
      "<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space=\"preserve\">runs </t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></si>"
      "<si><t>two_x000D__x000A_lines</t></si>";
  // Row 2 is left out on purpose. E3 has a formula and a stored result, and the result is what is
  // read. The last row and its cells have no references, so they take the next places: row 4,
  // columns 1 and 2.
  const std::string cells =
      "<row r=\"1\">"
      "<c r=\"A1\" t=\"s\"><v>0</v></c>"
      "<c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\"/>"
      "<c r=\"D1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
      "<c r=\"E1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line runs</t></r></is></c>"
      "</row>"
      "<row r=\"3\">"
      "<c r=\"A3\"><v>2.50</v></c>"
      "<c r=\"B3\" t=\"n\"><v>42</v></c>"
      "<c r=\"C3\" t=\"b\"><v>1</v></c>"
      "<c r=\"D3\" t=\"b\"><v>0</v></c>"
      "<c r=\"E3\" t=\"str\"><f>A3*2</f><v>5</v></c>"
      "<c r=\"F3\" t=\"s\"><v>2</v></c>"
      "</row>"
      "<row><c><v>7</v></c><c t=\"inlineStr\"><is><t>next</t></is></c></row>";  // no references
  fwtest::WriteZip(file, fwtest::MinimalWorkbook(cells, shared));

  auto book = ReadXlsx(file);
  ASSERT_EQ(book->sheets.size(), 1u);
  const Sheet& sheet = *book->sheets[0];
  EXPECT_EQ(sheet.name(), "Data");
  // The number 2.50 is expected as 2.5, so the text comes from the parsed value and not from the
  // characters in the file. The entry for row 2 checks that the gap stays empty.
  const struct {
    int row, col;
    const char* text;
  } expected[] = {
      {1, 1, "plain"},        {1, 2, "rich runs "}, {1, 3, ""},     {1, 4, "inline"}, {1, 5, "inline runs"},
      {3, 1, "2.5"},          {3, 2, "42"},         {3, 3, "True"}, {3, 4, "False"},  {3, 5, "5"},
      {3, 6, "two\r\nlines"}, {4, 1, "7"},          {4, 2, "next"}, {2, 1, ""},
  };
  for (const auto& e : expected) EXPECT_EQ(TextAt(sheet, e.row, e.col), e.text) << CellRefName(e.row, e.col);
  EXPECT_EQ(sheet.Find(1, 3), nullptr);  // an empty <c> holds nothing
  // The range is the rectangle around all cells: column F comes from F3 and row 4 from the row
  // without references, though F4 itself does not exist.
  CellRect used = sheet.UsedRange();
  EXPECT_EQ(CellRefName(used.row1, used.col1) + ":" + CellRefName(used.row2, used.col2), "A1:F4");
}

TEST(XlsxReaderTest, ReadsFontsAndPrefixedElements) {
  fwtest::TempDir dir;
  const std::string file = dir.file("styled.xlsx");
  // A cell's s attribute picks an xf by position, and its fontId picks the font, so s="1" leads to
  // the bold one. There u is present but "none", which must not count as underlined; a theme
  // colour leaves the font without a colour.
  const std::string styles =
      "<fonts><font><sz val=\"11\"/></font>"
      "<font><b/><u val=\"none\"/><color rgb=\"FF0000FF\"/></font>"
      "<font><i val=\"1\"/><u/><color theme=\"1\"/></font></fonts>"
      "<cellXfs><xf fontId=\"0\"/><xf fontId=\"1\"/><xf fontId=\"2\"/></cellXfs>";
  // The sheet built here is only a placeholder; the loop replaces its XML in place and keeps the
  // other parts.
  auto parts = fwtest::MinimalWorkbook("", "", styles);
  // A producer that writes the main namespace with a prefix.
  for (auto& [name, xml] : parts)
    if (name == "xl/worksheets/sheet1.xml")
      xml =
          "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<x:cols><x:col min=\"2\" max=\"3\" width=\"20.5\"/></x:cols><x:sheetData><x:row r=\"2\">"
          "<x:c r=\"B2\" s=\"1\" t=\"inlineStr\"><x:is><x:t>blue bold</x:t></x:is></x:c>"
          "<x:c r=\"C2\" s=\"2\"/></x:row></x:sheetData></x:worksheet>";
  fwtest::WriteZip(file, parts);

  auto book = ReadXlsx(file);
  const Sheet& sheet = *book->sheets[0];
  ASSERT_NE(sheet.Find(2, 2), nullptr);
  const CellFont& bold = sheet.Find(2, 2)->font;
  EXPECT_TRUE(bold.bold);
  EXPECT_FALSE(bold.underline);
  EXPECT_EQ(bold.color, 0xFF0000);       // blue 255 with red in the lowest byte
  ASSERT_NE(sheet.Find(2, 3), nullptr);  // kept for its font alone
  const CellFont& italic = sheet.Find(2, 3)->font;
  EXPECT_TRUE(italic.italic && italic.underline && !italic.bold);
  EXPECT_FALSE(italic.color.has_value());
  // The col element covers columns 2 to 3, so column 3 has its width and column 4 falls back to
  // the default.
  EXPECT_EQ(sheet.ColumnWidth(3), 20.5);
  EXPECT_EQ(sheet.ColumnWidth(4), kDefaultColumnWidth);
}

// The file name differs for each case, so only the tail of the message is stored and the test adds
// the start.
struct MalformedCase {
  const char* name;
  std::string sheetData;
  std::string shared;
  std::string message;  // after "Workbook \"<file>\": "
};

TEST(XlsxReaderTest, RefusesMalformedAndOversizedWorkbooks) {
  const std::string sheetPart = "part \"xl/worksheets/sheet1.xml\": ";
  // Rows start at 1, which rules out A0, and XFE is one past the last column. The used range case
  // stores just two cells, but their rectangle is 1048576 x 16384, over 17 billion cells: the
  // limit is on the rectangle. The XML offset counts from the start of the whole part, so changing
  // the text that MinimalWorkbook puts before the rows moves it.
  const MalformedCase cases[] = {
      {"shared string index", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>", "<si><t>a</t></si>",
       sheetPart + "cell A1: shared string index \"3\" is not valid"},
      {"cell reference", "<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>", "",
       sheetPart + "cell reference \"A0\" is not valid"},
      {"column past XFD", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "",
       sheetPart + "cell reference \"XFE1\" is not valid"},
      {"number", "<row r=\"1\"><c r=\"B1\"><v>1,5</v></c></row>", "",
       sheetPart + "cell B1: number \"1,5\" is not valid"},
      {"used range",
       "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>",
       "", "the used range of sheet \"Data\" (A1:XFD1048576) exceeds 2000000 cells"},
      {"xml", "<row r=\"1\"><c r=\"A1\"><v>1</v></row>", "",
       "part \"xl/worksheets/sheet1.xml\" is not valid XML at offset 119: Start-end tags mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::TempDir dir;
    const std::string file = dir.file("bad.xlsx");
    fwtest::WriteZip(file, fwtest::MinimalWorkbook(c.sheetData, c.shared));
    EXPECT_THROW_MSG(ReadXlsx(file), rtl::EOleError, "Workbook \"" + file + "\": " + c.message);
  }
}

TEST(XlsxReaderTest, EnforcesItsLimits) {
  fwtest::TempDir dir;
  const std::string file = dir.file("big.xlsx");
  // 300 kB of sheet XML that compresses to almost nothing.
  std::string rows;
  // 100 rows of 3000 letters give over 300000 bytes, above both byte limits below, while the
  // zipped file stays under them.
  for (int r = 1; r <= 100; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
            "\" t=\"inlineStr\"><is><t>" + std::string(3000, 'a') + "</t></is></c></row>";
  fwtest::WriteZip(file, fwtest::MinimalWorkbook(rows));
  const std::string prefix = "Workbook \"" + file + "\": ";

  // Each limits object changes one field and leaves the rest at their defaults, so each failure
  // can be traced to that field.
  ReadLimits part;
  part.maxPartBytes = 200'000;
  EXPECT_THROW_MSG(ReadXlsx(file, part), rtl::EOleError,
                   prefix + "part \"xl/worksheets/sheet1.xml\" exceeds 200000 bytes when decompressed");
  ReadLimits total;
  total.maxTotalBytes = 250'000;
  EXPECT_THROW_MSG(ReadXlsx(file, total), rtl::EOleError,
                   prefix + "its parts exceed 250000 bytes when decompressed");
  // One column of 100 rows is 100 cells, one more than allowed.
  ReadLimits cells;
  cells.maxUsedCells = 99;
  EXPECT_THROW_MSG(ReadXlsx(file, cells), rtl::EOleError,
                   prefix + "the used range of sheet \"Data\" (A1:A100) exceeds 99 cells");
  // The same field also bounds the file on disk. At 250000 the zipped file passed and its parts
  // failed; at 1000 the file itself is refused, before the total of its parts is reported.
  ReadLimits fileSize;
  fileSize.maxTotalBytes = 1000;
  EXPECT_THROW_MSG(ReadXlsx(file, fileSize), rtl::EOleError, prefix + "the file exceeds 1000 bytes");
  ReadLimits parts;
  parts.maxParts = 4;  // the workbook has five
  EXPECT_THROW_MSG(ReadXlsx(file, parts), rtl::EOleError, prefix + "it holds more than 4 parts");
  // With the default limits the same file reads in full, so the failures above came from the
  // limits alone.
  EXPECT_EQ(ReadXlsx(file)->sheets[0]->UsedRange().rows(), 100);

  const std::string csv = dir.write("wide.csv", "a,b,c\r\nd,e,f\r\n");
  // Two rows of three fields make 6 cells, one over the limit.
  ReadLimits five;
  five.maxUsedCells = 5;
  EXPECT_THROW_MSG(ReadCsv(csv, five), rtl::EOleError,
                   "Workbook \"" + csv + "\": its used range exceeds 5 cells");
}

TEST(XlsxReaderTest, RefusesWhatIsNotAWorkbook) {
  fwtest::TempDir dir;
  const std::string text = dir.write("text.xlsx", "just some text");
  EXPECT_THROW_MSG(ReadXlsx(text), rtl::EOleError,
                   "Workbook \"" + text + "\" cannot be opened: Not a zip archive");
  const std::string empty = dir.file("empty.xlsx");
  // A sound archive gets past opening and fails only when no workbook part is found, hence the
  // different wording.
  fwtest::WriteZip(empty, {{"readme.txt", "nothing"}});
  EXPECT_THROW_MSG(ReadXlsx(empty), rtl::EOleError, "Workbook \"" + empty + "\": it holds no workbook part");
  // The open quote takes in the line break as field text and runs to the end of the file.
  const std::string csv = dir.write("open.csv", "a,\"never closed\r\n");
  EXPECT_THROW_MSG(ReadCsv(csv), rtl::EOleError,
                   "Workbook \"" + csv + "\": a quoted field in row 1 is not closed");
}

TEST(XlsxReaderTest, CellReferencesRoundTrip) {
  // Columns count in base 26 with A as 1: AA is 26 + 1 = 27, and XFD is 24 x 676 + 6 x 26 + 4 =
  // 16384, the last column.
  const std::pair<const char*, std::pair<int, int>> refs[] = {
      {"A1", {1, 1}}, {"Z9", {9, 26}}, {"AA10", {10, 27}}, {"XFD1048576", {1048576, 16384}}};
  for (const auto& [text, pos] : refs) {
    std::int32_t row = 0, col = 0;
    EXPECT_TRUE(ParseCellRef(text, row, col)) << text;
    EXPECT_EQ(std::make_pair(int(row), int(col)), pos) << text;
    EXPECT_EQ(CellRefName(row, col), text);
  }
  // These include a leading zero, one column and one row past the end, letters after the row, and
  // the absolute form with dollar signs.
  for (const char* bad : {"", "A", "1", "A01", "XFE1", "A1048577", "A1B", "$A$1"}) {
    std::int32_t row = 0, col = 0;
    EXPECT_FALSE(ParseCellRef(bad, row, col)) << bad;
  }
  // A decoded underscore does not start another escape, and a group without four hex digits stays
  // as it is.
  EXPECT_EQ(DecodeEscapes("a_x0009_b_x005F_c_x00E9__xZZZZ_"), "a\tb_c\xC3\xA9_xZZZZ_");
}

// A text that looks like an escape, or holds control characters, reads back as written.
TEST(XlsxReaderTest, TextsThatLookLikeEscapesComeBackAsWritten) {
  fwtest::TempDir dir;
  // Written raw, the first text would read back as "A", so its underscore has to be escaped on
  // writing. The last lacks the closing underscore and is no escape. XML 1.0 does not allow the
  // character \x01, so it cannot be stored as it is.
  const std::string texts[] = {"_x0041_",       "a_x005F_b", "__x0041__", "_x00e9_ and _xZZZZ_",
                               "tab\there\x01", "_x0041"};
  auto book = NewWorkbook();
  // The 6 in both loops is the length of texts; a text added there is not tested until both are
  // raised.
  for (int i = 0; i < 6; ++i) book->sheets[0]->SetValue(i + 1, 1, std::string(texts[i]));
  const std::string file = dir.file("escapes.xlsx");
  WriteXlsx(*book, file);
  auto back = ReadXlsx(file);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TextAt(*back->sheets[0], i + 1, 1), texts[i]);
}

}  // namespace
}  // namespace automation
