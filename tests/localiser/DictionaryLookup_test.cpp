/*
 * Checks what the in-memory dictionary does with words: translating them, logging the ones it
 * lacks, searching by prefix, counting uses, changing single texts and reporting duplicates. Most
 * tests share a fixture whose Start sets the program overrides, renews the global LoggedLines and
 * builds a small dictionary. A test that needs a command-line switch calls Start again, which
 * replaces all of these but leaves files on disk alone. The overrides and LoggedLines outlive a
 * test object, so TearDown has to undo them.
 */
#include <string>
#include <vector>

#include "localiser/DebugLog.h"
#include "localiser/DesignerBase.h"
#include "localiser/Dictionary.h"
#include "platform/components/Component.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Program.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::Add;
using fwtest::AddColumn;
using fwtest::CheckInvariants;
using fwtest::EntryTexts;
using fwtest::Words;
using Strings = std::vector<std::string>;

// A dictionary with English, French and a remark column; the executable's folder and
// the per-user folder are a temporary folder, and LoggedLines is fresh.
class Lookup : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  void TearDown() override {
    ReleaseLoggedLines();
    rtl::ClearProgramOverrides();
  }
  // May run twice in one test: SetUp calls it without arguments, and a test calls it again with a
  // switch. Since d is replaced, en, fr and rem are set anew, and pointers taken from the earlier
  // dictionary must not be used afterwards.
  void Start(const Strings& args) {
    rtl::OverrideProgramArguments(args);
    rtl::OverrideExecutableFolder(dir.file("bin"));
    rtl::OverrideUserConfigFolder(dir.file("user"));
    std::filesystem::create_directories(dir.path() / "bin");
    // Released before it is created again, so that lines logged earlier in the same test do not
    // count as already logged.
    ReleaseLoggedLines();
    CreateLoggedLines();
    d = std::make_unique<TItemSession>();
    en = AddColumn(*d, "English");
    fr = AddColumn(*d, "French");
    rem = AddColumn(*d, "Remark", true);
    Add(*d, {"Open", "Ouvrir", ""});
    Add(*d, {"Note:", "Remarque :", ""});
    Add(*d, {"Save", "", "no French yet"});
    Add(*d, {"42", "quarante-deux", ""});
    Add(*d, {"Line\r\nbreak", "Saut\r\nde ligne", ""});
  }
  // The null owner and component are what the log shows as "Unknown" and "Nil". The text starts as
  // "unset", so a call that failed to write its result would show up in the comparison.
  std::string Translate(const std::string& word, TStatusTranslate& status, const TLanguage& from,
                        const TLanguage& to) {
    std::string out = "unset";
    d->TranslateWord(nullptr, nullptr, word, status, from, to, out);
    return out;
  }
  // A missing log and an empty one both give "", so tests can compare without asking first whether
  // the file exists.
  std::string LogText() {
    const std::string name = dir.file("bin/LRDebug.log");
    return std::filesystem::exists(name) ? fwtest::readFile(name) : "";
  }
  fwtest::TempDir dir;
  std::unique_ptr<TItemSession> d;
  // Not owned: the three point at column objects inside *d and are valid as long as it lives.
  TLanguage* en = nullptr;
  TLanguage* fr = nullptr;
  TLanguage* rem = nullptr;
};

// One punctuation mark or space at the end may be taken off for the lookup and put back behind the
// translation: "Open:" finds "Open" and gives "Ouvrir:". Numbers, decimal or hexadecimal, come
// back unchanged even where an entry exists, as "42" shows. A word that is not translated is
// returned as it came.
TEST_F(Lookup, TranslateWordHandlesPunctuationNumbersAndMissingTexts) {
  struct {
    std::string word, expected;
    TStatusTranslate status;
  } cases[] = {
      {"Open", "Ouvrir", stTranslated},
      {"Open:", "Ouvrir:", stTranslated},
      {"Open?", "Ouvrir?", stTranslated},
      {"Open ", "Ouvrir ", stTranslated},
      {"Open...", "Open...", stNotTranslated},  // looked up as "Open.." and "Open..."
      {"Note:", "Remarque :", stTranslated},    // found whole: no second colon
      {"Save", "Save", stNotTranslated},        // the entry has no French text
      {"Save!", "Save!", stNotTranslated},
      {"open", "open", stNotTranslated},
      {"Line\r\nbreak", "Saut\r\nde ligne", stTranslated},
      {"42", "42", stNotTranslated},
      {" 42", " 42", stNotTranslated},
      {"-7", "-7", stNotTranslated},
      {"$1F", "$1F", stNotTranslated},
      {"0x1f", "0x1f", stNotTranslated},
      {"X10", "X10", stNotTranslated},
      {"2147483647", "2147483647", stNotTranslated},
      {"42 ", "quarante-deux ", stTranslated},  // not a number: looked up as "42"
      {"", "", stNotTranslated},
      {".", ".", stNotTranslated},
  };
  for (const auto& c : cases) {
    // A value that no case expects, so a call that left the status alone would fail the check.
    TStatusTranslate status = stOtherDictionary;
    EXPECT_EQ(Translate(c.word, status, *en, *fr), c.expected) << c.word;
    EXPECT_EQ(status, c.status) << c.word;
  }
}

