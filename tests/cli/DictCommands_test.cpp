#include <sstream>

#include "cli/DictDuplicatesCommand.h"
#include "cli/DictExportCommand.h"
#include "cli/DictImportCommand.h"
#include "cli/DictInfoCommand.h"
#include "cli/DictTranslateCommand.h"
#include "cli/FormFile.h"
#include "localiser/Dictionary.h"
#include "platform/automation/WorkbookFiles.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "tests/support/TestSupport.h"

using namespace cli;

namespace {

struct Outcome {
  int code;
  std::string out, err;
};

template <class Options, class Run>
Outcome Call(Run run, const Options& o) {
  std::ostringstream out, err;
  const int code = run(o, out, err);
  return {code, out.str(), err.str()};
}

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

const std::string kText =
    "-English:>Open\r\n-German:>Offnen\r\n\r\n"
    "-English:>Open\r\n-German:>Aufmachen\r\n-Note:>a remark\r\n\r\n"
    "-English:>Cancel\r\n\r\n";

class DictCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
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
  Outcome r =
      Call(RunDictImport, Imp(dict, {dir.write("more.txt", "-English:>Close\r\n\r\n")}, false));
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, dict + ": 1 entries added, 4 in all\n");
  EXPECT_EQ(fwtest::readFile(dir.file("d.~lgf")), before);
  // An input that cannot be read saves nothing.
  const std::string now = fwtest::readFile(dict);
  const std::string missing = dir.file("missing.txt");
  r = Call(RunDictImport, Imp(dict, {missing}, false));
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, missing + ": Cannot open file \"" + missing + "\". No such file or directory\n" + dict +
                       ": not saved\n");
  EXPECT_EQ(fwtest::readFile(dict), now);
  // Without --create a missing dictionary is an error.
  const std::string absent = dir.file("absent.lgf");
  r = Call(RunDictImport, Imp(absent, {dir.file("more.txt")}, false));
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, absent + ": Cannot open file \"" + absent + "\". No such file or directory\n");
  EXPECT_FALSE(rtl::FileExists(absent));
}

TEST_F(DictCommands, ExportWritesEachForm) {
  const std::string out = dir.file("out.txt");
  EXPECT_EQ(Call(RunDictExport, Exp(dict, out, "", false)).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(out), kText);
  EXPECT_EQ(Call(RunDictExport, Exp(dict, out, "german", false)).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(out),
            "-English:>Open\r\n-German:>Aufmachen\r\n-Note:>a remark\r\n\r\n"
            "-English:>Open\r\n-German:>Offnen\r\n-Note:>\r\n\r\n");
  EXPECT_EQ(fwtest::readFile(dir.file("out.~txt")), kText);
  const std::string wide = dir.file("wide.lgf");
  EXPECT_EQ(Call(RunDictExport, Exp(dict, wide, "", true)).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(wide).substr(0, 5), std::string("\x12\x08\x00\x00\x00", 5));
  Outcome r = Call(RunDictExport, Exp(dict, out, "Klingon", false));
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, dict + ": Language not registration.  This is Klingon\n");
  EXPECT_EQ(Call(RunDictExport, Exp(dict, out, "German", true)).code, kExitUsage);
  const std::string nowhere = dir.file("no/such/out.txt");
  r = Call(RunDictExport, Exp(dict, nowhere, "", false));
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, nowhere + ": Cannot create file \"" + nowhere + "\". No such file or directory\n");
}

TEST_F(DictCommands, ExportsAndImportsWorkbooks) {
  const std::string book = dir.file("out.XLSX");
  Outcome r = Call(RunDictExport, Exp(dict, book, "", false));
  ASSERT_EQ(r.code, kExitOk) << r.err;
  auto sheet = automation::ReadXlsx(book)->sheets.at(0);
  auto text = [&](int row, int col) {
    const automation::Cell* c = sheet->Find(row, col);
    return c ? automation::CellText(c->value) : std::string("-");
  };
  EXPECT_EQ(text(1, 1) + "|" + text(1, 2) + "|" + text(1, 3), "English|German|Note");
  EXPECT_EQ(text(3, 1) + "|" + text(3, 2) + "|" + text(3, 3), "Open|Aufmachen|a remark");
  EXPECT_EQ(text(4, 1) + "|" + text(4, 2), "Cancel|-");
  EXPECT_TRUE(sheet->Find(1, 1)->font.bold);

  // A name of another kind with --format xlsx is a workbook too.
  const std::string other = dir.file("out.dat");
  EXPECT_EQ(Call(RunDictExport, Exp(dict, other, "", false, "xlsx")).code, kExitOk);
  EXPECT_EQ(automation::ReadXlsx(other)->sheets.at(0)->UsedRange().rows(), 4);

  const std::string fresh = dir.file("fresh.lgf");
  r = Call(RunDictImport, Imp(fresh, {book}, true));
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, fresh + ": 3 entries added, 3 in all\n");
  r = Call(RunDictInfo, DictInfoOptions{fresh});
  EXPECT_EQ(r.out,
            "columns: 3\n"
            "  0: name \"English\", caption \"English\", tag \"-English:\", numbered, language, 3 words\n"
            "  1: name \"German\", caption \"German\", tag \"-German:\", numbered, language, 2 words\n"
            "  2: name \"Note\", caption \"Note\", tag \"-Note:\", numbered, language, 1 words\n"
            "entries: 3\n");

  // --format xlsx reads a workbook whatever its name; a workbook that cannot be opened saves nothing.
  r = Call(RunDictImport, Imp(fresh, {other}, false, "xlsx"));
  EXPECT_EQ(r.out, fresh + ": 3 entries added, 6 in all\n");
  const std::string saved = fwtest::readFile(fresh);
  const std::string missing = dir.file("missing.xlsx");
  r = Call(RunDictImport, Imp(fresh, {missing}, false));
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, missing + ": Workbook \"" + missing + "\" cannot be opened: No such file\n" + fresh +
                       ": not saved\n");
  EXPECT_EQ(fwtest::readFile(fresh), saved);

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
