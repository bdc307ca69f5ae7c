/*
 * Runs the dictionary commands as plain functions on files in a temporary folder and checks the
 * exit code, the two output texts and the bytes left on disk. The tests fill an options struct,
 * mostly through Imp and Exp, and hand it with the command to Call, which returns the outcome. The
 * fixtures override the program's arguments and executable folder in SetUp and clear them in
 * TearDown, so that no override reaches the next test. The subjects are merging and backups, round
 * trips through the exchange formats, refused inputs that must leave the dictionary as it was, and
 * dictionary files cut short.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "cli/DictDuplicatesCommand.h"
#include "cli/DictExportCommand.h"
#include "cli/DictImportCommand.h"
#include "cli/DictInfoCommand.h"
#include "cli/DictTranslateCommand.h"
#include "cli/FormFile.h"
#include "localiser/Dictionary.h"
#include "platform/automation/WorkbookFiles.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "tests/cli/CommandCalls.h"
#include "tests/support/TestSupport.h"

using namespace cli;

namespace {

using fwtest::Call;
using fwtest::Outcome;

// Options that are not parameters here, such as the encoding and --lossy, keep their defaults; a
// test that needs them sets them on the returned struct.
DictImportOptions Imp(const std::string& file, std::vector<std::string> inputs, bool create,
                      const std::string& format = "", bool update = false) {
  DictImportOptions o;
  o.file = file;
  o.inputs = std::move(inputs);
  o.create = create;
  o.format = format;
  o.update = update;
  return o;
}

// An empty byLanguage asks for the plain export of all entries, and an empty format leaves the
// choice to the output's extension.
DictExportOptions Exp(const std::string& file, const std::string& output, const std::string& byLanguage = "",
                      bool wide = false, const std::string& format = "") {
  DictExportOptions o;
  o.file = file;
  o.output = output;
  o.byLanguage = byLanguage;
  o.wide = wide;
  o.format = format;
  return o;
}

// Serves both as the input of SetUp and as the exact text a plain export must give back, so a
// change here has to keep the order and the line ends the exporter writes. Open is there twice on
// purpose, and Cancel has no German word: the tests for duplicates, --by-language and missing
// translations need both.
const std::string kText =
    "-English:>Open\r\n-German:>Offnen\r\n\r\n"
    "-English:>Open\r\n-German:>Aufmachen\r\n-Note:>a remark\r\n\r\n"
    "-English:>Cancel\r\n\r\n";

// Gives each test a dictionary made from kText, with the columns English, German and Note and
// three entries.
class DictCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    // Points the program's folder into the temporary directory, so that anything looked up there
    // does not depend on where the test binary lies.
    rtl::OverrideExecutableFolder(dir.file("exe"));
    dict = dir.file("d.lgf");
    Outcome r = Call(RunDictImport, Imp(dict, {dir.write("in.txt", kText)}, true));
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out, dict + ": 3 entries added, 3 in all\n");
  }
  void TearDown() override { rtl::ClearProgramOverrides(); }
  fwtest::TempDir dir;
  std::string dict;
};

TEST_F(DictCommands, InfoListsColumnsAndEntries) {
  Outcome r = Call(RunDictInfo, DictInfoOptions{dict});
  EXPECT_EQ(r.code, kExitOk);
  // The word counts are the filled cells of a column: three English texts, two German ones and a
  // single note. A column made by a text import is listed as a numbered language, even Note.
  EXPECT_EQ(r.out,
            "columns: 3\n"
            "  0: name \"English\", caption \"English\", tag \"-English:\", numbered, language, 3 words\n"
            "  1: name \"German\", caption \"German\", tag \"-German:\", numbered, language, 2 words\n"
            "  2: name \"Note\", caption \"Note\", tag \"-Note:\", numbered, language, 1 words\n"
            "entries: 3\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(DictCommands, ImportMergesAndKeepsABackup) {
  const std::string before = fwtest::readFile(dict);
  Outcome r = Call(RunDictImport, Imp(dict, {dir.write("more.txt", "-English:>Close\r\n\r\n")}, false));
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, dict + ": 1 entries added, 4 in all\n");
  // The backup takes the dictionary's name with a tilde before the extension and holds the bytes
  // from before the import.
  EXPECT_EQ(fwtest::readFile(dir.file("d.~lgf")), before);
  // An input that cannot be read saves nothing.
  const std::string now = fwtest::readFile(dict);
  const std::string missing = dir.file("missing.txt");
  r = Call(RunDictImport, Imp(dict, {missing}, false));
  EXPECT_EQ(r.code, kExitFailure);
  // The path comes up twice because the command puts the input's name before a message that
  // already quotes it.
  EXPECT_EQ(r.err, missing + ": Cannot open file \"" + missing + "\". No such file or directory\n" + dict +
                       ": not saved\n");
  EXPECT_EQ(fwtest::readFile(dict), now);
  // Without --create a missing dictionary is an error.
  const std::string absent = dir.file("absent.lgf");
  // The input more.txt was written above and is readable, so the absent dictionary is the only
  // cause left for the failure.
  r = Call(RunDictImport, Imp(absent, {dir.file("more.txt")}, false));
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, absent + ": Cannot open file \"" + absent + "\". No such file or directory\n");
  EXPECT_FALSE(rtl::FileExists(absent));
}

TEST_F(DictCommands, ExportWritesEachForm) {
  const std::string out = dir.file("out.txt");
  EXPECT_EQ(Call(RunDictExport, Exp(dict, out, "", false)).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(out), kText);
  // The column is found whatever the case of its name. Cancel drops out for want of a German word,
  // and Aufmachen now comes before Offnen, the reverse of the order in the dictionary. This form
  // also writes the empty Note as a bare Tag, which the plain export leaves out.
  EXPECT_EQ(Call(RunDictExport, Exp(dict, out, "german", false)).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(out),
            "-English:>Open\r\n-German:>Aufmachen\r\n-Note:>a remark\r\n\r\n"
            "-English:>Open\r\n-German:>Offnen\r\n-Note:>\r\n\r\n");
  // Writing over an existing export keeps the earlier file as a backup, just as saving a
  // dictionary does.
  EXPECT_EQ(fwtest::readFile(dir.file("out.~txt")), kText);
  const std::string wide = dir.file("wide.lgf");
  EXPECT_EQ(Call(RunDictExport, Exp(dict, wide, "", true)).code, kExitOk);
  // The length is given because the expected bytes hold zeros; without it the string would end at
  // the first of them.
  EXPECT_EQ(fwtest::readFile(wide).substr(0, 5), std::string("\x12\x08\x00\x00\x00", 5));
  // Whether a language exists is known only from the dictionary's columns, so this is a failure of
  // the run. The combination of --by-language and --wide below is wrong in itself and is a usage
  // error.
  Outcome r = Call(RunDictExport, Exp(dict, out, "Klingon", false));
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, dict + ": Language not registration.  This is Klingon\n");
  EXPECT_EQ(Call(RunDictExport, Exp(dict, out, "German", true)).code, kExitUsage);
  // Missing folders on the way to the output are not created.
  const std::string nowhere = dir.file("no/such/out.txt");
  r = Call(RunDictExport, Exp(dict, nowhere, "", false));
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, nowhere + ": Cannot create file \"" + nowhere + "\". No such file or directory\n");
}

TEST_F(DictCommands, ExportsAndImportsWorkbooks) {
  // The upper-case extension is deliberate: the workbook format must be recognised in any case.
  const std::string book = dir.file("out.XLSX");
  Outcome r = Call(RunDictExport, Exp(dict, book, "", false));
  ASSERT_EQ(r.code, kExitOk) << r.err;
  auto sheet = automation::ReadXlsx(book)->sheets.at(0);
  // Returns a dash for a cell that is not there, which tells an absent cell from one holding an
  // empty text.
  auto text = [&](int row, int col) {
    const automation::Cell* c = sheet->Find(row, col);
    return c ? automation::CellText(c->value) : std::string("-");
  };
  // Rows and columns count from 1. Row 1 holds the column names, so the second entry is in row 3
  // and Cancel, the third, in row 4.
  EXPECT_EQ(text(1, 1) + "|" + text(1, 2) + "|" + text(1, 3), "English|German|Note");
  EXPECT_EQ(text(3, 1) + "|" + text(3, 2) + "|" + text(3, 3), "Open|Aufmachen|a remark");
  EXPECT_EQ(text(4, 1) + "|" + text(4, 2), "Cancel|-");
  EXPECT_TRUE(sheet->Find(1, 1)->font.bold);

  // A name of another kind with --format xlsx is a workbook too.
  const std::string other = dir.file("out.dat");
  EXPECT_EQ(Call(RunDictExport, Exp(dict, other, "", false, "xlsx")).code, kExitOk);
  // One heading row and three entries make four rows.
  EXPECT_EQ(automation::ReadXlsx(other)->sheets.at(0)->UsedRange().rows(), 4);

  const std::string fresh = dir.file("fresh.lgf");
  r = Call(RunDictImport, Imp(fresh, {book}, true));
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, fresh + ": 3 entries added, 3 in all\n");
  r = Call(RunDictInfo, DictInfoOptions{fresh});
  // The same listing as for the dictionary first made from text, so the workbook lost neither a
  // column nor a word.
  EXPECT_EQ(r.out,
            "columns: 3\n"
            "  0: name \"English\", caption \"English\", tag \"-English:\", numbered, language, 3 words\n"
            "  1: name \"German\", caption \"German\", tag \"-German:\", numbered, language, 2 words\n"
            "  2: name \"Note\", caption \"Note\", tag \"-Note:\", numbered, language, 1 words\n"
            "entries: 3\n");

  // --format xlsx reads a workbook whatever its name; a workbook that cannot be opened saves nothing.
  r = Call(RunDictImport, Imp(fresh, {other}, false, "xlsx"));
  // A plain import appends without looking for equal entries, so the same three entries come in
  // again: 3 + 3 = 6.
  EXPECT_EQ(r.out, fresh + ": 3 entries added, 6 in all\n");
  const std::string saved = fwtest::readFile(fresh);
  const std::string missing = dir.file("missing.xlsx");
  r = Call(RunDictImport, Imp(fresh, {missing}, false));
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, missing + ": Workbook \"" + missing + "\" cannot be opened: No such file\n" + fresh +
                       ": not saved\n");
  EXPECT_EQ(fwtest::readFile(fresh), saved);

  // These two refusals reach the same rule by different ways: here the extension makes the output
  // a workbook, below the format is given as well.
  r = Call(RunDictExport, Exp(dict, book, "German", false));
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, "dict export: --by-language writes a text exchange file, not the xlsx format\n");
  r = Call(RunDictExport, Exp(dict, book, "", true, "xlsx"));
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, "dict export: --wide writes a dictionary file, not the xlsx format\n");
}

TEST_F(DictCommands, DuplicatesAndTranslate) {
  Outcome r = Call(RunDictDuplicates, DictDuplicatesOptions{dict});
  EXPECT_EQ(r.code, kExitOk);
  // The column name heads the list, and below it stands each repeated text with its number of
  // occurrences. Cancel occurs once and is not listed.
  EXPECT_EQ(r.out, "English\n  Open:2\n");
  struct {
    std::string word, from, to;
    int code;
    std::string out, err;
  } cases[] = {
      {"Open:", "English", "German", kExitOk, "Aufmachen:\n", ""},
      {"Cancel", "english", "GERMAN", kExitFailure, "Cancel\n",
       dict + ": no translation of \"Cancel\" from english to GERMAN\n"},
      {"Open", "Klingon", "German", kExitFailure, "",
       dict + ": Language not registration.  This is Klingon\n"},
  };
  for (const auto& c : cases) {
    r = Call(RunDictTranslate, DictTranslateOptions{dict, c.word, c.from, c.to});
    EXPECT_EQ(r.code, c.code) << c.word;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace

namespace {

// A dictionary with every awkward thing an exchange file has to carry: separators, quotes,
// Tags inside texts and Tags holding ">", blanks at the ends, line breaks, empty cells,
// characters of the upper half of the code page, what looks like a formula, an escape or
// a header line, a remark column, captions and Tags of their own.
void MakeAwkward(const std::string& file) {
  TItemSession d;
  // The order of the calls fixes the order of the columns, and the cells of each row below follow
  // it.
  auto column = [&](const std::string& name, const std::string& caption, const std::string& tag, bool remark,
                    bool numbered, int width, bool flag) {
    auto l = std::make_unique<TLanguage>();
    l->Name = name;
    l->Caption = caption;
    l->Tag = tag;
    l->IsRemark = remark;
    l->Numbered = numbered;
    l->Width = width;
    l->UserFlag = flag;
    d.AddLanguage(l);
  };
  column("English", "English", "-English:", false, true, 140, false);
  column("German", "Deutsch", "-German:", false, true, 140, false);
  // The Tag itself ends in ">", so a text line of this column has two of them and a reader that
  // splits at the first would leave one in the text.
  column("Russian", "Russian", "-Russian:>", false, true, 90, false);
  // The comma and the quotes in the caption must survive quoting in a CSV file. The column differs
  // from the others in its remark, numbering and flag values too, so a format that fell back to
  // defaults would be noticed.
  column("Note", "Anmerkung, \"kurz\"", "-Note:", true, false, 140, true);
  // The literal for the German word is split because a hex escape takes in every hex digit that
  // follows, and the "ff" would become part of it. The text _x0041_ has the form in which a
  // workbook escapes the letter A; it must come back as these seven characters. Open stands at
  // both ends of the table, so a round trip that merged equal entries would lose a row.
  const std::vector<std::vector<std::string>> rows = {
      {"Open",
       "\xD6"
       "ffnen",
       "", ""},
      {"a, b; c", "\"quoted\" and \"\"twice\"\"", "x>y", "note with -English:>inside"},
      {"  padded  ", "\ttab", "", ""},
      {"line one\r\nline two", "", "", "caption: Deutsch"},
      {"=1+1", "_x0041_", "\xE9\x80\xFF", ""},
      {"-German:>not a tag here", "remark", "", "tag: -X:"},
      {"", "", "only Russian", ""},
      {"Open", "Aufmachen", "", ""},
  };
  d.AddEntries(rows);
  d.SaveToFile(file);
}

// Makes no dictionary of its own; each test supplies one and passes its path to RoundTrip.
class DictRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    rtl::OverrideExecutableFolder(dir.file("exe"));
    // Fixes the time that writers following this convention put into their files. Without it two
    // workbooks written in different seconds could differ in their bytes though their contents
    // agree.
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  }
  void TearDown() override {
    unsetenv("SOURCE_DATE_EPOCH");
    rtl::ClearProgramOverrides();
  }
  // Export, import into a new dictionary, export again: the two files are the same bytes.
  void RoundTrip(const std::string& dictionary, const std::string& ext) {
    const std::string a = dir.file("a." + ext), b = dir.file("b." + ext),
                      back = dir.file("back-" + ext + ".lgf");
    Outcome r = Call(RunDictExport, Exp(dictionary, a));
    ASSERT_EQ(r.code, kExitOk) << r.err;
    r = Call(RunDictImport, Imp(back, {a}, true));
    ASSERT_EQ(r.code, kExitOk) << r.err;
    r = Call(RunDictExport, Exp(back, b));
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // Compares with EXPECT_TRUE so that a difference is reported in one line and whole binary
    // files are not printed.
    EXPECT_TRUE(fwtest::readFile(b) == fwtest::readFile(a)) << ext << ": the second export differs";
    // What the entries hold, seen through the text exchange: the same as the first.
    const std::string ta = dir.file("a-" + ext + ".txt"), tb = dir.file("b-" + ext + ".txt");
    // Equal bytes above do not prove that nothing was lost: a cell dropped by the first export is
    // missing from the new dictionary and so from the second export too. Comparing the text of the
    // original with the text of the copy shows such a loss.
    ASSERT_EQ(Call(RunDictExport, Exp(dictionary, ta)).code, kExitOk);
    ASSERT_EQ(Call(RunDictExport, Exp(back, tb)).code, kExitOk);
    EXPECT_EQ(fwtest::readFile(tb), fwtest::readFile(ta)) << ext;
    // Workbooks carry the columns whole: the dictionary comes back as it was.
    if (ext != "txt") {
      EXPECT_EQ(Info(back), Info(dictionary)) << ext;
    }
  }
  // Passes over the exit code; RoundTrip calls it only after both dictionaries have been exported,
  // so both are known to be readable.
  std::string Info(const std::string& dictionary) {
    return Call(RunDictInfo, DictInfoOptions{dictionary}).out;
  }
  fwtest::TempDir dir;
};

TEST_F(DictRoundTrip, EveryFormatGivesBackWhatItWroteForAnAwkwardDictionary) {
  const std::string d = dir.file("awkward.lgf");
  MakeAwkward(d);
  for (const char* ext : {"txt", "csv", "xlsx", "lgf"}) RoundTrip(d, ext);
  // The workbook's dictionary is the same file again.
  const std::string back = dir.file("back-csv.lgf");
  EXPECT_EQ(fwtest::readFile(back), fwtest::readFile(d));
}

// A sparse dictionary (1500 languages with one entry each) is a dense table of 2.25 million
// cells from small files: every format still brings it back.
FW_GCC12_BUG105329_BEGIN
TEST_F(DictRoundTrip, EveryFormatGivesBackASparseDictionary) {
  const std::string d = dir.file("sparse.lgf");
  {
    // The inner block ends the session and frees the table before the round trips build tables of
    // the same size again.
    TItemSession sparse;
    for (int c = 0; c < 1500; ++c) {
      auto l = std::make_unique<TLanguage>();
      l->Name = "L" + std::to_string(c);
      l->Tag = "-" + l->Name + ":";
      l->Caption = l->Name;
      l->Numbered = true;
      sparse.AddLanguage(l);
    }
    std::vector<std::vector<std::string>> rows(1500, std::vector<std::string>(1500));
    // Fills the diagonal only: entry 7 has the text t7 in column L7 and 1499 empty cells.
    for (std::size_t e = 0; e < rows.size(); ++e) rows[e][e] = "t" + std::to_string(e);
    sparse.AddEntries(rows);
    sparse.SaveToFile(d);
  }
  for (const char* ext : {"txt", "csv", "xlsx"}) RoundTrip(d, ext);
}
// Closes the pair opened before the test; the two macros have to stay together around it.
FW_GCC12_BUG105329_END

TEST_F(DictRoundTrip, EveryFormatGivesBackWhatItWroteForTheBundledDictionary) {
  // This file is only read: RoundTrip exports from it and imports into a new dictionary in the
  // temporary folder.
  const std::string d = FORMWRIGHT_INTERFACE_DICTIONARY;
  for (const char* ext : {"txt", "csv", "xlsx"}) RoundTrip(d, ext);
}

}  // namespace

namespace {

// Starts from a dictionary with the columns English and German and a single entry, whose German
// word has a letter outside ASCII. The CSV input is UTF-8, while the dictionary keeps one byte per
// character.
class DictImportRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    rtl::OverrideExecutableFolder(dir.file("exe"));
    dict = dir.file("d.lgf");
    ASSERT_EQ(Call(RunDictImport, Imp(dict,
                                      {dir.write("in.csv",
                                                 "English,German\nOpen,\xC3\x96"
                                                 "ffnen\n")},
                                      true))
                  .code,
              kExitOk);
  }
  void TearDown() override { rtl::ClearProgramOverrides(); }
  fwtest::TempDir dir;
  std::string dict;
};

// Whatever is refused leaves the dictionary file as it was and says why, and what to do.
TEST_F(DictImportRefusals, RefusedInputsChangeNothingAndSayWhy) {
  const std::string before = fwtest::readFile(dict);
  // Where create is set, a missing column cannot be the cause of the refusal, so the message must
  // be about the content itself. The two French files leave it unset because the missing column is
  // their subject.
  struct Case {
    std::string name, bytes;
    bool create;
    std::string format;
    std::vector<std::string> errors;  // after "<input>: "
  } cases[] = {
      {"README.md",
       "# Formwright\n\nA program that edits forms -> and more.\n",
       true,
       "",
       {"Line 1 is no Tag>text line: \"# Formwright\""}},
      {"empty.txt", "\r\n  \r\n", false, "", {"The file holds no entry"}},
      {"header.csv", "English,German\n", false, "", {"The file holds no entry"}},
      {"french.csv",
       "English,French\nOpen,Ouvrir\n",
       false,
       "",
       {"The dictionary has no column French", "--create adds the columns"}},
      {"french.txt",
       "-English:>Open\r\n-French:>Ouvrir\r\n\r\n",
       false,
       "",
       {"The dictionary has no column French", "--create adds the columns"}},
      {"russian.csv",
       "English,German\nOpen,\xD0\x9E\xD1\x82\n",
       true,
       "",
       {"The text \"\xD0\x9E\xD1\x82\" of column German holds \"\xD0\x9E\", which code page 1252 cannot hold",
        "set FORMWRIGHT_CODEPAGE to a code page that holds it (the dictionary file keeps 8-bit texts), or "
        "give --lossy to store \"?\" for it"}},
      {"latin1.txt",
       "-English:>Open\r\n-German:>\xD6"
       "ffnen\r\n\r\n",
       false,
       "",
       {"The text \"\xC3\x96"
        "ffnen\" of column German holds the byte 0xD6, which is not UTF-8",
        "give --encoding ansi for a text file of one byte per character in the code page"}},
      {"text.dat", "English,German\nOpen,Auf\n", false, "xlsx", {}},  // no workbook: the reader's error
  };
  for (const Case& c : cases) {
    const std::string in = dir.write(c.name, c.bytes);
    const Outcome r = Call(RunDictImport, Imp(dict, {in}, c.create, c.format));
    EXPECT_EQ(r.code, kExitFailure) << c.name;
    std::string expected;
    // Each reason gets a line of its own behind the input's name. For french.csv that makes two
    // lines, followed by the one for the dictionary.
    for (const std::string& e : c.errors) expected += in + ": " + e + "\n";
    // An empty list means that the wording belongs to the workbook reader. For that case only the
    // closing line is checked, by the search below.
    if (!c.errors.empty()) {
      EXPECT_EQ(r.err, expected + dict + ": not saved\n") << c.name;
    }
    EXPECT_NE(r.err.find(dict + ": not saved\n"), std::string::npos) << c.name;
    EXPECT_EQ(fwtest::readFile(dict), before) << c.name;
  }
}

TEST_F(DictImportRefusals, LossyEightBitAndByteOrderMarkAreAskedFor) {
  // --lossy stores "?" where the code page has no character.
  DictImportOptions lossy =
      Imp(dict, {dir.write("ru.csv", "English,German\nClose,\xD0\x97\xD0\xB0\n")}, false);
  lossy.lossy = true;
  Outcome r = Call(RunDictImport, lossy);
  ASSERT_EQ(r.code, kExitOk) << r.err;
  r = Call(RunDictTranslate, DictTranslateOptions{dict, "Close", "English", "German"});
  // The input has two Cyrillic letters in four bytes; one "?" for each shows that characters are
  // replaced and not bytes.
  EXPECT_EQ(r.out, "??\n");
  // The 8-bit text format, read and written as the program's own export.
  DictImportOptions ansi =
      Imp(dict, {dir.write("ansi.txt", "-English:>Save\r\n-German:>Sp\xE4ter\r\n\r\n")}, false);
  ansi.encoding = "ansi";
  ASSERT_EQ(Call(RunDictImport, ansi).code, kExitOk);
  r = Call(RunDictTranslate, DictTranslateOptions{dict, "Save", "English", "German"});
  // The single byte 0xE4 was read by the code page, and the command prints its answer in UTF-8,
  // where the same letter takes two bytes.
  EXPECT_EQ(r.out, "Sp\xC3\xA4ter\n");
  // The same entry is exported twice: in the ansi encoding the letter is one byte again, and with
  // no encoding given the text file is UTF-8.
  DictExportOptions ansiOut = Exp(dict, dir.file("out.txt"));
  ansiOut.encoding = "ansi";
  ASSERT_EQ(Call(RunDictExport, ansiOut).code, kExitOk);
  EXPECT_NE(fwtest::readFile(dir.file("out.txt")).find("-German:>Sp\xE4ter\r\n"), std::string::npos);
  ASSERT_EQ(Call(RunDictExport, Exp(dict, dir.file("utf8.txt"))).code, kExitOk);
  EXPECT_NE(fwtest::readFile(dir.file("utf8.txt")).find("-German:>Sp\xC3\xA4ter\r\n"), std::string::npos);
  // A byte order mark is no part of the first Tag.
  r = Call(RunDictImport, Imp(dict,
                              {dir.write("bom.txt",
                                         "\xEF\xBB\xBF-English:>Undo\r\n-German:>R\xC3\xBC"
                                         "ck\r\n")},
                              false));
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Had the mark stayed in front of the first Tag, Undo would not have reached the English column
  // and this lookup would fail. The file also lacks the closing blank line, so the end of the file
  // must end the entry.
  EXPECT_EQ(Call(RunDictTranslate, DictTranslateOptions{dict, "Undo", "English", "German"}).out,
            "R\xC3\xBC"
            "ck\n");
  // A trailing separator makes no column without a name.
  r = Call(RunDictImport, Imp(dict, {dir.write("trailing.csv", "English,German,\nPing,Pong,\n")}, false));
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Position 0 means that the listing begins with this line: there are still two columns.
  EXPECT_EQ(Call(RunDictInfo, DictInfoOptions{dict}).out.find("columns: 2\n"), 0u);
  // Unknown names of formats and encodings are usage errors.
  r = Call(RunDictImport, Imp(dict, {dir.file("bom.txt")}, false, "yaml"));
  // The input bom.txt exists from above, so the format name is the only thing wrong with the call.
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, "dict import: unknown format \"yaml\" (formats: text xlsx csv lgf po xliff ts)\n");
  ansi.encoding = "latin1";
  r = Call(RunDictImport, ansi);
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, "dict import: unknown encoding \"latin1\" (utf8 or ansi)\n");
}

TEST_F(DictImportRefusals, AWideDictionaryIsNamedForWhatItIs) {
  const std::string wide = dir.file("w.lgf");
  ASSERT_EQ(Call(RunDictExport, Exp(dict, wide, "", true)).code, kExitOk);
  // The expected error has two parts in a fixed order: the reader's own message, and after it the
  // line that explains the file to the user.
  const std::string line = wide +
                           ": this is a dictionary file with UTF-16 strings (as export --wide writes for "
                           "other programs); formwright reads only 8-bit dictionary files\n";
  // The library's stated message with the reader's reason, then our own line.
  const std::string refused =
      wide + ": Format " + wide +
      " is not a dictinary format: Stream read error at byte 0: expected an 8-bit string, "
      "found WString\n";
  Outcome r = Call(RunDictInfo, DictInfoOptions{wide});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, refused + line);
  // As an input the wide file gets the same two messages, and the last line then names the
  // dictionary that was to take it in.
  r = Call(RunDictImport, Imp(dict, {wide}, false));
  EXPECT_EQ(r.err, refused + line + dict + ": not saved\n");
}

TEST_F(DictImportRefusals, UpdateMatchesByTheDefaultLanguageAcrossFormats) {
  // The same entries from a dictionary file, a workbook and a text file: nothing new.
  ASSERT_EQ(Call(RunDictExport, Exp(dict, dir.file("same.xlsx"))).code, kExitOk);
  ASSERT_EQ(Call(RunDictExport, Exp(dict, dir.file("same.txt"))).code, kExitOk);
  const std::string copy = dir.file("copy.lgf");
  // The copy lets the dictionary's own entries come in from a file other than the one being saved.
  std::filesystem::copy_file(dict, copy);
  Outcome r =
      Call(RunDictImport, Imp(dict, {copy, dir.file("same.xlsx"), dir.file("same.txt")}, false, "", true));
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Three inputs with one entry each give three matches, and the dictionary still has its single
  // entry.
  EXPECT_EQ(r.out, dict + ": 0 added, 0 updated, 3 unchanged, 1 in all\n");
  // Without --update the specified import adds every entry again.
  r = Call(RunDictImport, Imp(dict, {dir.file("same.txt")}, false));
  EXPECT_EQ(r.out, dict + ": 1 entries added, 2 in all\n");
}

}  // namespace

namespace {

// Every prefix of the bundled dictionary (its pictures section last) is refused by
// info and by import, with the stated message and the reason after it, and import saves
// nothing: the cut file stays as it was and no backup appears.
DictImportOptions ImportInto(const std::string& file, const std::string& input) {
  DictImportOptions o;
  o.file = file;
  o.inputs = {input};
  return o;
}

TEST_F(DictCommands, NoPrefixOfTheBundledDictionaryIsSavedOver) {
  const std::string whole = fwtest::readFile(FORMWRIGHT_INTERFACE_DICTIONARY);
  // An empty or tiny file would let the loop below pass with hardly a check made.
  ASSERT_GT(whole.size(), 1000u);
  const std::string more = dir.write("more.txt", "-English:>Close\r\n\r\n");
  const std::string cut = dir.file("cut.lgf");
  const std::string backup = dir.file("cut.~lgf");
  const std::string stated = cut + ": Format " + cut + " is not a dictinary format: ";
  // Finds the last occurrence of the marker, since the pictures section closes the file. A prefix
  // of n bytes ends just before the marker when n equals this position, and that one must still be
  // refused by info; from n + 1 on the cut lies inside the section.
  const std::size_t pictures = whole.rfind(std::string("\x01\x06\x01Y", 4));
  ASSERT_NE(pictures, std::string::npos);
  // Stops one byte short of the whole file, which is valid and has its turn after the loop.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(std::to_string(n) + " of " + std::to_string(whole.size()) + " bytes");
    const std::string prefix = whole.substr(0, n);
    fwtest::writeFile(cut, prefix);
    // A cut inside the pictures section still reads (the pictures are passed over), but
    // nothing saves over it: the save would lose the pictures after the cut.
    const Outcome info = Call(RunDictInfo, DictInfoOptions{cut});
    if (n > pictures) {
      EXPECT_EQ(info.code, kExitOk) << info.err;
    } else {
      EXPECT_EQ(info.code, kExitFailure);
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // error begins with the stated message.
      EXPECT_EQ(info.err.rfind(stated, 0), 0u) << info.err;
    }
    // Import is held to a stricter rule than info: it must fail for every cut, also where info
    // could still list the entries.
    const Outcome import = Call(RunDictImport, ImportInto(cut, more));
    EXPECT_EQ(import.code, kExitFailure);
    EXPECT_EQ(import.err.rfind(stated, 0), 0u) << import.err;
    // A cut inside the pictures section names the end of the stream too.
    if (n > pictures) {
      EXPECT_NE(import.err.find("end of"), std::string::npos) << import.err;
    }
    // Fatal, so that a prefix that was saved over ends the test at once and the loop does not
    // repeat the failure for thousands of lengths.
    ASSERT_EQ(fwtest::readFile(cut), prefix);
    ASSERT_FALSE(rtl::FileExists(backup));
  }
  fwtest::writeFile(cut, whole);
  // The same call succeeds on the complete file, which shows that the cut caused the refusals and
  // not the input or the options. The backup can appear only now, and it holds the whole original.
  EXPECT_EQ(Call(RunDictImport, ImportInto(cut, more)).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(backup), whole);
}

}  // namespace