// A number must fit 32 bits to be passed over: 2147483648 is one more than the largest signed
// value, so it is looked up as a word, while -2147483648 still fits. A minus sign before the $
// does not make a number either.
TEST_F(Lookup, NumbersOutsideTheirRangeAreWords) {
  Add(*d, {"2147483648", "trop", ""});
  Add(*d, {"$100000000", "trop hex", ""});
  Add(*d, {"-$1", "signe", ""});
  TStatusTranslate status;
  EXPECT_EQ(Translate("2147483648", status, *en, *fr), "trop");
  EXPECT_EQ(Translate("$100000000", status, *en, *fr), "trop hex");
  EXPECT_EQ(Translate("-$1", status, *en, *fr), "signe");
  EXPECT_EQ(Translate("-2147483648", status, *en, *fr), "-2147483648");
  EXPECT_EQ(status, stNotTranslated);
}

// The shortcut compares objects and not names. With en given twice the word comes back untouched;
// with two copies of the same column the lookup runs, finds "Open", puts the colon back and
// reports stTranslated, although the text is the same.
TEST_F(Lookup, SameColumnObjectReturnsTheWordButTwoCopiesTranslate) {
  TStatusTranslate status;
  EXPECT_EQ(Translate("Open:", status, *en, *en), "Open:");
  EXPECT_EQ(status, stNotTranslated);
  TLanguage a, b;
  a.Assign(*en);
  b.Assign(*en);
  EXPECT_EQ(Translate("Open:", status, a, b), "Open:");
  EXPECT_EQ(status, stTranslated);
}

// Columns passed in are checked by name against the dictionary, whether they are the source or the
// target. The message shows the Name, not the Caption.
TEST_F(Lookup, TranslateWordChecksBothColumnsByName) {
  TLanguage ghost;
  ghost.Name = "Klingon";
  ghost.Caption = "tlhIngan";
  // Starts as the opposite of the expected value: the status is reset before the exception leaves,
  // whereas the output text is not touched.
  TStatusTranslate status = stTranslated;
  std::string out = "before";
  EXPECT_THROW_MSG(d->TranslateWord(nullptr, nullptr, "Open", status, *en, ghost, out), ELangException,
                   "Language not registration.\r\nThis is Klingon");
  EXPECT_EQ(status, stNotTranslated);
  EXPECT_EQ(out, "before");
  EXPECT_THROW_MSG(d->TranslateWord(nullptr, nullptr, "Open", status, ghost, *en, out), ELangException,
                   "Language not registration.\r\nThis is Klingon");
}

