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
    Outcome r = Call(RunDictImport, DictImportOptions{dict, {dir.write("in.txt", kText)}, true});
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
      Call(RunDictImport, DictImportOptions{dict, {dir.write("more.txt", "-English:>Close\r\n\r\n")}, false});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, dict + ": 1 entries added, 4 in all\n");
  EXPECT_EQ(fwtest::readFile(dir.file("d.~lgf")), before);
  // An input that cannot be read saves nothing.
  const std::string now = fwtest::readFile(dict);
  const std::string missing = dir.file("missing.txt");
  r = Call(RunDictImport, DictImportOptions{dict, {missing}, false});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, missing + ": Cannot open file \"" + missing + "\". No such file or directory\n" + dict +
                       ": not saved\n");
  EXPECT_EQ(fwtest::readFile(dict), now);
  // Without --create a missing dictionary is an error.
  const std::string absent = dir.file("absent.lgf");
  r = Call(RunDictImport, DictImportOptions{absent, {dir.file("more.txt")}, false});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, absent + ": Cannot open file \"" + absent + "\". No such file or directory\n");
  EXPECT_FALSE(rtl::FileExists(absent));
}

TEST_F(DictCommands, ExportWritesEachForm) {
  const std::string out = dir.file("out.txt");
  EXPECT_EQ(Call(RunDictExport, DictExportOptions{dict, out, "", false}).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(out), kText);
  EXPECT_EQ(Call(RunDictExport, DictExportOptions{dict, out, "german", false}).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(out),
            "-English:>Open\r\n-German:>Aufmachen\r\n-Note:>a remark\r\n\r\n"
            "-English:>Open\r\n-German:>Offnen\r\n-Note:>\r\n\r\n");
  EXPECT_EQ(fwtest::readFile(dir.file("out.~txt")), kText);
  const std::string wide = dir.file("wide.lgf");
  EXPECT_EQ(Call(RunDictExport, DictExportOptions{dict, wide, "", true}).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(wide).substr(0, 5), std::string("\x12\x08\x00\x00\x00", 5));
  Outcome r = Call(RunDictExport, DictExportOptions{dict, out, "Klingon", false});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, dict + ": Language not registration.  This is Klingon\n");
  EXPECT_EQ(Call(RunDictExport, DictExportOptions{dict, out, "German", true}).code, kExitUsage);
  const std::string nowhere = dir.file("no/such/out.txt");
  r = Call(RunDictExport, DictExportOptions{dict, nowhere, "", false});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, nowhere + ": Cannot create file \"" + nowhere + "\". No such file or directory\n");
}

TEST_F(DictCommands, ExportsAndImportsWorkbooks) {
  const std::string book = dir.file("out.XLSX");
  Outcome r = Call(RunDictExport, DictExportOptions{dict, book, "", false});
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

  // A name of another kind with --kind 2 is a workbook too.
  const std::string other = dir.file("out.dat");
  EXPECT_EQ(Call(RunDictExport, DictExportOptions{dict, other, "", false, 2}).code, kExitOk);
  EXPECT_EQ(automation::ReadXlsx(other)->sheets.at(0)->UsedRange().rows(), 4);

  const std::string fresh = dir.file("fresh.lgf");
  r = Call(RunDictImport, DictImportOptions{fresh, {book}, true});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, fresh + ": 3 entries added, 3 in all\n");
  r = Call(RunDictInfo, DictInfoOptions{fresh});
  EXPECT_EQ(r.out,
            "columns: 3\n"
            "  0: name \"English\", caption \"English\", tag \"-English:>\", numbered, language, 3 words\n"
            "  1: name \"German\", caption \"German\", tag \"-German:>\", numbered, language, 2 words\n"
            "  2: name \"Note\", caption \"Note\", tag \"-Note:>\", numbered, language, 1 words\n"
            "entries: 3\n");

  // --kind 3 reads a workbook whatever its name; a workbook that cannot be opened saves nothing.
  r = Call(RunDictImport, DictImportOptions{fresh, {other}, false, 3});
  EXPECT_EQ(r.out, fresh + ": 3 entries added, 6 in all\n");
  const std::string saved = fwtest::readFile(fresh);
  const std::string missing = dir.file("missing.xlsx");
  r = Call(RunDictImport, DictImportOptions{fresh, {missing}, false});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, missing + ": Workbook \"" + missing + "\" cannot be opened: No such file\n" + fresh +
                       ": not saved\n");
  EXPECT_EQ(fwtest::readFile(fresh), saved);

  r = Call(RunDictExport, DictExportOptions{dict, book, "German", false});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, "dict export: --by-language writes a text exchange file, not a workbook\n");
  r = Call(RunDictExport, DictExportOptions{dict, book, "", true, 2});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, "dict export: --kind cannot be used with --wide or --by-language\n");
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

namespace {

// Every prefix of the bundled dictionary (its pictures section last) is refused by
// info and by import, with the stated message and the reason after it, and import saves
// nothing: the cut file stays as it was and no backup appears.
TEST_F(DictCommands, EveryPrefixOfTheBundledDictionaryIsRefusedAndNothingIsSaved) {
  const std::string whole = fwtest::readFile(FORMWRIGHT_INTERFACE_DICTIONARY);
  ASSERT_GT(whole.size(), 1000u);
  const std::string more = dir.write("more.txt", "-English:>Close\r\n\r\n");
  const std::string cut = dir.file("cut.lgf");
  const std::string backup = dir.file("cut.~lgf");
  const std::string stated = cut + ": Format " + cut + " is not a dictinary format: ";
  const std::size_t pictures = whole.rfind(std::string("\x01\x06\x01Y", 4));
  ASSERT_NE(pictures, std::string::npos);
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(std::to_string(n) + " of " + std::to_string(whole.size()) + " bytes");
    const std::string prefix = whole.substr(0, n);
    fwtest::writeFile(cut, prefix);
    const Outcome info = Call(RunDictInfo, DictInfoOptions{cut});
    EXPECT_EQ(info.code, kExitFailure);
    EXPECT_EQ(info.err.rfind(stated, 0), 0u) << info.err;
    const Outcome import = Call(RunDictImport, DictImportOptions{cut, {more}, false});
    EXPECT_EQ(import.code, kExitFailure);
    EXPECT_EQ(import.err.rfind(stated, 0), 0u) << import.err;
    // A cut inside the pictures section names the end of the stream too.
    if (n > pictures) {
      EXPECT_NE(import.err.find("end of"), std::string::npos) << import.err;
    }
    ASSERT_EQ(fwtest::readFile(cut), prefix);
    ASSERT_FALSE(rtl::FileExists(backup));
  }
  fwtest::writeFile(cut, whole);
  EXPECT_EQ(Call(RunDictImport, DictImportOptions{cut, {more}, false}).code, kExitOk);
  EXPECT_EQ(fwtest::readFile(backup), whole);
}

}  // namespace
