/*
 * Runs a dictionary through spreadsheet export and import and checks both ends: the entries and
 * columns of the dictionary, and the cells, fonts and widths of the workbook. Input workbooks are
 * built by driving the automation server directly, and exported files are read back with the xlsx
 * reader, so neither check relies on the code under test. Where the order of calls or a failure
 * matters, a journalling server stands in and records each access, or fails at a chosen one. It
 * has to be created after the input workbook is made and before the export or import starts. The
 * office check at the end sends an export through a real office suite and is skipped where none is
 * installed.
 */
#include "localiser/SpreadsheetFormat.h"
#include "localiser/ExchangeFormats.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/automation/ServerRegistry.h"
#include "platform/automation/SpreadsheetServer.h"
#include "platform/automation/WorkbookFiles.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "tests/localiser/AutomationJournal.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/platform/automation/OfficeRun.h"
#include "tests/support/TestSupport.h"

namespace {

using automation::Variant;
using fwtest::Add;
using fwtest::AddColumn;
using fwtest::CheckInvariants;
using fwtest::EntryTexts;
using Strings = std::vector<std::string>;

class SpreadsheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    // The sample texts and expected bytes are written in code page 1252, for example \xD6 for the
    // umlaut and \x80 for the euro sign. Under another code page the conversions to and from UTF-8
    // would give other bytes. The assertion stops the test here if the page cannot be set.
    ASSERT_TRUE(rtl::SetAnsiCodePage(1252));
  }
  // Undoes both settings made in SetUp, so that a later test does not inherit the code page or the
  // empty argument list.
  void TearDown() override {
    rtl::ResetAnsiCodePage();
    rtl::ClearProgramOverrides();
  }

  // English, German (with an umlaut in code page 1252) and a remark column.
  void FillSample(TItemSession& d) {
    AddColumn(d, "English");
    AddColumn(d, "German");
    // The third argument makes this a remark column. A workbook has no place for that mark, so an
    // import brings the column back as an ordinary language.
    AddColumn(d, "Remark", true);
    Add(d, {"Open",
            "\xD6"
            "ffnen",
            ""});
    // The entries cover a gap at the end, in the middle and at the start of a row, and line breaks
    // inside a text.
    Add(d, {"Save", "", "keep short"});
    Add(d, {"", "nur Deutsch", ""});
    Add(d, {"Two\r\nlines", "Zwei\r\nZeilen", ""});
  }

  // Lists the names in column order, so comparing two results also compares the order of the
  // columns.
  static Strings Names(TItemSession& d) {
    Strings out;
    for (int i = 0; i < d.GetLanguageCount(); ++i) out.push_back(d.GetLanguages()->Language(i)->Name);
    return out;
  }
  // Gives one list of texts per entry, in index order, with one text per column.
  static std::vector<Strings> Entries(TItemSession& d) {
    std::vector<Strings> out;
    for (int e = 0; e < d.EntryCount(); ++e) out.push_back(EntryTexts(d, *d.GetEntry(e)));
    return out;
  }
  // An absent cell and a cell with empty text both give "". Tests that must tell them apart call
  // Find and compare with nullptr.
  static std::string Text(const automation::Sheet& sheet, int row, int col) {
    const automation::Cell* cell = sheet.Find(row, col);
    return cell ? automation::CellText(cell->value) : std::string();
  }

  // Builds a workbook through the server: cells given as (row, col, value).
  struct Put {
    int row, col;
    Variant value;
  };
  // Cells that are not listed stay absent, which is how the tests make gaps. The calls go to
  // whichever server is registered at that moment, so a test with a journal builds its workbook
  // first to keep these calls out of the record.
  static void MakeWorkbook(const std::string& file, const std::vector<Put>& cells) {
    Variant app = automation::CreateOleObject(kSpreadsheetServerName);
    app.Get("Workbooks").Call("Add");
    Variant sheet = app.Get("ActiveWorkbook").Get("WorkSheets", {Variant(1)});
    for (const auto& p : cells) sheet.Put("Cells", {Variant(p.row), Variant(p.col)}, p.value);
    app.Get("ActiveWorkbook").Call("SaveAs", {Variant(file)});
    app.Call("Quit");
  }

  fwtest::TempDir dir_;
};

