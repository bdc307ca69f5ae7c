/*
 * Checks how a file is matched to a row of the exchange format table and that the readable rows
 * return what they wrote. A row is chosen by format name, by file extension, by the content of an
 * input file or by a kind number. Its Save and Load functions then carry a dictionary to the file
 * and back, and a null Load marks a format that is written but not read.
 */
#include "localiser/ExchangeFormats.h"

#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryErrors.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Program.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// Letter case is ignored and the last extension decides: "words.csv.bak" is not taken as csv. A
// name with an unclaimed extension, or none, falls back to text.
TEST(ExchangeFormats, RowsAreFoundByNameAndByExtension) {
  struct Case {
    const char* file;
    const char* format;
  };
  for (const Case& c :
       {Case{"words.XLSX", "xlsx"}, Case{"dir.x/words.csv", "csv"}, Case{"Convert.LGF", "lgf"},
        Case{"words.txt", "text"}, Case{"words", "text"}, Case{"words.csv.bak", "text"}, Case{"de.PO", "po"},
        Case{"words.pot", "po"}, Case{"de.xlf", "xliff"}, Case{"de.XLIFF", "xliff"}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ExchangeFormatForFile(c.file).Name, c.format);
  }
  ASSERT_NE(FindExchangeFormat("Text"), nullptr);
  EXPECT_EQ(FindExchangeFormat("Text")->Name, "text");
  EXPECT_EQ(FindExchangeFormat("gettext"), nullptr);
  EXPECT_EQ(FindExchangeFormat("lgf-wide")->Load, nullptr);
  for (const TExchangeFormat& f : ExchangeFormats()) EXPECT_NE(f.Save, nullptr) << f.Name;
}

// A name no row claims is read by what the file holds, never blindly as a text exchange file.
TEST(ExchangeFormats, InputsWithoutAKnownExtensionGoByContent) {
  fwtest::TempDir dir;
  // The .txt cases show that this extension settles nothing for an input: c.txt is read as ts and
  // d.txt as po because of their content, and f.txt is refused instead of falling back to text.
  // Only h.po goes by its name, although its content is a text exchange line.
  const struct {
    const char* name;
    std::string bytes;
    const char* format;  // null: refused
  } cases[] = {
      {"a.mqxliff", "<?xml version=\"1.0\"?>\n<!-- x -->\n<xliff version=\"1.2\"><file/></xliff>", "xliff"},
      {"b.xml", "\xEF\xBB\xBF<x:xliff xmlns:x=\"urn:oasis:names:tc:xliff:document:1.2\"/>", "xliff"},
      {"c.txt", "<?xml version=\"1.0\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\"/>", "ts"},
      {"d.txt", "# a comment\n\nmsgid \"\"\nmsgstr \"\"\n", "po"},
      {"e.txt", "-English:>Open\r\n\r\n", "text"},
      {"f.txt", "<html><body/></html>", nullptr},
      {"g.dat", std::string("PK\x03\x04rest", 8), nullptr},
      {"h.po", "-English:>Open\r\n", "po"},  // a claimed extension is taken as it stands
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.write(c.name, c.bytes);
    if (c.format == nullptr)
      EXPECT_THROW(ExchangeFormatForInput(file), ELangException);
    else
      EXPECT_EQ(ExchangeFormatForInput(file).Name, c.format);
  }
}

// Unknown numbers, 9 for export and 2 for import, mean text. Kinds are coarser than formats:
// "a.Csv" maps to the spreadsheet kind, and that kind leads back to xlsx, not csv.
TEST(ExchangeFormats, KindNumbersKeepTheirMeaning) {
  EXPECT_EQ(ExportFormatOfKind(kExportText).Name, "text");
  EXPECT_EQ(ExportFormatOfKind(kExportSpreadsheet).Name, "xlsx");
  EXPECT_EQ(ExportFormatOfKind(kExportWide).Name, "lgf-wide");
  EXPECT_EQ(ExportFormatOfKind(9).Name, "text");
  EXPECT_EQ(ImportFormatOfKind(kImportSpreadsheet).Name, "xlsx");
  EXPECT_EQ(ImportFormatOfKind(2).Name, "text");
  EXPECT_EQ(ExportKindForFileName("a.Csv"), kExportSpreadsheet);
  EXPECT_EQ(ExportKindForFileName("a.lgf"), kExportText);
  EXPECT_EQ(ImportKindForFileName("a.xlsx"), kImportSpreadsheet);
  EXPECT_EQ(ImportKindForFileName("a.txt"), kImportText);
}

// Every format that is both written and read gives the words back through its own pair.
TEST(ExchangeFormats, EveryReadableFormatRoundTrips) {
  rtl::OverrideProgramArguments({});
  // The words below hold the single bytes D6 and DF, which are letters with this meaning in code
  // page 1252. The setting is global and is reset at the end.
  ASSERT_TRUE(rtl::SetAnsiCodePage(1252));
  Strings shown;
  SetDictionaryErrorBox([&](const std::string& m) { shown.push_back(m); });
  fwtest::TempDir dir;
  rtl::OverrideExecutableFolder(dir.path().string());
  TItemSession d;
  fwtest::AddColumn(d, "English");
  fwtest::AddColumn(d, "German");
  // The literal is split because a hex escape takes in all hex digits that follow: "\xD6ffnen"
  // would read the two f as part of the number.
  fwtest::Add(d, {"Open",
                  "\xD6"
                  "ffnen"});
  fwtest::Add(d, {"Two\r\nlines", ""});
  fwtest::Add(d, {"Close",
                  "Schlie\xDF"
                  "en"});
  for (const TExchangeFormat& f : ExchangeFormats()) {
    if (f.Load == nullptr) continue;
    SCOPED_TRACE(std::string(f.Name));
    const std::string file = dir.file("words" + std::string(f.Extensions.empty() ? ".txt" : f.Extensions[0]));
    f.Save(d, file);
    TItemSession back;
    f.Load(back, file);
    // Must stop the test on failure, since the loop below reads columns 0 and 1.
    ASSERT_EQ(back.GetLanguageCount(), 2);
    for (int c = 0; c < 2; ++c) EXPECT_EQ(fwtest::Words(back, c), fwtest::Words(d, c));
    EXPECT_EQ(fwtest::CheckInvariants(back), "");
  }
  EXPECT_EQ(shown, Strings{});
  const std::string missing = dir.file("missing.lgf");
  TItemSession none;
  EXPECT_THROW_MSG(FindExchangeFormat("lgf")->Load(none, missing), rtl::EFOpenError,
                   "Cannot open file \"" + missing + "\". No such file or directory");
  // The box holds a reference to the local list shown, so it has to be removed before the function
  // returns.
  SetDictionaryErrorBox(nullptr);
  rtl::ResetAnsiCodePage();
  rtl::ClearProgramOverrides();
}

}  // namespace