TEST_F(Lookup, DebugModeLogsAMissingWordOncePerRun) {
  TStatusTranslate status;
  Translate("Missing", status, *en, *fr);
  EXPECT_EQ(LogText(), "") << "no log without the switch";

  Start({"-LRDebug"});
  // Text from an earlier run, to show that the log is appended to and not started afresh.
  fwtest::writeFile(dir.file("bin/LRDebug.log"), "older run\r\n");
  // The mark at the end is dropped, and the two line breaks show up as two \xB6 bytes in the log.
  // The next word has a single break and other capitals, yet it adds no second block.
  Translate("Multi\r\n\r\nline!", status, *en, *fr);
  Translate("MULTI\r\nLINE", status, *en, *fr);  // same line ignoring case
  Translate("Open", status, *en, *fr);           // found: nothing to log
  Translate("!", status, *en, *fr);              // nothing left once the mark is off
  Translate("7", status, *en, *fr);
  // A missing word is written once per column, remark columns included, then come five origin
  // lines and an empty line: nine lines in all for three columns.
  const std::string block =
      "-English:>Multi\xB6\xB6line\r\n"
      "-French:>Multi\xB6\xB6line\r\n"
      "-Remark:>Multi\xB6\xB6line\r\n"
      "-ParentObject:>Unknown\r\n"
      "-ClassObject:>Nil\r\n"
      "-ObjectName:>Nil\r\n"
      "-PropertyName:>Unknown\r\n"
      "-Items:>Unknown\r\n"
      "\r\n";
  EXPECT_EQ(LogText(), "older run\r\n" + block);
  ASSERT_NE(LoggedLines, nullptr);
  // Nine lines are one block. The "older run" line is in the file but not in this list, so words
  // logged by an earlier run are logged again.
  EXPECT_EQ(LoggedLines->Count(), 9);
  EXPECT_EQ(LoggedLines->Strings(0), "-English:>Multi\xB6\xB6line");
  EXPECT_EQ(LoggedLines->Strings(8), "");

  // The origin lines name the owner, the component's class and the component.
  components::TComponent form(nullptr);
  form.SetName("frmMain");
  // Declared after form, so it is destroyed before the object whose address it was given.
  TCustomDesignerLR designer(&form);
  designer.SetName("dsgEditor");
  std::string out;
  // The first argument supplies the ParentObject line, the second the ClassObject and ObjectName
  // lines. The next call swaps them to show that each line follows its argument and not the real
  // relation of the two objects.
  d->TranslateWord(&form, &designer, "Other", status, *en, *fr, out);
  d->TranslateWord(&designer, &form, "Third", status, *en, *fr, out);
  // Cuts off what was checked above, so that the comparison covers just the two new blocks.
  const std::string tail = LogText().substr(("older run\r\n" + block).size());
  EXPECT_EQ(tail,
            "-English:>Other\r\n-French:>Other\r\n-Remark:>Other\r\n-ParentObject:>frmMain\r\n"
            "-ClassObject:>TCustomDesignerLR\r\n-ObjectName:>dsgEditor\r\n-PropertyName:>Unknown\r\n"
            "-Items:>Unknown\r\n\r\n"
            "-English:>Third\r\n-French:>Third\r\n-Remark:>Third\r\n-ParentObject:>dsgEditor\r\n"
            "-ClassObject:>TComponent\r\n-ObjectName:>frmMain\r\n-PropertyName:>Unknown\r\n"
            "-Items:>Unknown\r\n\r\n");
  // The base class can be created, but this method has no behaviour of its own and throws at run
  // time when called.
  EXPECT_THROW_MSG(designer.LanguageChanged(0), rtl::EAbstractError, "Abstract Error");
}

TEST_F(Lookup, TheLogGoesToThePerUserFolderWhenTheExecutablesCannotBeWritten) {
  Start({"-LRDEBUG"});
  // Set after Start, which points the executable's folder at bin. The switch above is in capitals,
  // so its case does not matter.
  rtl::OverrideExecutableFolder(dir.file("no-such-folder"));
  TStatusTranslate status;
  Translate("Missing", status, *en, *fr);
  EXPECT_EQ(DebugLogFileName(), dir.file("user/LRDebug.log"));
  // Twenty characters cover the first line: 17 for "-English:>Missing", two for the line end and
  // the dash that begins the next line.
  EXPECT_EQ(fwtest::readFile(dir.file("user/LRDebug.log")).substr(0, 20), "-English:>Missing\r\n-");
}

// A log already lying in the per-user folder must not draw new lines there; the choice depends on
// whether the executable's folder can be written.
TEST_F(Lookup, TheLogStaysBesideAWritableExecutableWhateverThePerUserFolderHolds) {
  Start({"-LRDEBUG"});
  std::filesystem::create_directories(dir.path() / "user");
  fwtest::writeFile(dir.file("user/LRDebug.log"), "a run of an installed copy\r\n");
  TStatusTranslate status;
  Translate("Missing", status, *en, *fr);
  EXPECT_EQ(DebugLogFileName(), dir.file("bin/LRDebug.log"));
  EXPECT_EQ(LogText().substr(0, 20), "-English:>Missing\r\n-");
  EXPECT_EQ(fwtest::readFile(dir.file("user/LRDebug.log")), "a run of an installed copy\r\n");
}

// The folder itself is writable and only the log's name is blocked, so there is no move to the
// per-user folder: the error leaves TranslateWord.
TEST_F(Lookup, ALogThatCannotBeOpenedFailsTheTranslation) {
  Start({"-LRDEBUG"});
  std::filesystem::create_directories(dir.path() / "bin" / "LRDebug.log");
  TStatusTranslate status;
  std::string out;
  const std::string name = dir.file("bin/LRDebug.log");
  EXPECT_THROW_MSG(d->TranslateWord(nullptr, nullptr, "Missing", status, *en, *fr, out), rtl::EFOpenError,
                   "Cannot open file \"" + name + "\". Is a directory");
  // The word was not recorded as logged.
  EXPECT_EQ(LoggedLines->Count(), 0);
}