TEST_F(SpreadsheetTest, ExportAndImportIntoAnEmptyDictionaryKeepColumnsAndEntries) {
  TItemSession source;
  FillSample(source);
  const std::string file = dir_.file("dict.xlsx");
  source.ExportByKind(file, kExportSpreadsheet);

  TItemSession target;
  target.ImportByKind(file, kImportSpreadsheet);
  EXPECT_EQ(Names(target), Names(source));
  EXPECT_EQ(Entries(target), Entries(source));
  EXPECT_EQ(CheckInvariants(target), "");
  // An import counts as a change to the dictionary, even when it starts from an empty one.
  EXPECT_TRUE(target.Modified);
  // Columns made by the import: caption as name, numbered language columns, tag "-Name:>".
  for (int i = 0; i < target.GetLanguageCount(); ++i) {
    const TLanguage& lang = *target.GetLanguages()->Language(i);
    EXPECT_EQ(lang.Caption, lang.Name);
    EXPECT_EQ(lang.Tag, "-" + lang.Name + ":>");
    EXPECT_TRUE(lang.Numbered);
    // Holds for the third column too, although it was a remark column in the source.
    EXPECT_FALSE(lang.IsRemark);
  }
}

TEST_F(SpreadsheetTest, TheWrittenFileHasTheHeaderFormatAndOneRowPerEntry) {
  TItemSession d;
  FillSample(d);
  const std::string file = dir_.file("dict.xlsx");
  d.ExportSpreadsheet(file);

  // Reads the saved file directly, without the server that wrote it.
  auto book = automation::ReadXlsx(file);
  const automation::Sheet& sheet = *book->sheets.at(0);
  for (int c = 1; c <= 3; ++c) {
    const automation::Cell* header = sheet.Find(1, c);
    ASSERT_NE(header, nullptr) << c;
    EXPECT_TRUE(header->font.bold && header->font.italic && header->font.underline) << c;
    EXPECT_EQ(header->font.color, kSpreadsheetHeaderColor) << c;
    EXPECT_GT(sheet.ColumnWidth(c), 0) << c;
    // A width that is positive and not the default shows that the column was fitted to its
    // contents.
    EXPECT_NE(sheet.ColumnWidth(c), automation::kDefaultColumnWidth) << c;
  }
  EXPECT_EQ(Text(sheet, 1, 2), "German");
  EXPECT_EQ(Text(sheet, 2, 2),
            "\xC3\x96"
            "ffnen");  // UTF-8 in the workbook
  // The header format must not spread to the entry rows.
  EXPECT_FALSE(sheet.Find(2, 1)->font.bold);
  // The second entry has no German text: the cell stays empty and the row is its own.
  EXPECT_EQ(Text(sheet, 3, 1), "Save");
  // An empty text writes no cell at all, which a comparison with "" would not show.
  EXPECT_EQ(sheet.Find(3, 2), nullptr);
  EXPECT_EQ(Text(sheet, 3, 3), "keep short");
  EXPECT_EQ(sheet.Find(4, 1), nullptr);
  EXPECT_EQ(Text(sheet, 4, 2), "nur Deutsch");
  EXPECT_EQ(Text(sheet, 5, 1), "Two\r\nlines");  // line breaks as they are
  // One header row and four entries end at row 5, so the line breaks in the last entry did not
  // spill into further rows.
  EXPECT_EQ(sheet.UsedRange().row2, 5);
}

