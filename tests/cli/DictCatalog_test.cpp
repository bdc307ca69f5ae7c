// The translators' files and `dict extract` through the command functions: what is refused
// before anything is read or written, and what the summaries say.

#include <sstream>

#include "cli/DictExportCommand.h"
#include "cli/DictExtractCommand.h"
#include "cli/DictImportCommand.h"
#include "cli/FormFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "tests/cli/CommandCalls.h"
#include "tests/support/TestSupport.h"

using namespace cli;

namespace {

using fwtest::Call;
using fwtest::Outcome;

// Each test starts from a dictionary of two entries in the columns English and German: Open with
// its German word, and Close with an empty German cell. The tests below count on that gap and on
// the total of two.
class DictCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    dict = dir.file("d.lgf");
    DictImportOptions in;
    in.file = dict;
    in.inputs = {dir.write("in.txt", "-English:>Open\r\n-German:>Offnen\r\n\r\n-English:>Close\r\n\r\n")};
    in.create = true;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // dictionary.
    ASSERT_EQ(Call(RunDictImport, in).code, kExitOk);
  }
  void TearDown() override { rtl::ClearProgramOverrides(); }
  fwtest::TempDir dir;
  std::string dict;
};

TEST_F(DictCatalog, ExportRefusesWhatAPoOrXliffFileCannotHold) {
  struct Case {
    const char* output;
    const char* language;
    bool wide;
    const char* by;
    const char* message;
  };
  // No format option is set in these cases, so the extension of the output name decides which rule
  // refuses it.
  for (const Case& c : {
           Case{"out.txt", "German", false, "",
                "dict export: --language writes a PO or XLIFF file (.po, .xlf, .xliff), not the text "
                "format\n"},
           Case{"t.pot", "German", false, "",
                "dict export: a .pot file is a template and holds no language\n"},
           Case{"de.po", "", false, "German",
                "dict export: --by-language writes a text exchange file, not the po format\n"},
       }) {
    SCOPED_TRACE(c.output);
    DictExportOptions o;
    o.file = dict;
    o.output = dir.file(c.output);
    o.language = c.language;
    o.wide = c.wide;
    o.byLanguage = c.by;
    const Outcome r = Call(RunDictExport, o);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.err, c.message);
    // The refusal has to come before the output is created, or a useless file would be left
    // behind.
    EXPECT_FALSE(rtl::FileExists(o.output));
  }
}

TEST_F(DictCatalog, UpdateOfATemplateNeedsALanguageAndAMissingColumnNeedsCreate) {
  DictExportOptions pot;
  pot.file = dict;
  pot.output = dir.file("d.pot");
  ASSERT_EQ(Call(RunDictExport, pot).code, kExitOk);
  DictImportOptions in;
  in.file = dict;
  in.inputs = {pot.output};
  in.update = true;
  Outcome r = Call(RunDictImport, in);
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, pot.output +
                       ": The file names no language (a template): give the column with --language\n" + dict +
                       ": not saved\n");
  // The entry with the empty msgid is the PO header, and its Language line names the column. Open
  // is marked fuzzy, so only Close can reach the dictionary.
  const std::string fr =
      dir.write("fr.po",
                "msgid \"\"\nmsgstr \"Language: fr\\nContent-Type: text/plain; charset=UTF-8\\n\"\n\n"
                "msgid \"Close\"\nmsgstr \"Fermer\"\n\n#, fuzzy\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n");
  in.inputs = {fr};
  r = Call(RunDictImport, in);
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err, fr + ": The dictionary has no column fr\n" + dir.file("fr.po") +
                       ": --create adds the columns\n" + dict + ": not saved\n");
  in.create = true;
  r = Call(RunDictImport, in);
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Close matches by its English text and gains Fermer, which is the one update. The fuzzy Open
  // appears in the skipped line only, so nothing counts as added or unchanged and the total stays
  // at two.
  EXPECT_EQ(r.out,
            fr + ": 1 fuzzy messages skipped\n" + dict + ": 0 added, 1 updated, 0 unchanged, 2 in all\n");
}

TEST_F(DictCatalog, TranslationsOfAnUnnamedLanguageNeedTheColumnNamed) {
  // The file gives a source language but no target language, so nothing in it says which column
  // Sichern belongs to.
  const std::string xlf =
      dir.write("tool.xlf",
                "<xliff version=\"1.2\"><file source-language=\"en-US\"><body>"
                "<trans-unit id=\"3\"><source>Save</source><target>Sichern</target></trans-unit>"
                "</body></file></xliff>");
  DictImportOptions in;
  in.file = dict;
  in.inputs = {xlf};
  Outcome r = Call(RunDictImport, in);
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_EQ(r.err,
            xlf + ": The file has translations but names no language: give the column with --language\n" +
                dict + ": not saved\n");
  // German is a column already, so naming it is enough and --create stays off. Save is new beside
  // Open and Close, hence three in all.
  in.language = "German";
  r = Call(RunDictImport, in);
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, dict + ": 1 entries added, 3 in all\n");
}

TEST_F(DictCatalog, ExtractNamesTargetsThatFindNothing) {
  DictExtractOptions o;
  o.file = dict;
  // Both targets are reported before the command gives up, so one bad name does not hide the next.
  o.forms = {dir.file("nothing-here"), dir.file("*.dfm")};
  const Outcome r = Call(RunDictExtract, o);
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_EQ(r.err, dir.file("nothing-here") + ": no such file or folder\n" + dir.file("*.dfm") +
                       ": no file matches *.dfm\ndict extract: no form files given\n");
  o.forms = {dir.write("a.dfm", "object f: TForm\r\n  Caption = 'Open'\r\nend\r\n"),
             dir.write("b.dfm",
                       "object g: TForm\r\n  Caption = 'Print'\r\n  object l: TLabel\r\n    Caption = "
                       "'Open'\r\n  end\r\nend\r\n")};
  o.obsolete = true;
  const Outcome ok = Call(RunDictExtract, o);
  EXPECT_EQ(ok.code, kExitOk) << ok.err;
  // Open is in the dictionary, so a.dfm brings nothing new and b.dfm brings only Print: 2 + 1 = 3
  // entries. Close is in neither form and is listed as obsolete, yet the total shows that it was
  // not removed.
  EXPECT_EQ(ok.out, o.forms[0] + ": 1 found, 0 new, 1 already there\n" + o.forms[1] +
                        ": 2 found, 1 new, 1 already there\n" + dict +
                        ": 1 entries added, 3 in all\nobsolete: Close\n");
}

}  // namespace
