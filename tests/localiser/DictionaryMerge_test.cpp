/*
 * Checks merging incoming rows of texts into a dictionary. An incoming entry is matched by its
 * key, if a key column is chosen, then by its text in the match column, and is added when neither
 * finds anything. The texts it brings replace or fill those of the entry found, while empty ones
 * leave it alone. Tests compare the returned counts, the rows in entry order and the table's
 * invariants, and use Modified and Snapshot to show when nothing was touched.
 */
#include "localiser/DictionaryMerge.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Program.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::Add;
using fwtest::AddColumn;
using fwtest::CheckInvariants;
using fwtest::EntryTexts;
using fwtest::Snapshot;
using Strings = std::vector<std::string>;

// English, German, French and a remark column holding keys.
class Merge : public ::testing::Test {
 protected:
  // The remark column comes first on purpose of the layout: column 0 holds keys, so the default
  // match column is 1 and not 0.
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    AddColumn(d, "Key", true);
    AddColumn(d, "English");
    AddColumn(d, "German");
    AddColumn(d, "French");
    Add(d, {"", "Open", "Öffnen", ""});
    Add(d, {"k.close", "Close", "", "Fermer"});
    Add(d, {"", "Cancel", "Abbrechen", "Annuler"});
    // Cleared after filling, so that a true seen later comes from the merge.
    d.Modified = false;
  }
  void TearDown() override { rtl::ClearProgramOverrides(); }
  // Rows in entry order, which shows that added entries go to the end.
  std::vector<Strings> All() {
    std::vector<Strings> rows;
    for (int e = 0; e < d.EntryCount(); ++e) rows.push_back(EntryTexts(d, *d.GetEntry(e)));
    return rows;
  }
  TItemSession d;
};

TEST_F(Merge, MatchesByTheDefaultLanguageFillsAndReplacesAndAddsOnlyNewEntries) {
  const std::vector<TIncomingEntry> in = {
      {{"", "Open", "Öffnen", "Ouvrir"}, {}},        // fills French
      {{"", "Close", "Schließen", "Fermer"}, {}},    // fills German, French as it was
      {{"", "Cancel", "Abbrechen", "Annuler"}, {}},  // nothing new
      {{"", "Cancel", "", ""}, {}},                  // empty texts erase nothing
      {{"", "Save", "Speichern", ""}, {}},           // new
      {{"", "Save", "", "Enregistrer"}, {}},         // merges into the new one
      {{"", "", "", ""}, {}},                        // passed over
  };
  // The counts are added, updated and unchanged. They sum to six for seven incoming entries,
  // because the one without any text is not counted. The second "Save" finds the entry added just
  // before it and counts as an update.
  EXPECT_EQ(MergeEntries(d, in), (TMergeCounts{1, 3, 2}));
  EXPECT_EQ(All(), (std::vector<Strings>{{"", "Open", "Öffnen", "Ouvrir"},
                                         {"k.close", "Close", "Schließen", "Fermer"},
                                         {"", "Cancel", "Abbrechen", "Annuler"},
                                         {"", "Save", "Speichern", "Enregistrer"}}));
  EXPECT_EQ(CheckInvariants(d), "");
  EXPECT_TRUE(d.Modified);
  // Two incoming "Save" rows must not have left two entries.
  rtl::TStringList report;
  d.ReportDuplicates(report);
  EXPECT_EQ(report.Count(), 0);
}

// The rows are read from the dictionary itself, so each of the three matches and brings nothing
// new.
TEST_F(Merge, MergingTheSameEntriesAgainChangesNothing) {
  std::vector<TIncomingEntry> in;
  for (const Strings& row : All()) in.push_back({row, {}});
  const std::string before = Snapshot(d);
  EXPECT_EQ(MergeEntries(d, in), (TMergeCounts{0, 0, 3}));
  EXPECT_EQ(Snapshot(d), before);
  EXPECT_FALSE(d.Modified);
}

// The key is tried before the text: "k.close" finds the entry although its English differs, and
// the English is then replaced. "k.open" is unknown, so "Open" is matched by text and receives the
// key. "k.print" is added, and the fourth entry finds it by that key within the same call.
TEST_F(Merge, AnEntryWhoseSourceTextChangedIsFoundByItsKey) {
  const std::vector<TIncomingEntry> in = {
      {{"", "Close window", "Schließen", ""}, std::string("k.close")},  // by key: English replaced
      {{"", "Open", "", "Ouvrir"}, std::string("k.open")},              // by text: the key is filled in
      {{"", "Print", "Drucken", ""}, std::string("k.print")},           // new, keeps its key
      {{"", "Print preview", "", "Aperçu"}, std::string("k.print")},    // the new one, by key
  };
  TMergeOptions options;
  options.KeyColumn = 0;
  EXPECT_EQ(MergeEntries(d, in, options), (TMergeCounts{1, 3, 0}));
  EXPECT_EQ(All(), (std::vector<Strings>{{"k.open", "Open", "Öffnen", "Ouvrir"},
                                         {"k.close", "Close window", "Schließen", "Fermer"},
                                         {"", "Cancel", "Abbrechen", "Annuler"},
                                         {"k.print", "Print preview", "Drucken", "Aperçu"}}));
  EXPECT_EQ(CheckInvariants(d), "");
  // Without a key column the changed text is a new entry.
  TItemSession plain;
  AddColumn(plain, "English");
  Add(plain, {"Close"});
  // No key column is set, so the key given here plays no part in the matching.
  EXPECT_EQ(MergeEntries(plain, {{{"Close window"}, std::string("k.close")}}), (TMergeCounts{1, 0, 0}));
  EXPECT_EQ(plain.EntryCount(), 2);
}