TEST_F(SpreadsheetTest, ExportMakesTheCallsInOrder) {
  TItemSession d;
  AddColumn(d, "English");
  AddColumn(d, "German");
  Add(d, {"Yes", ""});
  // Must exist before the export asks for the application, or the calls would go to the ordinary
  // server.
  fwtest::JournalledSpreadsheet server;
  const std::string file = dir_.file("order.xlsx");
  d.ExportSpreadsheet(file);

  // Each header cell gets its text first and then four font settings. The single entry has no
  // German text, so row 2 has one write, to column 1. AutoFit follows the last cell, once for each
  // of the two columns, and the workbook is saved before it is closed.
  const Strings expected = {"get Workbooks",
                            "call Add",
                            "put Cells(1, 1) = English",
                            "put Bold = True",
                            "put Italic = True",
                            "put Underline = True",
                            "put Color = 8388608",
                            "put Cells(1, 2) = German",
                            "put Bold = True",
                            "put Italic = True",
                            "put Underline = True",
                            "put Color = 8388608",
                            "put Cells(2, 1) = Yes",
                            "call AutoFit",
                            "call AutoFit",
                            "call SaveAs(" + file + ")",
                            "call Close",
                            "call Quit"};
  // Keeps the journal lines that begin with one of these prefixes. The steps through
  // ActiveWorkbook and WorkSheets are left out here and counted below.
  EXPECT_EQ(server.journal->Only({"get Workbooks", "call", "put"}), expected);
  EXPECT_EQ(server.journal->lines.front(), "get Workbooks");
  // Each access walks from the application to the first sheet.
  EXPECT_EQ(server.journal->Calls("get WorkSheets(1)"), server.journal->Calls("get WorkSheets"));
  // Reaching a sheet takes one ActiveWorkbook access each time. The two left over are accesses
  // that do not go on to a sheet.
  EXPECT_EQ(server.journal->Calls("get ActiveWorkbook"), server.journal->Calls("get WorkSheets") + 2);
  EXPECT_EQ(server.journal->Calls("get Columns(1)"), 1);
}

TEST_F(SpreadsheetTest, AnEmptyDictionarySavesAnEmptySheetWithoutFitting) {
  TItemSession d;
  fwtest::JournalledSpreadsheet server;
  const std::string file = dir_.file("empty.xlsx");
  d.ExportByKind(file, kExportSpreadsheet);
  // With no columns there is nothing to fit, yet the workbook is still saved and can be imported
  // again.
  EXPECT_EQ(server.journal->Calls("call AutoFit"), 0);
  EXPECT_TRUE(automation::ReadXlsx(file)->sheets.at(0)->cells().empty());

  TItemSession back;
  back.ImportSpreadsheet(file);
  EXPECT_EQ(back.GetLanguageCount(), 0);
  EXPECT_EQ(back.EntryCount(), 0);
}

TEST_F(SpreadsheetTest, ImportMakesTheCallsInOrder) {
  const std::string file = dir_.file("in.xlsx");
  MakeWorkbook(file, {{1, 1, Variant("English")}, {2, 1, Variant("Yes")}});
  TItemSession d;
  fwtest::JournalledSpreadsheet server;
  d.ImportSpreadsheet(file);
  // The filter hides the reads of single cells, which fall between the calls shown. The two Count
  // reads happen once per import, not once per row.
  const Strings expected = {
      "call Open(" + file + ")", "call Select", "get Count", "get Count", "call Close", "call Quit"};
  EXPECT_EQ(server.journal->Only({"call", "get Count"}), expected);
  EXPECT_EQ(Entries(d), (std::vector<Strings>{{"Yes"}}));
}

struct ImportCase {
  const char* name;
  Strings existing;  // columns of the dictionary before the import
  // Row, column and value, counted from 1. Tuples are used because Put is a protected type of the
  // fixture, which a struct outside it cannot name.
  std::vector<std::tuple<int, int, Variant>> cells;
  Strings columns;
  std::vector<Strings> entries;
  const char* emptyTag;  // the Tag of the column with an empty name, when one is made
};