// Uses no fixture, so it sets the program arguments itself and clears them at the end.
TEST(Search, FindsTheFirstTextBeginningWithAPrefixInFourModes) {
  rtl::OverrideProgramArguments({});
  TItemSession s;
  TLanguage* a = AddColumn(s, "A");
  TLanguage* b = AddColumn(s, "B");
  Add(s, {"Zeta", "FILTER"});  // entry 0
  Add(s, {"File", "zz"});      // entry 1
  Add(s, {"alpha", ""});       // entry 2
  Add(s, {"", "fin"});         // entry 3
  // Capitals sort before small letters, and an entry without a text in a column has no row there.
  // The row numbers expected below rest on this order.
  ASSERT_EQ(Words(s, 0), (Strings{"File", "Zeta", "alpha"}));
  ASSERT_EQ(Words(s, 1), (Strings{"FILTER", "fin", "zz"}));
  // With byEntry the result is an entry index, otherwise a row of the order column's word list.
  // With all the texts of every column count, otherwise those of textLang. Case is ignored and an
  // empty prefix finds nothing. The first case gives entry 1 and not 0: column A is searched
  // through before "FILTER" in B gets a turn.
  struct {
    std::string text;
    bool byEntry, all;
    const TLanguage *order, *textLang;
    int expected;
  } cases[] = {
      {"fi", true, true, a, a, 1},                                   // "File" in A, entry 1
      {"FIN", true, true, a, a, 3},                                  // nothing in A, then "fin" in B
      {"fi", true, false, a, b, 0},                                  // "FILTER" in B, entry 0
      {"alp", true, false, a, b, -1}, {"zz", false, true, a, a, 0},  // A's first row, entry 1, has "zz" in B
      {"zz", false, false, a, a, -1},                                // only A's texts count
      {"fi", false, false, a, b, 1},  // A's row 1 is entry 0, whose B text is "FILTER"
      {"", true, true, a, a, -1},     {"", false, false, a, b, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(s.Search(c.text, c.byEntry, c.all, *c.order, *c.textLang), c.expected)
        << c.text << " " << c.byEntry << c.all;
  rtl::ClearProgramOverrides();
}

// A missing counter starts at 1, so ten uses end at "10". Each count changes the text and
// therefore its place in the sorted word list: going from "9" to "10" moves it ahead of "2".
TEST_F(Lookup, CountUseKeepsDecimalCountersInTheStatisticsColumn) {
  d->Modified = false;
  d->CountUse(0);  // no such column yet: nothing
  EXPECT_FALSE(d->Modified);
  TLanguage* stats = AddColumn(*d, "Statistics");
  for (int i = 0; i < 10; ++i) d->CountUse(0);
  d->CountUse(1);
  d->CountUse(1);
  // back() is the counter because Statistics was the last column added.
  EXPECT_EQ(EntryTexts(*d, *d->GetEntry(0)).back(), "10");
  EXPECT_EQ(EntryTexts(*d, *d->GetEntry(1)).back(), "2");
  d->CountUse(2);
  EXPECT_EQ(Words(*d, stats->Index), (Strings{"1", "10", "2"}));  // sorted as text
  EXPECT_TRUE(d->Modified);
  EXPECT_EQ(CheckInvariants(*d), "");

  // A text that is no number makes counting fail and must survive the failure.
  InsertTextAt(*d, 3, stats->Index, "many");
  EXPECT_THROW_MSG(d->CountUse(3), rtl::EConvertError, "'many' is not a valid integer value");
  EXPECT_EQ(EntryTexts(*d, *d->GetEntry(3)).back(), "many");
  // Unlike the text changes by index, which ignore a bad index, counting throws on one.
  EXPECT_THROW_MSG(d->CountUse(99), rtl::EListError, "List index out of bounds (99)");
}

// Counters are decimal as they are written; other number forms are no counter, and a
// counter goes on past the 32-bit range.
TEST_F(Lookup, CountUseReadsOnlyDecimalCountersAndCountsOnPastTheIntegerRange) {
  // The column is found whatever the case of its name.
  TLanguage* stats = AddColumn(*d, "STATISTICS");
  // A leading plus sign is accepted but not written back. At the largest signed 64-bit value the
  // counter stands still instead of wrapping round, and a larger text is brought down to that
  // value.
  const std::pair<std::string, std::string> counts[] = {
      {"9", "10"},
      {"2147483647", "2147483648"},
      {"2147483648", "2147483649"},
      {"+41", "42"},
      {"-1", "0"},
      {"9223372036854775807", "9223372036854775807"},
      {"99999999999999999999", "9223372036854775807"},
  };
  for (const auto& [before, after] : counts) {
    // On the first round the entry has no counter yet, and replacing then puts the text in.
    ReplaceTextAt(*d, 0, stats->Index, before);
    d->CountUse(0);
    EXPECT_EQ(EntryTexts(*d, *d->GetEntry(0)).back(), after) << before;
  }
  for (const std::string bad : {"$10", "0x10", "x10", " 1", "1 ", "", "1e3", "--1"}) {
    if (bad.empty()) continue;  // an empty text is no text: the counter starts at 1
    ReplaceTextAt(*d, 0, stats->Index, bad);
    EXPECT_THROW_MSG(d->CountUse(0), rtl::EConvertError, "'" + bad + "' is not a valid integer value");
    EXPECT_EQ(EntryTexts(*d, *d->GetEntry(0)).back(), bad);
  }
  EXPECT_EQ(CheckInvariants(*d), "");
}

// An entry index outside the list, or a column outside the columns, does nothing.
TEST_F(Lookup, TextChangesOutsideTheTableDoNothing) {
  const std::string before = fwtest::Snapshot(*d);
  d->Modified = false;
  // The entry count and the column count are the first indexes past the end, so they are tried
  // along with the negative ones.
  const std::pair<int, int> places[] = {
      {-1, 0}, {d->EntryCount(), 0}, {99, 1}, {0, -1}, {0, d->GetLanguageCount()}};
  for (const auto& [entry, column] : places) {
    RemoveTextAt(*d, entry, column);
    InsertTextAt(*d, entry, column, "x");
    ReplaceTextAt(*d, entry, column, "x");
  }
  EXPECT_EQ(fwtest::Snapshot(*d), before);
  EXPECT_FALSE(d->Modified);
}

TEST_F(Lookup, TextChangesByEntryIndexKeepPositionsInStep) {
  d->Modified = false;
  InsertTextAt(*d, 2, fr->Index, "Enregistrer");  // entry 2 had no French text
  EXPECT_TRUE(d->Modified);
  EXPECT_EQ(EntryTexts(*d, *d->GetEntry(2))[1], "Enregistrer");
  d->Modified = false;
  // Inserting fills only an empty place; changing an existing text takes ReplaceTextAt.
  InsertTextAt(*d, 2, fr->Index, "ignored");  // it has one now
  RemoveTextAt(*d, 2, rem->Index);
  EXPECT_TRUE(d->Modified);
  d->Modified = false;
  // A removal that finds no text must not mark the dictionary as changed.
  RemoveTextAt(*d, 2, rem->Index);  // nothing left to remove
  EXPECT_FALSE(d->Modified);
  // The new text sorts ahead of the other French ones, so its row moves to the front and the
  // positions kept by other entries have to follow.
  ReplaceTextAt(*d, 0, fr->Index, "A ouvrir");
  EXPECT_EQ(Words(*d, fr->Index)[0], "A ouvrir");
  EXPECT_EQ(CheckInvariants(*d), "");
}

// Column A is headed by its Caption, and words found once, like "Yes", are left out. B repeats
// nothing and gets no heading, and "same" goes unreported although it stands four times, because
// Notes is a remark column. The lines are added behind what the list already held.
FW_GCC12_BUG105329_BEGIN
TEST_F(Lookup, ReportDuplicatesListsRepeatedWordsPerLanguageColumn) {
  TItemSession s;
  TLanguage* a = AddColumn(s, "A");
  AddColumn(s, "B");
  AddColumn(s, "Notes", true);
  a->Caption = "Column A";
  for (int i = 0; i < 3; ++i) Add(s, {"Cancel", "b" + std::to_string(i), "same"});
  Add(s, {"OK", "b9", "same"});
  Add(s, {"OK", "", ""});
  Add(s, {"Yes", "", ""});
  TLanguageWord report;
  report.Add("kept");
  s.ReportDuplicates(report);
  // Duplicates are separate rows in the word list: three, two and one make six.
  EXPECT_EQ(fwtest::Words(s, 0).size(), 6u);
  Strings lines;
  for (int i = 0; i < report.Count(); ++i) lines.push_back(report.Strings(i));
  EXPECT_EQ(lines, (Strings{"kept", "Column A", "  Cancel:3", "  OK:2"}));
}
FW_GCC12_BUG105329_END

}  // namespace