TEST_F(Merge, TheFirstOfRepeatedTextsIsTheOneUpdated) {
  Add(d, {"", "Open", "Aufmachen", ""});
  // Asks FindEntry which of the two "Open" entries comes first, so the test does not assume how
  // equal texts are ordered.
  const int first = d.IndexOfEntry(d.FindEntry("Open", *d.GetLanguages()->Language(1)));
  EXPECT_EQ(MergeEntries(d, {{{"", "Open", "", "Ouvrir"}, {}}}), (TMergeCounts{0, 1, 0}));
  int withFrench = 0;
  // The condition counts as 0 or 1, so the sum is the number of "Open" rows that received the
  // French text.
  for (const Strings& row : All()) withFrench += row[1] == "Open" && row[3] == "Ouvrir";
  EXPECT_EQ(withFrench, 1);
  EXPECT_EQ(EntryTexts(d, *d.GetEntry(first))[3], "Ouvrir");
  EXPECT_EQ(CheckInvariants(d), "");
}

// In the first case entry 1 is valid and would fill in a French text, yet the snapshot stays the
// same: the whole input is checked before the first change. Messages count entries from 1, hence
// "Entry 2" for the second. With four columns the indexes run from 0 to 3, so 4 is refused, while
// -1 as match column raises no complaint.
TEST_F(Merge, RefusesBeforeAnythingChanges) {
  const std::string before = Snapshot(d);
  struct Case {
    std::vector<TIncomingEntry> in;
    TMergeOptions options;
    std::string message;
  };
  const Case cases[] = {
      {{{{"", "Open", "", "Ouvrir"}, {}}, {{"", "Save", "Speichern"}, {}}},
       {},
       "Entry 2 has 3 texts for 4 columns"},
      {{{{"", "Open", "", "Ouvrir"}, {}}}, {4, -1}, "The match column 4 is not a column of the dictionary"},
      {{{{"", "Open", "", "Ouvrir"}, {}}}, {-1, 7}, "The key column 7 is not a column of the dictionary"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW_MSG(MergeEntries(d, c.in, c.options), ELangException, c.message);
    EXPECT_EQ(Snapshot(d), before);
    EXPECT_FALSE(d.Modified);
  }
  // With remark columns alone there is no default match column, so the merge fails even for a
  // single entry.
  TItemSession remarksOnly;
  AddColumn(remarksOnly, "Note", true);
  EXPECT_THROW_MSG(MergeEntries(remarksOnly, {{{"x"}, {}}}), ELangException,
                   "The dictionary has no language column to match entries by");
}

// A dictionary without columns gives -1.
TEST_F(Merge, TheDefaultLanguageIsTheFirstColumnThatIsNoRemark) {
  EXPECT_EQ(DefaultLanguageIndex(d), 1);
  TItemSession empty;
  EXPECT_EQ(DefaultLanguageIndex(empty), -1);
}

// Since 7 and 2000 share no factor, i * 7 % 2000 gives each number below 2000 once, in mixed
// order, so the table starts with 2000 different words. Of the 3000 incoming words the first 2000
// match and 1000 are new.
FW_GCC12_BUG105329_BEGIN
TEST_F(Merge, ManyUpdatesAndAdditionsKeepTheTableSound) {
  TItemSession big;
  AddColumn(big, "English");
  AddColumn(big, "German");
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 2000; ++i)
    rows.push_back({"w" + std::to_string(i * 7 % 2000), i % 3 ? "" : "d" + std::to_string(i)});
  big.AddEntries(rows);
  std::vector<TIncomingEntry> in;
  for (int i = 0; i < 3000; ++i) in.push_back({{"w" + std::to_string(i), "n" + std::to_string(i % 5)}, {}});
  const TMergeCounts counts = MergeEntries(big, in);
  EXPECT_EQ(counts.Added, 1000);
  EXPECT_EQ(counts.Added + counts.Updated + counts.Unchanged, 3000);
  EXPECT_EQ(big.EntryCount(), 3000);
  EXPECT_EQ(CheckInvariants(big), "");
  // The number behind the "w" tells which German text the entry must have now: "w1234" needs "n4",
  // as 1234 % 5 is 4. This holds for old and new entries alike, whatever German text they had
  // before.
  for (int e = 0; e < big.EntryCount(); ++e) {
    const Strings t = EntryTexts(big, *big.GetEntry(e));
    EXPECT_EQ(t[1], "n" + std::to_string(std::stoi(t[0].substr(1)) % 5)) << t[0];
  }
}
FW_GCC12_BUG105329_END

}  // namespace