TEST_F(SpreadsheetTest, ImportEdgeCases) {
  // Two cases show how columns with the same name share one target. With empty headers in columns
  // 2 and 4, row 2 first stores "a" and then "b" in the column named "", which leaves "b". With
  // "English" in column 1 and "english" in column 3, row 2 ends as "third". In row 3 the empty
  // cell of column 3 replaces "lost" with "", so the entry is {"", "drei"}.
  const ImportCase cases[] = {
      {"header in other letter case",
       {"English"},
       {{1, 1, Variant("ENGLISH")}, {1, 2, Variant("German")}, {2, 1, Variant("Yes")}, {2, 2, Variant("Ja")}},
       {"English", "German"},
       {{"Yes", "Ja"}},
       nullptr},
      {"empty header cells make one column",
       {},
       {{1, 1, Variant("English")},
        {1, 3, Variant("X")},
        {2, 2, Variant("a")},
        {2, 4, Variant("b")},
        {2, 3, Variant("c")}},
       {"English", "", "X"},
       {{"", "b", "c"}},
       "-:>"},
      {"header row only",
       {"German"},
       {{1, 1, Variant("English")}, {1, 2, Variant("German")}},
       {"German", "English"},
       {},
       nullptr},
      {"duplicate headers: the later column wins, even when empty",
       {},
       {{1, 1, Variant("English")},
        {1, 2, Variant("German")},
        {1, 3, Variant("english")},
        {2, 1, Variant("first")},
        {2, 2, Variant("zwei")},
        {2, 3, Variant("third")},
        {3, 1, Variant("lost")},
        {3, 2, Variant("drei")}},
       {"English", "German"},
       {{"third", "zwei"}, {"", "drei"}},
       nullptr},
      {"used range from B2 is read from A1 for its own size",
       {},
       {{2, 2, Variant("x")}, {3, 3, Variant("never read")}},
       {""},
       {{"x"}},
       "-:>"},
      {"numbers read as text, empty rows add nothing",
       {},
       {{1, 1, Variant(2024)}, {2, 1, Variant(12.5)}, {4, 1, Variant(true)}},
       {"2024"},
       {{"12.5"}, {"True"}},
       nullptr},
      {"UTF-8 comes back in the code page",
       {},
       {{1, 1,
         Variant("Fran\xC3\xA7"
                 "ais")},
        {2, 1, Variant("\xC3\xA0 bient\xC3\xB4t \xE2\x82\xAC \xE2\x88\x9E")}},
       {"Fran\xE7"
        "ais"},
       {{"\xE0 bient\xF4t \x80 ?"}},
       nullptr},
  };
  // In the code page case the euro sign becomes the single byte \x80, while the infinity sign has
  // no place in code page 1252 and becomes "?". In the number case row 3 is empty, and the import
  // goes on to row 4 without adding an entry for the gap.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir_.file("case.xlsx");
    std::vector<Put> puts;
    for (const auto& [r, col, v] : c.cells) puts.push_back({r, col, v});
    MakeWorkbook(file, puts);
    TItemSession d;
    for (const auto& name : c.existing) AddColumn(d, name);
    // The used range supplies a size, not a starting point. With cells at B2 and C3 it is two rows
    // by two columns, so A1:B2 is read: both headers are empty, "x" is found at B2, and C3 lies
    // outside.
    d.ImportSpreadsheet(file);
    EXPECT_EQ(Names(d), c.columns);
    EXPECT_EQ(Entries(d), c.entries);
    EXPECT_EQ(CheckInvariants(d), "");
    if (c.emptyTag) {
      // The tag is built as "-", the name and ":>", so an empty name gives "-:>".
      int i = d.GetLanguages()->IndexOf("");
      ASSERT_NE(i, -1);
      EXPECT_EQ(d.GetLanguages()->Language(i)->Tag, c.emptyTag);
    }
  }
}

