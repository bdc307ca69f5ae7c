/*
 * Drives the spreadsheet server the way a late-bound client does: create the application, add or
 * open a workbook, then reach sheets, cells, fonts and columns by name through Variant. Saved
 * files are checked twice, once by reading their XML parts directly and once by opening them again
 * through the server, so that a mistake shared by writer and reader still shows. Each test creates
 * its own application and quits it at the end. An active workbook must exist before the helpers
 * Sheet1 and CellText are used.
 */
#include "platform/automation/SpreadsheetServer.h"

#include <pugixml.hpp>

#include "platform/automation/Object.h"
#include "platform/automation/ServerRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/automation/ZipParts.h"
#include "tests/support/TestSupport.h"

namespace automation {
namespace {

// What the saved file says about one cell's font, read from its XML parts directly.
struct SavedFont {
  bool bold = false, italic = false, underline = false;
  std::string rgb;
};

// Uses EXPECT because ASSERT works only in functions returning void; after a failed parse the
// lookups of the callers simply find no nodes. The document keeps its own copy of the text, so the
// local string may go.
pugi::xml_document ParsePart(const std::string& file, const std::string& part) {
  pugi::xml_document doc;
  std::string xml = fwtest::ReadZipPart(file, part);
  EXPECT_TRUE(doc.load_string(xml.c_str())) << part;
  return doc;
}

// Follows the chain of indexes in the file: the cell's s attribute picks an entry of cellXfs,
// whose fontId picks an entry of fonts. Both count from 0.
SavedFont SavedFontOf(const std::string& file, const std::string& ref) {
  pugi::xml_document sheet = ParsePart(file, "xl/worksheets/sheet1.xml");
  pugi::xml_node cell = sheet.select_node(("//c[@r='" + ref + "']").c_str()).node();
  EXPECT_TRUE(cell) << ref;
  pugi::xml_document styles = ParsePart(file, "xl/styles.xml");
  std::vector<pugi::xml_node> xfs, fonts;
  for (auto xf : styles.child("styleSheet").child("cellXfs").children("xf")) xfs.push_back(xf);
  for (auto font : styles.child("styleSheet").child("fonts").children("font")) fonts.push_back(font);
  // A cell without an s attribute uses format 0, hence the default.
  std::size_t xf = cell.attribute("s").as_uint(0);
  EXPECT_LT(xf, xfs.size());
  // at() throws if the index is bad, so a failed check above cannot lead to a read past the end.
  std::size_t fontId = xfs.at(xf).attribute("fontId").as_uint(0);
  EXPECT_LT(fontId, fonts.size());
  pugi::xml_node font = fonts.at(fontId);
  // Bold, italic and underline are judged by the element being there; a val attribute that
  // switches one off is not looked at.
  return SavedFont{bool(font.child("b")), bool(font.child("i")), bool(font.child("u")),
                   font.child("color").attribute("rgb").value()};
}

// One col element can cover several columns, from min to max inclusive. Returns -1 if none covers
// this column, meaning that no width was saved for it.
double SavedWidthOf(const std::string& file, int col) {
  pugi::xml_document sheet = ParsePart(file, "xl/worksheets/sheet1.xml");
  for (auto c : sheet.child("worksheet").child("cols").children("col"))
    if (c.attribute("min").as_int() <= col && col <= c.attribute("max").as_int())
      return c.attribute("width").as_double();
  return -1;
}

// Looks up the active workbook on every call, so after an Open or Close it gives the sheet of
// whichever workbook is active then.
Variant Sheet1(const Variant& app) {
  return app.Get("ActiveWorkbook").Get("WorkSheets", {Variant(1)});
}

// Cells answers with a range object, and AsString goes through that object's default value to get
// the text.
std::string CellText(const Variant& app, int row, int col) {
  return Sheet1(app).Get("Cells", {Variant(row), Variant(col)}).AsString();
}

TEST(SpreadsheetServerTest, SavesAWorkbookWithFormattedHeaderThatReadsBack) {
  fwtest::TempDir dir;
  const std::string file = dir.file("book.xlsx");
  Variant app = CreateOleObject(kSpreadsheetProgId);
  app.Get("Workbooks").Call("Add");
  Variant sheet = Sheet1(app);
  sheet.Put("Cells", {Variant(1), Variant(1)}, Variant("Name"));
  // Split after \x9F because the e that follows would be read as another hex digit.
  sheet.Put("Cells", {Variant(1), Variant(2)},
            Variant("Gr\xC3\xB6\xC3\x9F"
                    "e"));
  // The font stays tied to its cell: what is put here has to turn up in the saved file for A1, and
  // not for B1.
  Variant font = sheet.Get("Cells", {Variant(1), Variant(1)}).Get("Font");
  font.Put("Bold", Variant(true));
  font.Put("Italic", Variant(true));
  font.Put("Underline", Variant(true));
  font.Put("Color", Variant(8388608));
  sheet.Put("Cells", {Variant(2), Variant(1)}, Variant("a much longer text"));
  sheet.Put("Cells", {Variant(3), Variant(2)}, Variant(12.5));
  sheet.Put("Cells", {Variant(3), Variant(3)}, Variant("line one\r\nline two"));
  // Has to come after the cells are filled, since the width is worked out from the texts present
  // at the time of the call.
  sheet.Get("Columns", {Variant(1)}).Call("AutoFit");
  app.Get("ActiveWorkbook").Call("SaveAs", {Variant(file)});
  app.Get("ActiveWorkbook").Call("Close");
  app.Call("Quit");

  // The file itself: the header cell's font, and only that cell's.
  SavedFont header = SavedFontOf(file, "A1");
  EXPECT_TRUE(header.bold);
  EXPECT_TRUE(header.italic);
  EXPECT_TRUE(header.underline);
  EXPECT_EQ(header.rgb, "FF000080");  // 8388608 is blue 128 with red in the lowest byte
  SavedFont plain = SavedFontOf(file, "B1");
  EXPECT_FALSE(plain.bold || plain.italic || plain.underline);
  // The bounds leave room for some padding without fixing the exact formula, which the test on
  // fitting columns checks.
  EXPECT_GE(SavedWidthOf(file, 1), 18.0);  // the longest text of column A has 18 characters
  EXPECT_LT(SavedWidthOf(file, 1), 25.0);
  EXPECT_EQ(SavedWidthOf(file, 2), -1);  // never fitted

  // And through Open, as the dictionary reads it.
  Variant again = CreateOleObject(kSpreadsheetProgId);
  // A new application, so the values below can only have come from the file.
  again.Get("Workbooks").Call("Open", {Variant(file)});
  EXPECT_EQ(CellText(again, 1, 1), "Name");
  EXPECT_EQ(CellText(again, 1, 2),
            "Gr\xC3\xB6\xC3\x9F"
            "e");
  EXPECT_EQ(CellText(again, 2, 1), "a much longer text");
  EXPECT_EQ(CellText(again, 3, 2), "12.5");
  // The CR LF inside the cell has to survive the trip through XML, where a parser turns a raw CR
  // LF into a single LF.
  EXPECT_EQ(CellText(again, 3, 3), "line one\r\nline two");
  EXPECT_EQ(CellText(again, 2, 2), "");
  Variant readFont = Sheet1(again).Get("Cells", {Variant(1), Variant(1)}).Get("Font");
  EXPECT_TRUE(readFont.Get("Bold").AsBoolean());
  EXPECT_TRUE(readFont.Get("Underline").AsBoolean());
  EXPECT_EQ(readFont.Get("Color").AsInteger(), 8388608);
  EXPECT_FALSE(Sheet1(again).Get("Cells", {Variant(1), Variant(2)}).Get("Font").Get("Bold").AsBoolean());
  EXPECT_EQ(Sheet1(again).Get("Columns", {Variant(1)}).Get("ColumnWidth").AsDouble(), SavedWidthOf(file, 1));
  again.Call("Quit");
}

// One sheet layout and the used range expected from it: first row, first column, then the number
// of rows and columns.
struct UsedCase {
  const char* name;
  std::vector<std::pair<int, int>> cells;  // cells given a value
  std::pair<int, int> formattedOnly;       // a cell given only a font; {0, 0} for none
  int row, col, rows, cols;
};

// The range is the smallest block around all used cells. Values in B3 and D5 give rows 3 to 5 and
// columns 2 to 4, so 3 by 3. A value in B2 with a font in A6 gives rows 2 to 6 and columns 1 to 2,
// so 5 by 2. An empty sheet still starts at row 1, column 1, but counts 0 of each.
TEST(SpreadsheetServerTest, UsedRangeCountsFromItsFirstCell) {
  const UsedCase cases[] = {
      {"empty sheet", {}, {0, 0}, 1, 1, 0, 0},
      {"one cell at A1", {{1, 1}}, {0, 0}, 1, 1, 1, 1},
      {"block B3:D5", {{3, 2}, {5, 4}}, {0, 0}, 3, 2, 3, 3},
      {"font alone counts", {{2, 2}}, {6, 1}, 2, 1, 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant app = CreateOleObject(kSpreadsheetProgId);
    app.Get("Workbooks").Call("Add");
    for (auto [r, col] : c.cells) Sheet1(app).Put("Cells", {Variant(r), Variant(col)}, Variant("x"));
    // Rows count from 1, so a first number of 0 can stand for no cell.
    if (c.formattedOnly.first)
      Sheet1(app)
          .Get("Cells", {Variant(c.formattedOnly.first), Variant(c.formattedOnly.second)})
          .Get("Font")
          .Put("Italic", Variant(true));
    Variant used = Sheet1(app).Get("UsedRange");
    // Select must be accepted and leave the range's position and size as they were.
    used.Call("Select");
    EXPECT_EQ(used.Get("Row").AsInteger(), c.row);
    EXPECT_EQ(used.Get("Column").AsInteger(), c.col);
    EXPECT_EQ(used.Get("Rows").Get("Count").AsInteger(), c.rows);
    EXPECT_EQ(used.Get("Columns").Get("Count").AsInteger(), c.cols);
    app.Call("Quit");
  }
}

TEST(SpreadsheetServerTest, CellsReadAsText) {
  Variant app = CreateOleObject(kSpreadsheetProgId);
  app.Get("Workbooks").Call("Add");
  Variant sheet = Sheet1(app);
  // Text is kept as given, so "007" keeps its zeros. An empty value and an empty string both read
  // back as "".
  const std::pair<Variant, const char*> values[] = {{Variant(3), "3"},       {Variant(-0.125), "-0.125"},
                                                    {Variant(true), "True"}, {Variant("007"), "007"},
                                                    {Variant(""), ""},       {Variant(), ""}};
  int row = 1;
  for (const auto& [value, text] : values) {
    sheet.Put("Cells", {Variant(row), Variant(1)}, value);
    EXPECT_EQ(CellText(app, row, 1), text) << row;
    ++row;
  }
  // Putting an empty value removes the cell again.
  sheet.Put("Cells", {Variant(1), Variant(1)}, Variant());
  EXPECT_EQ(sheet.Get("Cells", {Variant(1), Variant(1)}).Get("Value").kind(), Variant::Kind::Empty);
  // Row 1 was the first used row. A result of 2 shows that the cell is gone and not merely blank,
  // since even a font alone would keep it in the used range.
  EXPECT_EQ(sheet.Get("UsedRange").Get("Row").AsInteger(), 2);
}

TEST(SpreadsheetServerTest, SavesAndOpensCommaSeparatedText) {
  fwtest::TempDir dir;
  // The upper-case extension checks that the format is chosen without regard to case.
  const std::string file = dir.file("book.CSV");
  Variant app = CreateOleObject(kSpreadsheetProgId);
  app.Get("Workbooks").Call("Add");
  Variant sheet = Sheet1(app);
  sheet.Put("Cells", {Variant(1), Variant(1)}, Variant("plain"));
  sheet.Put("Cells", {Variant(1), Variant(3)}, Variant("a, \"quoted\"\r\nline"));
  sheet.Put("Cells", {Variant(2), Variant(2)}, Variant(" padded "));
  app.Get("ActiveWorkbook").Call("SaveAs", {Variant(file)});
  // Each row is filled up to the widest one, so row 2 ends with a comma for its empty third field.
  // Fields with a comma, quote or line break are quoted, as are those with blanks at the ends, and
  // inner quotes are doubled.
  EXPECT_EQ(fwtest::readFile(file), "plain,,\"a, \"\"quoted\"\"\r\nline\"\r\n,\" padded \",\r\n");
  // Open adds a second workbook and makes it the active one, so the reads below see the file and
  // not the sheet that was typed in. The count of 2 further down confirms that the first is still
  // open.
  app.Get("Workbooks").Call("Open", {Variant(file)});
  EXPECT_EQ(CellText(app, 1, 1), "plain");
  EXPECT_EQ(CellText(app, 1, 2), "");
  EXPECT_EQ(CellText(app, 1, 3), "a, \"quoted\"\r\nline");
  EXPECT_EQ(CellText(app, 2, 2), " padded ");
  EXPECT_EQ(Sheet1(app).Get("UsedRange").Get("Columns").Get("Count").AsInteger(), 3);
  EXPECT_EQ(app.Get("Workbooks").Get("Count").AsInteger(), 2);
  app.Call("Quit");
}

TEST(SpreadsheetServerTest, MisuseRaisesErrorsNamingTheMember) {
  fwtest::TempDir dir;
  Variant app = CreateOleObject(kSpreadsheetProgId);
  // With no workbook open, ActiveWorkbook itself succeeds and gives an empty value; the error
  // comes from the next step, which needs an object.
  EXPECT_THROW_MSG(app.Get("ActiveWorkbook").Get("WorkSheets", {Variant(1)}), rtl::EOleError,
                   "Object required, got an empty value");
  Variant book = app.Get("Workbooks").Call("Add");
  Variant sheet = book.Get("Worksheets", {Variant(1)});
  EXPECT_THROW_MSG(book.Get("Worksheets", {Variant(2)}), rtl::EOleError,
                   "\"Worksheets\" of Workbook: index 2 is out of range");
  EXPECT_THROW_MSG(book.Call("Protect"), rtl::EOleError, "Unknown name \"Protect\" for Workbook");
  EXPECT_THROW_MSG(sheet.Get("Cells", {Variant(0), Variant(1)}), rtl::EOleError,
                   "\"Cells\" of Worksheet: row 0 is out of range");
  // The last valid column is 16384, so this is the first one beyond it.
  EXPECT_THROW_MSG(sheet.Get("Cells", {Variant(1), Variant(16385)}), rtl::EOleError,
                   "\"Cells\" of Worksheet: column 16385 is out of range");
  EXPECT_THROW_MSG(
      sheet.Put("Cells", {Variant("A"), Variant(1)}, Variant("x")), rtl::EOleError,
      "\"Cells\" of Worksheet: argument 1: Type mismatch: the text \"A\" does not convert to an integer");
  EXPECT_THROW_MSG(sheet.Get("Cells", {Variant(1), Variant(1)}).Call("AutoFit"), rtl::EOleError,
                   "\"AutoFit\" of Range: only columns can be fitted (use Columns or EntireColumn)");
  Variant font = sheet.Get("Cells", {Variant(1), Variant(1)}).Get("Font");
  // A colour is three bytes, at most 16777215; this is one more.
  EXPECT_THROW_MSG(font.Put("Color", Variant(16777216)), rtl::EOleError,
                   "\"Color\" of Font: colour 16777216 is out of range");
  EXPECT_THROW_MSG(font.Put("Underline", Variant(4)), rtl::EOleError,
                   "\"Underline\" of Font: underline style 4 is not supported");
  // Columns names the whole column with all its rows, used or not, which puts it over the limit on
  // cells changed at once.
  EXPECT_THROW_MSG(sheet.Get("Columns", {Variant(1)}).Get("Font").Put("Bold", Variant(true)), rtl::EOleError,
                   "\"Bold\" of Font: a range of more than 65536 cells cannot be changed at once");
  EXPECT_THROW_MSG(sheet.Put("Cells", {Variant(1), Variant(1)}, Variant(std::string(32768, 'x'))),
                   rtl::EOleError, "\"Cells\" of Worksheet: a cell holds at most 32767 characters");
  const std::string missing = dir.file("no/such/folder/book.xlsx");
  EXPECT_THROW_MSG(book.Call("SaveAs", {Variant(missing)}), rtl::EOleError,
                   "Workbook \"" + missing + "\" cannot be saved: No such file or directory");
  // The byte 0xFF cannot occur in UTF-8. The cell accepts it, and the save reports it with the
  // cell's name, B2.
  sheet.Put("Cells", {Variant(2), Variant(2)},
            Variant("\xFF"
                    "ad"));
  EXPECT_THROW_MSG(book.Call("SaveAs", {Variant(dir.file("bad.xlsx"))}), rtl::EOleError,
                   "Workbook \"" + dir.file("bad.xlsx") +
                       "\" cannot be saved: cell B2 of sheet \"Sheet1\" "
                       "holds text that is not UTF-8");
  // A refused save must not leave a partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("bad.xlsx")));
  EXPECT_THROW_MSG(app.Get("Workbooks").Call("Open", {Variant(dir.file("none.xlsx"))}), rtl::EOleError,
                   "Workbook \"" + dir.file("none.xlsx") + "\" cannot be opened: No such file");

  // Closing comes last because it ends the use of sheet: the Variant still holds its object, but
  // each request now raises an error. Quit does the same to the application.
  book.Call("Close");
  EXPECT_THROW_MSG(sheet.Get("UsedRange"), rtl::EOleError, "Worksheet: the workbook has been closed");
  EXPECT_EQ(app.Get("ActiveWorkbook").kind(), Variant::Kind::Empty);
  app.Call("Quit");
  EXPECT_THROW_MSG(app.Get("Workbooks"), rtl::EOleError, "Application: the application has quit");
}

TEST(SpreadsheetServerTest, ColumnsFitThroughEveryWayOfNamingThem) {
  Variant app = CreateOleObject(kSpreadsheetProgId);
  app.Get("Workbooks").Call("Add");
  Variant sheet = Sheet1(app);
  sheet.Put("Cells", {Variant(2), Variant(2)}, Variant("four"));
  sheet.Put("Cells", {Variant(3), Variant(3)}, Variant("eleven char"));
  sheet.Put("Cells", {Variant(1), Variant(5)}, Variant("0123456789012345678"));
  sheet.Get("Cells", {Variant(1), Variant(5)}).Get("Font").Put("Bold", Variant(true));
  // Asks the sheet anew each time, so it sees the width after the latest fit.
  auto width = [&](int col) { return sheet.Get("Columns", {Variant(col)}).Get("ColumnWidth").AsDouble(); };

  // Used cells are B2, C3 and E1, so the range runs from column B to E and its index 1 means B.
  // The width is the text length plus 1: "four" gives 5, and C must stay at the default.
  sheet.Get("UsedRange").Get("Columns", {Variant(1)}).Call("AutoFit");  // column B, the used range's first
  EXPECT_EQ(width(2), 5.0);
  EXPECT_EQ(width(3), kDefaultColumnWidth);
  // C9 is empty, but EntireColumn widens the range to all of C, where "eleven char" gives 11 + 1 =
  // 12.
  sheet.Get("Cells", {Variant(9), Variant(3)}).Get("EntireColumn").Call("AutoFit");
  EXPECT_EQ(width(3), 12.0);
  sheet.Get("UsedRange").Get("Columns").Call("AutoFit");
  // 19 characters at 1.1 each plus 1 make 21.9, compared with a tolerance because 1.1 has no exact
  // binary form.
  EXPECT_NEAR(width(5), 19 * 1.1 + 1, 1e-9);  // bold text is wider
  EXPECT_EQ(width(4), kDefaultColumnWidth);   // a column without text keeps its width
  app.Call("Quit");
}

TEST(SpreadsheetServerTest, ApplicationFlagsAreKept) {
  Variant app = CreateOleObject(kSpreadsheetProgId);
  EXPECT_FALSE(app.Get("Visible").AsBoolean());
  EXPECT_TRUE(app.Get("DisplayAlerts").AsBoolean());
  app.Put("Visible", Variant(true));
  app.Put("displayalerts", Variant(false));
  EXPECT_TRUE(app.Get("Visible").AsBoolean());
  EXPECT_FALSE(app.Get("DisplayAlerts").AsBoolean());
  // The faulty input of a Put is called "value" in the message, where a call would give an
  // argument number.
  EXPECT_THROW_MSG(
      app.Put("Visible", Variant("maybe")), rtl::EOleError,
      "\"Visible\" of Application: value: Type mismatch: the text \"maybe\" does not convert to a "
      "Boolean");
  app.Call("Quit");
}

// New workbooks are named by number. With Book2 closed, Book1 is the last one still open and
// becomes active. Item also finds a workbook by name, in any case.
TEST(SpreadsheetServerTest, ClosingTheActiveWorkbookActivatesTheLastOpenOne) {
  Variant app = CreateOleObject(kSpreadsheetProgId);
  Variant first = app.Get("Workbooks").Call("Add");
  Variant second = app.Get("Workbooks").Call("Add");
  EXPECT_EQ(app.Get("ActiveWorkbook").Get("Name").AsString(), "Book2");
  second.Call("Close");
  EXPECT_EQ(app.Get("ActiveWorkbook").Get("Name").AsString(), "Book1");
  EXPECT_EQ(app.Get("Workbooks").Get("Item", {Variant("book1")}).Get("Name").AsString(), "Book1");
  app.Call("Quit");
}

}  // namespace
}  // namespace automation