TEST_F(SpreadsheetTest, FailuresWhileExporting) {
  struct Case {
    const char* name;
    const char* failAt;
    // The number of matching accesses let through before the failure. With "put Cells" and 1, the
    // header "English" is written and the write of "German" fails.
    int skip;
    bool reachesCaller;
    Strings endCalls;     // the calls from SaveAs on
    Strings savedHeader;  // row 1 of the saved file; empty when none was saved
  };
  // A failure while cells are being filled ends the filling, but the workbook is still saved,
  // closed and left with what it had. The font case stops after the text of the first header, so
  // "German" is missing there as well. A failure in Add or SaveAs goes to the caller instead, and
  // no Close or Quit follows it.
  const Case cases[] = {
      {"Add fails", "call Add", 0, true, {}, {}},
      {"a cell write fails",
       "put Cells",
       1,
       false,
       {"call SaveAs", "call Close", "call Quit"},
       {"English", ""}},
      {"a font fails", "put Italic", 0, false, {"call SaveAs", "call Close", "call Quit"}, {"English", ""}},
      {"SaveAs fails", "call SaveAs", 0, true, {"call SaveAs"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TItemSession d;
    AddColumn(d, "English");
    AddColumn(d, "German");
    Add(d, {"Yes", "Ja"});
    // A new server for each case starts with an empty journal and a clear failure flag.
    fwtest::JournalledSpreadsheet server;
    server.journal->failPrefix = c.failAt;
    server.journal->failSkip = c.skip;
    // Each case has its own file name, so a file saved by an earlier case cannot upset the check
    // that none exists.
    const std::string file = dir_.file(std::string(c.name) + ".xlsx");
    std::string failedLine;
    try {
      d.ExportSpreadsheet(file);
      EXPECT_FALSE(c.reachesCaller);
    } catch (const rtl::EOleError& e) {
      EXPECT_TRUE(c.reachesCaller) << e.what();
      failedLine = e.what();
    }
    EXPECT_TRUE(server.journal->failed);
    if (c.reachesCaller) {
      // A result of 0 from rfind with start position 0 means that the message begins with this
      // text.
      EXPECT_EQ(failedLine.rfind(std::string("injected failure at ") + c.failAt, 0), 0u) << failedLine;
    }
    Strings end;
    // Cuts the arguments off, since the SaveAs line carries the path of the file.
    for (const auto& line : server.journal->Only({"call SaveAs", "call Close", "call Quit"}))
      end.push_back(line.substr(0, line.find('(')));
    EXPECT_EQ(end, c.endCalls);
    if (c.savedHeader.empty()) {
      EXPECT_FALSE(std::filesystem::exists(file));
    } else {
      auto sheet = automation::ReadXlsx(file)->sheets.at(0);
      EXPECT_EQ((Strings{Text(*sheet, 1, 1), Text(*sheet, 1, 2)}), c.savedHeader);
      EXPECT_EQ(sheet->Find(2, 1), nullptr);  // the rest was skipped
    }
  }
}

TEST_F(SpreadsheetTest, FailuresWhileImporting) {
  const std::string file = dir_.file("in.xlsx");
  MakeWorkbook(file, {{1, 1, Variant("English")},
                      {1, 2, Variant("German")},
                      {2, 1, Variant("one")},
                      {3, 1, Variant("two")},
                      {4, 1, Variant("three")}});
  {
    SCOPED_TRACE("a cell read fails: what was read stays, the workbook is closed");
    TItemSession d;
    fwtest::JournalledSpreadsheet server;
    // Row 3 has already given "two" from its first column when the read of the second fails. The
    // unfinished row is dropped whole, row 4 is never reached, and the entry from row 2 stays.
    server.journal->failPrefix = "get Cells(3, 2)";
    d.ImportSpreadsheet(file);
    EXPECT_TRUE(server.journal->failed);
    EXPECT_EQ(Names(d), (Strings{"English", "German"}));
    EXPECT_EQ(Entries(d), (std::vector<Strings>{{"one", ""}}));
    EXPECT_EQ(server.journal->Calls("call Close"), 1);
    EXPECT_EQ(server.journal->Calls("call Quit"), 1);
  }
  {
    SCOPED_TRACE("Open fails: the error reaches the caller and the application is not asked to quit");
    TItemSession d;
    fwtest::JournalledSpreadsheet server;
    const std::string missing = dir_.file("missing.xlsx");
    EXPECT_THROW_MSG(d.ImportSpreadsheet(missing), rtl::EOleError,
                     "Workbook \"" + missing + "\" cannot be opened: No such file");
    EXPECT_EQ(server.journal->Calls("call Quit"), 0);
    EXPECT_EQ(d.GetLanguageCount(), 0);
  }
  {
    SCOPED_TRACE("a workbook past the reader's limits is refused at Open");
    const std::string huge = dir_.file("huge.xlsx");
    // The limit applies to the area of the used range, not to the filled cells. Two cells in
    // opposite corners span 1048576 rows by 16384 columns, about 17 thousand million cells.
    MakeWorkbook(huge, {{1, 1, Variant("English")}, {1048576, 16384, Variant("far")}});
    TItemSession d;
    EXPECT_THROW_MSG(d.ImportSpreadsheet(huge), rtl::EOleError,
                     "Workbook \"" + huge +
                         "\": the used range of sheet \"Sheet1\" (A1:XFD1048576) exceeds 2000000 cells");
    EXPECT_EQ(d.GetLanguageCount(), 0);
  }
}

// The rows of a sheet go into the dictionary together; the table must come out exactly as
// adding them one by one leaves it: equal words among the old ones and among themselves,
// empty cells, a row with no text, a sheet column the dictionary did not have yet.
TEST_F(SpreadsheetTest, ImportedRowsLandWhereAddingThemOneByOneWould) {
  const std::string file = dir_.file("rows.xlsx");
  // The sheet has German before English, while the dictionaries below have English first, so the
  // import must match columns by header and not by position.
  std::vector<Put> cells = {{1, 1, Variant("German")}, {1, 2, Variant("English")}, {1, 3, Variant("Note")}};
  std::vector<Strings> rows;  // as the dictionary's columns English, German, Note
  for (int i = 0; i < 300; ++i) {
    // Words repeat on purpose. Every seventh row is "Save", which the dictionaries already hold,
    // and the others come round again after 101 rows. Row i = 52 gives 52 * 37 % 101 = 5, the
    // existing word "w5", and i = 27 gives 27 * 13 % 29 = 3, the existing "d3".
    const std::string english = i % 7 == 0 ? "Save" : "w" + std::to_string(i * 37 % 101);
    const std::string german = i % 5 == 0 ? "" : "d" + std::to_string(i * 13 % 29);
    const std::string note = i % 11 == 0 ? "n" + std::to_string(i % 3) : "";
    const int row = i + 2;
    // Nothing is put in sheet row 152, so the import meets a gap in the middle of the data. The
    // list still gets a row of empty texts, so that AddEntry is tried with the same input.
    if (i == 150) {
      rows.push_back({"", "", ""});  // a row with no text adds nothing
      continue;
    }
    if (!german.empty()) cells.push_back({row, 1, Variant(german)});
    cells.push_back({row, 2, Variant(english)});
    if (!note.empty()) cells.push_back({row, 3, Variant(note)});
    rows.push_back({english, german, note});
  }
  MakeWorkbook(file, cells);

  TItemSession imported, added;
  // Both dictionaries must start with the same columns and entries, otherwise the comparison at
  // the end would say nothing about the import.
  for (TItemSession* d : {&imported, &added}) {
    AddColumn(*d, "English");
    AddColumn(*d, "German");
    Add(*d, {"Save", "Speichern"});
    Add(*d, {"w5", ""});
    Add(*d, {"", "d3"});
  }
  imported.ImportSpreadsheet(file);
  AddColumn(added, "Note")->Tag = "-Note:>";  // the tag the import gives a new column
  for (const Strings& row : rows) {
    TLanguageWord texts;
    for (const std::string& text : row) texts.Add(text);
    added.AddEntry(texts);
  }
  EXPECT_EQ(CheckInvariants(imported), "");
  // Three entries were there before, and 299 of the 300 rows hold text. Equal words do not merge
  // entries.
  EXPECT_EQ(imported.EntryCount(), 3 + 299);
  EXPECT_EQ(fwtest::Snapshot(imported), fwtest::Snapshot(added));
}

TEST_F(SpreadsheetTest, TheServerThatCannotStartReachesTheCaller) {
  // The factory returns a null object, so creating the application fails before any workbook or
  // column is touched. The unchanged column count below confirms it.
  automation::ScopedServer broken(kSpreadsheetServerName,
                                  [] { return std::shared_ptr<automation::Object>(); });
  TItemSession d;
  AddColumn(d, "English");
  const std::string file = dir_.file("never.xlsx");
  const char* message = "The automation server \"Excel.Application\" did not start";
  EXPECT_THROW_MSG(d.ExportSpreadsheet(file), rtl::EOleError, message);
  EXPECT_THROW_MSG(d.ImportSpreadsheet(file), rtl::EOleError, message);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(d.GetLanguageCount(), 1);
}

TEST_F(SpreadsheetTest, ColumnsMadeByTheImportSurviveTheTextExchange) {
  const std::string book = dir_.file("in.xlsx");
  MakeWorkbook(book, {{1, 1, Variant("English")},
                      {1, 2, Variant("German")},
                      {2, 1, Variant("Yes")},
                      {2, 2, Variant("Ja")},
                      {3, 2, Variant("Nein")}});
  TItemSession d;
  d.ImportByKind(book, kImportSpreadsheet);
  const std::string text = dir_.file("out.txt");
  d.ExportByKind(text, 0);  // any kind but 2 and 3 is the text export
  // A line is the column's tag, ">" and the text, and an empty line ends each entry. An empty text
  // writes no line, so the second entry has its German line alone.
  EXPECT_EQ(fwtest::readFile(text), "-English:>>Yes\r\n-German:>>Ja\r\n\r\n-German:>>Nein\r\n\r\n");
  d.ImportByKind(text, kExportSpreadsheet);  // 2 imports text
  EXPECT_EQ(Names(d), (Strings{"English", "German"}));
  // The tags lead the texts back to the existing columns, so no column is added. Entries are
  // appended even when equal ones are present, which turns two into four.
  EXPECT_EQ(Entries(d), (std::vector<Strings>{{"Yes", "Ja"}, {"", "Nein"}, {"Yes", "Ja"}, {"", "Nein"}}));
  EXPECT_EQ(CheckInvariants(d), "");
}

// The kind number alone chooses the format, whatever the file is called.
TEST_F(SpreadsheetTest, KindNumbersChooseTheFormat) {
  TItemSession d;
  FillSample(d);
  // The first two bytes are enough to tell the formats apart. The text export starts with the tag
  // of the first column, "-English:>", and an xlsx file is a zip archive, which starts with "PK".
  auto head = [](const std::string& file) {
    std::string bytes;
    EXPECT_TRUE(rtl::ReadFileBytes(file, bytes)) << file;
    return bytes.substr(0, 2);
  };
  const std::pair<int, std::string> exports[] = {{0, "-E"},       {1, "-E"}, {2, "PK"},
                                                 {3, "\x12\x08"}, {4, "-E"}, {-1, "-E"}};
  for (const auto& [kind, start] : exports) {
    // Adding 1 keeps the kind -1 from putting a minus sign in the name. The number in a file name
    // is therefore one above its kind.
    const std::string file = dir_.file("kind" + std::to_string(kind + 1) + ".xlsx");
    d.ExportByKind(file, kind);
    EXPECT_EQ(head(file), start) << kind;
  }
  // By that numbering kind1.xlsx was written with kind 0 and holds text, and kind3.xlsx was
  // written with kind 2 and holds the workbook. The numbers differ by direction: 2 writes a
  // workbook, but 3 reads one.
  const std::string text = dir_.file("kind1.xlsx"), workbook = dir_.file("kind3.xlsx");
  for (const auto& [file, kind] :
       std::vector<std::pair<std::string, int>>{{text, 0}, {text, 1}, {text, 2}, {workbook, 3}, {text, 9}}) {
    TItemSession back;
    back.ImportByKind(file, kind);
    EXPECT_EQ(back.EntryCount(), d.EntryCount()) << kind;
  }
  // The extension is compared without regard to letter case, and a name with no dot, such as
  // "xlsx", counts as text.
  EXPECT_EQ(ExportKindForFileName("a/dict.XLSX"), kExportSpreadsheet);
  EXPECT_EQ(ImportKindForFileName("dict.csv"), kImportSpreadsheet);
  EXPECT_EQ(ExportKindForFileName("dict.txt"), kExportText);
  EXPECT_EQ(ImportKindForFileName("xlsx"), kImportText);
}

class SpreadsheetOfficeCheck : public SpreadsheetTest {
 protected:
  void SetUp() override {
    // The base SetUp runs before the skip, because TearDown runs even for a skipped test and
    // undoes its settings.
    SpreadsheetTest::SetUp();
    if (fwtest::OfficeProgram().empty()) GTEST_SKIP() << "no office suite (soffice) on this machine";
    std::filesystem::create_directories(dir_.file("out"));
  }
  // Can use dir_ here because members of the base class are constructed before those of the
  // derived class.
  std::string profile_ = dir_.file("profile");
};

TEST_F(SpreadsheetOfficeCheck, TheSuiteOpensAnExportAndItsWorkbookImports) {
  TItemSession d;
  FillSample(d);
  const std::string file = dir_.file("export.xlsx");
  d.ExportSpreadsheet(file);
  // The suite turns the export into CSV, so this part checks that another program can read the
  // workbook, and not just the project's own reader.
  std::string csv = fwtest::OfficeConvert(profile_, file, dir_.file("out"), fwtest::kOfficeCsvExport, "csv");
  ASSERT_FALSE(csv.empty()) << "the office suite did not convert " << file;
  auto cells = automation::ReadCsv(csv)->sheets.at(0);
  // The entry with line breaks is left out here and checked after the second conversion. The
  // umlaut is expected as UTF-8, since these texts come from the sheet and not from a dictionary.
  const std::vector<Strings> expected = {{"English", "German", "Remark"},
                                         {"Open",
                                          "\xC3\x96"
                                          "ffnen",
                                          ""},
                                         {"Save", "", "keep short"},
                                         {"", "nur Deutsch", ""}};
  for (std::size_t r = 0; r < expected.size(); ++r)
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(Text(*cells, int(r + 1), int(c + 1)), expected[r][c]);

  // The suite saves the workbook again in its own way; that workbook imports as ours did.
  std::string again =
      fwtest::OfficeConvert(profile_, csv, dir_.file("out"), "xlsx", "xlsx", fwtest::kOfficeCsvImport);
  ASSERT_FALSE(again.empty()) << "the office suite did not convert " << csv;
  TItemSession back;
  back.ImportSpreadsheet(again);
  EXPECT_EQ(Names(back), Names(d));
  // The suite keeps a line break inside a cell as LF alone; the import takes the cell's
  // text as it is.
  std::vector<Strings> withLf = Entries(d);
  // Index 3 is the entry with line breaks. The other entries must come back exactly as they were.
  withLf[3] = {"Two\nlines", "Zwei\nZeilen", ""};
  EXPECT_EQ(Entries(back), withLf);
}

}  // namespace
