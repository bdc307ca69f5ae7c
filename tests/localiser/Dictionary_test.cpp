/*
 * Drives a TItemSession, a table of entries holding one text per column, through adding, deleting,
 * replacing, column changes and bulk loading. The table has two numberings: an entry's index in
 * the entry list, and its position in a column's sorted word list, which is -1 where the entry has
 * no text. Changing one entry can therefore shift the positions of others, and CheckInvariants is
 * asked afterwards whether the lists still agree. Modified is set to false by hand before a step
 * whose effect on it is examined. The randomised tests compare bulk calls with the same work done
 * singly, by way of Snapshot.
 */
#include "localiser/Dictionary.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Graphics.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/Streams.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::Add;
using fwtest::AddColumn;
using fwtest::CheckInvariants;
using fwtest::EntryTexts;
using fwtest::Snapshot;
using fwtest::Texts;
using fwtest::Words;
using Strings = std::vector<std::string>;

// A session takes DebugMode from the program arguments when it is built, so the argument list is
// replaced by an empty one for the test body. The override is global state; TearDown removes it so
// that later tests do not inherit it.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { rtl::OverrideProgramArguments({}); }
  void TearDown() override { rtl::ClearProgramOverrides(); }
};

// English, German and a remark column.
class ThreeColumns : public SessionTest {
 protected:
  // The order of the AddColumn calls fixes the column numbers the tests write as literals: 0
  // English, 1 German, 2 Remark. The returned pointers stay with their column, not with its
  // number, so after an exchange en->Index is no longer 0.
  void SetUp() override {
    SessionTest::SetUp();
    en = AddColumn(d, "English");
    de = AddColumn(d, "German");
    rem = AddColumn(d, "Remark", true);
  }
  // Gives the entry's place in the sorted word list of each column, in column order. An entry
  // "Open", "Offnen", "" that is alone in the table yields 0, 0, -1.
  std::vector<int> Positions(const TLanguageItem* e) {
    std::vector<int> out;
    for (int c = 0; c < d.GetLanguageCount(); ++c) out.push_back(e->PositionAt(c));
    return out;
  }
  TItemSession d;
  TLanguage* en = nullptr;
  TLanguage* de = nullptr;
  TLanguage* rem = nullptr;
};

// The switch is compared as a whole argument, letter case aside, and may stand behind other
// arguments: "-LrDeBuG" in second place counts, while "-LRDEBUGX" and "LRDEBUG" without its dash
// do not. The override must come before the session is built, since that is when the arguments are
// read.
TEST_F(SessionTest, DebugModeFollowsTheProgramArguments) {
  const std::pair<Strings, bool> cases[] = {{{}, false},
                                            {{"-lrdebug"}, true},
                                            {{"x", "-LrDeBuG"}, true},
                                            {{"-LRDEBUGX"}, false},
                                            {{"LRDEBUG"}, false}};
  for (const auto& [args, expected] : cases) {
    rtl::OverrideProgramArguments(args);
    TItemSession d;
    EXPECT_EQ(d.DebugMode, expected) << (args.empty() ? "" : args.back());
    EXPECT_FALSE(d.Modified);
    EXPECT_EQ(d.GetLanguageCount(), 0);
  }
}

// The test for a row without text comes before the count of its texts. With three columns, an
// empty row has the wrong length yet just returns null, while {"", "x"} holds a text and is
// therefore refused for having two.
TEST_F(SessionTest, AddEntryIgnoresAllEmptyTextsAndRefusesAWrongRowCount) {
  TItemSession d;
  AddColumn(d, "A");
  AddColumn(d, "B");
  AddColumn(d, "C");
  // Adding columns has set the flag, so it is cleared here to make the later checks tell
  // something.
  d.Modified = false;
  EXPECT_EQ(Add(d, {"", "", ""}), nullptr);
  EXPECT_EQ(Add(d, {}), nullptr);
  EXPECT_FALSE(d.Modified);
  EXPECT_THROW_MSG(Add(d, {"", "x"}), ELangException, "Add no possible. Word not find.");
  EXPECT_THROW_MSG(Add(d, {"a", "b", "c", "d"}), ELangException, "Add no possible. Word not find.");
  EXPECT_EQ(d.EntryCount(), 0);
  EXPECT_FALSE(d.Modified);
  EXPECT_EQ(CheckInvariants(d), "");
}

// A word equal to one already listed is inserted in front of it: the second "OK" gets position 0
// and pushes the first to 1. Lookup returns the lowest position, hence the newest entry, and it
// respects letter case.
TEST_F(ThreeColumns, RepeatedWordTakesTheFirstPlaceAndIsFoundFirst) {
  TLanguageItem* first = Add(d, {"OK", "", ""});
  TLanguageItem* second = Add(d, {"OK", "", ""});
  EXPECT_EQ(second->PositionAt(0), 0);
  EXPECT_EQ(first->PositionAt(0), 1);
  EXPECT_EQ(d.FindEntry("OK", *en), second);
  EXPECT_EQ(d.WordPosition("OK", *en), 0);
  EXPECT_EQ(d.FindEntry("ok", *en), nullptr);
  EXPECT_EQ(d.WordPosition("Cancel", *en), -1);
  EXPECT_EQ(second->Dictionary, &d);
  // An entry of the dictionary keeps one position per column.
  EXPECT_THROW_MSG(second->InitPositions(1), ELangException,
                   "An entry of a dictionary has one position per column.\r\nThis is 1");
  // Zero is accepted where 1 was refused, and the entry still has its three positions afterwards.
  second->InitPositions(0);
  EXPECT_EQ(second->PositionCount(), 3);
  EXPECT_EQ(CheckInvariants(d), "");
}

// Follows the positions by hand. "About" sorts before "Open" and "Save", so both move up by one in
// English. "Uber" sorts behind "Offnen" and "Speichern" and moves neither. "help" goes before
// "menu", which moves from 0 to 1, while the missing remark of "Open" stays -1 and must not be
// counted up.
TEST_F(ThreeColumns, AddingAndDeletingShiftTheOtherEntriesInEveryColumn) {
  TLanguageItem* open = Add(d, {"Open", "Offnen", ""});
  TLanguageItem* save = Add(d, {"Save", "Speichern", "menu"});
  EXPECT_EQ(Positions(open), (std::vector<int>{0, 0, -1}));
  EXPECT_EQ(Positions(save), (std::vector<int>{1, 1, 0}));
  // First in English, last in German, first in the remarks.
  TLanguageItem* about = Add(d, {"About", "Uber", "help"});
  EXPECT_EQ(Positions(about), (std::vector<int>{0, 2, 0}));
  EXPECT_EQ(Positions(open), (std::vector<int>{1, 0, -1}));
  EXPECT_EQ(Positions(save), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(CheckInvariants(d), "");

  // Deletion has to close the gap in each column separately, which brings back exactly the
  // positions from before "About" was added.
  d.DeleteEntry(d.IndexOfEntry(about));
  EXPECT_EQ(Positions(open), (std::vector<int>{0, 0, -1}));
  EXPECT_EQ(Positions(save), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(Words(d, 0), (Strings{"Open", "Save"}));
  EXPECT_EQ(d.EntryCount(), 2);
  EXPECT_EQ(CheckInvariants(d), "");

  // The 0 is a position in the German list, not an entry index. The entry found there goes as a
  // whole, so its English word disappears too and "Save" moves to 0 in both languages.
  d.DeleteEntryAt(0, *de);  // Offnen
  EXPECT_EQ(d.EntryCount(), 1);
  EXPECT_EQ(Positions(save), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(CheckInvariants(d), "");
}

// "Close" is added second but sorts first in English, so it has entry index 1 and English position
// 0. A call that mixed up the two numberings would return the wrong word here.
TEST_F(ThreeColumns, QueriesReadWordsAndEntriesAndCheckTheirArguments) {
  Add(d, {"Open", "Offnen", ""});
  Add(d, {"Close", "", "verb"});
  // Starts with a leftover value to show that reading an empty text overwrites the output string
  // instead of leaving it alone.
  std::string text = "stale";
  d.GetWordOf(0, *en, text);
  EXPECT_EQ(text, "Close");
  d.GetEntryText(1, *de, text);
  EXPECT_EQ(text, "");
  d.GetEntryText(0, *de, text);
  EXPECT_EQ(text, "Offnen");
  EXPECT_EQ(d.WordCount(*de), 1);
  EXPECT_EQ(d.EntryCount(), 2);
  EXPECT_EQ(d.EntryAtPosition(1, *en), d.GetEntry(0));
  // The calls that return an entry answer null for an index or position outside the list, on
  // either side. Those that read a text throw instead.
  EXPECT_EQ(d.EntryAtPosition(2, *en), nullptr);
  EXPECT_EQ(d.EntryAtPosition(-1, *en), nullptr);
  EXPECT_EQ(d.GetEntry(2), nullptr);
  EXPECT_EQ(d.GetEntry(-1), nullptr);
  TLanguageItem stranger;
  EXPECT_EQ(d.IndexOfEntry(&stranger), -1);
  EXPECT_THROW_MSG(d.GetWordOf(5, *en, text), ELangException,
                   "Element have this index not find.\r\n Index:5");
  // The string held "Offnen" before the failed call, so GetWordOf empties its output before it
  // throws.
  EXPECT_EQ(text, "");
  EXPECT_THROW_MSG(d.GetEntryText(2, *en, text), rtl::EListError, "List index out of bounds (2)");
  // A copy of a column serves as well as the column itself.
  TLanguage copy;
  copy.Assign(*de);
  EXPECT_EQ(d.FindEntry("Offnen", copy), d.GetEntry(0));
  std::string viaEntry;
  d.GetEntry(0)->GetText(copy, viaEntry);
  EXPECT_EQ(viaEntry, "Offnen");
}

TEST_F(ThreeColumns, ColumnCheckNamesTheColumnByNameOrCaption) {
  Add(d, {"Open", "Offnen", ""});
  TLanguage ghost;
  ghost.Name = "Klingon";
  ghost.Caption = "tlhIngan";
  // Zero is a valid column number, that of English. The calls must still refuse this column, so a
  // matching Index is not enough to be accepted.
  ghost.Index = 0;
  std::string text;
  const std::string byName = "Language not registration.\r\nThis is Klingon";
  const std::string byCaption = "Language not registration.\r\nThis is tlhIngan";
  // Three reading calls report the column by Name, while the lookup and the changing calls report
  // it by Caption. DeleteRemarksAt has its own wording, and ExchangeLanguages, which takes bare
  // numbers, reports the number that is out of range, whether it comes first or second.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { d.GetWordOf(0, ghost, text); }, byName},
      {[&] { d.GetEntryText(0, ghost, text); }, byName},
      {[&] { d.WordCount(ghost); }, byName},
      {[&] { d.FindEntry("Open", ghost); }, byCaption},
      {[&] { d.UpdateLanguage(ghost, ghost); }, byCaption},
      {[&] { d.DeleteLanguage(ghost); }, byCaption},
      {[&] { d.DeleteEntryAt(0, ghost); }, byCaption},
      {[&] { d.DeleteWord("Open", ghost); }, byCaption},
      {[&] { d.DeleteRemarksAt(0, ghost); }, "Remark not registration.\r\nThis is tlhIngan"},
      {[&] { d.ExchangeLanguages(0, 5); }, "Language not registration.\r\nThis is Number 5"},
      {[&] { d.ExchangeLanguages(-1, 0); }, "Language not registration.\r\nThis is Number -1"},
  };
  d.Modified = false;
  for (const auto& [call, message] : cases) EXPECT_THROW_MSG(call(), ELangException, message);
  // Checked once after the whole series: a refused call may leave neither the flag nor the table
  // changed.
  EXPECT_FALSE(d.Modified);
  EXPECT_EQ(d.EntryCount(), 1);
  EXPECT_EQ(d.GetLanguageCount(), 3);
  EXPECT_EQ(CheckInvariants(d), "");
}

// AddLanguage takes the owning pointer by reference and empties it only on success. After a
// refusal the caller still owns the column, and names that differ only in letter case count as the
// same.
TEST_F(ThreeColumns, AddLanguageRefusesAKnownNameAndGivesEveryEntryAnEmptyPosition) {
  Add(d, {"Open", "Offnen", ""});
  d.Modified = false;
  auto twin = fwtest::MakeLanguage("english");
  EXPECT_EQ(d.AddLanguage(twin), nullptr);
  ASSERT_NE(twin, nullptr);  // still the caller's
  EXPECT_FALSE(d.Modified);
  EXPECT_EQ(d.GetLanguageCount(), 3);

  auto french = fwtest::MakeLanguage("French");
  TLanguage* added = d.AddLanguage(french);
  EXPECT_EQ(french, nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Index, 3);
  // Index counts every column, Ordinal passes over the remark column: French stands at Index 3 but
  // is the third numbered language, so its Ordinal is 2.
  EXPECT_EQ(added->Ordinal, 2);
  EXPECT_EQ(d.GetLanguages()->Language(3), added);
  // Entries that were there before the column must get a position for it as well, here -1 because
  // they have no French text.
  EXPECT_EQ(d.GetEntry(0)->PositionAt(3), -1);
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(CheckInvariants(d), "");
}

// Without German the second entry has no text left and is removed. The third keeps its remark, and
// a remark is enough to keep an entry alive. The survivors are the same objects as before, in the
// same order, and the remark column moves from Index 2 to 1.
TEST_F(ThreeColumns, DeleteLanguageDropsEntriesThatLivedOnlyThere) {
  TLanguageItem* both = Add(d, {"Open", "Offnen", ""});
  Add(d, {"", "Nur Deutsch", ""});
  TLanguageItem* withRemark = Add(d, {"", "Mit Notiz", "note"});
  d.Modified = false;
  d.DeleteLanguage(*de);
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(d.GetLanguageCount(), 2);
  EXPECT_EQ(d.EntryCount(), 2);
  EXPECT_EQ(d.GetEntry(0), both);
  EXPECT_EQ(d.GetEntry(1), withRemark);
  EXPECT_EQ(EntryTexts(d, *withRemark), (Strings{"", "note"}));
  EXPECT_EQ(rem->Index, 1);
  EXPECT_EQ(CheckInvariants(d), "");
}

// Exchanging a column with itself is accepted but counts as no change. In the real exchange the
// column objects move together with their names, sorted lists and entry positions; if one of these
// stayed behind, an entry would show its remark under English. German, in the middle, is
// untouched.
TEST_F(ThreeColumns, ExchangeLanguagesSwapsColumnsWordListsAndPositions) {
  TLanguageItem* e = Add(d, {"Open", "Offnen", "verb"});
  Add(d, {"Close", "Schliessen", ""});
  d.Modified = false;
  d.ExchangeLanguages(1, 1);
  EXPECT_FALSE(d.Modified);
  d.ExchangeLanguages(0, 2);
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(d.GetLanguages()->Language(0), rem);
  EXPECT_EQ(rem->Index, 0);
  EXPECT_EQ(en->Index, 2);
  EXPECT_EQ(d.GetLanguages()->Strings(0), "Remark");
  EXPECT_EQ(EntryTexts(d, *e), (Strings{"verb", "Offnen", "Open"}));
  EXPECT_EQ(Words(d, 2), (Strings{"Close", "Open"}));
  EXPECT_EQ(CheckInvariants(d), "");
}

// Some of the given values are not taken over as they stand. Index belongs to the table and stays
// 1 despite the 9, Ordinal becomes -1 because the column is no longer numbered, and the Width of 5
// comes out as 140.
TEST_F(ThreeColumns, UpdateLanguageRenamesAndRenumbers) {
  Add(d, {"Open", "Offnen", ""});
  TLanguage values;
  values.Name = "Deutsch";
  values.Tag = "-de:";
  values.Caption = "Deutsch (DE)";
  values.Numbered = false;
  values.UserFlag = true;
  values.Width = 5;
  values.Index = 9;
  values.Ordinal = 9;
  values.GetImage()->LoadBitmap(fwtest::TinyBitmap());
  d.Modified = false;
  d.UpdateLanguage(*de, values);
  EXPECT_EQ(de->GetImage()->GraphicBytes(), fwtest::TinyBitmap());
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(d.GetLanguages()->Strings(1), "Deutsch");
  EXPECT_TRUE(d.GetLanguages()->Exists("deutsch"));
  EXPECT_FALSE(d.GetLanguages()->Exists("German"));
  EXPECT_EQ(de->Tag, "-de:");
  EXPECT_EQ(de->Caption, "Deutsch (DE)");
  EXPECT_TRUE(de->UserFlag);
  EXPECT_EQ(de->Width, 140);
  EXPECT_EQ(de->Index, 1);
  EXPECT_EQ(de->Ordinal, -1);
  // The words of the column survive the rename and are still found through the same column object.
  EXPECT_EQ(d.FindEntry("Offnen", *de), d.GetEntry(0));
  EXPECT_EQ(CheckInvariants(d), "");
}

// Columns are found by name, letter case aside, and a file holding two columns of one
// name does not open: a rename onto another column's name is refused before it changes
// anything, while a column may change the case of its own name.
TEST_F(ThreeColumns, UpdateLanguageRefusesTheNameOfAnotherColumn) {
  Add(d, {"Open", "Offnen", ""});
  TLanguage values;
  values.Name = "english";
  values.Caption = "Englisch";
  d.Modified = false;
  EXPECT_THROW_MSG(d.UpdateLanguage(*de, values), ELangException,
                   "Language already registration.\r\nThis is english");
  EXPECT_FALSE(d.Modified);
  EXPECT_EQ(de->Name, "German");
  EXPECT_EQ(de->Caption, "German");
  EXPECT_EQ(d.GetLanguages()->Strings(1), "German");

  values.Name = "ENGLISH";
  d.UpdateLanguage(*en, values);
  EXPECT_EQ(d.GetLanguages()->Strings(0), "ENGLISH");
  EXPECT_EQ(en->Caption, "Englisch");
  streaming::TMemoryStream bytes;
  d.SaveToStream(bytes);
  // Writing leaves the stream positioned at its end, so it must be rewound before it can be
  // loaded.
  bytes.SetPosition(0);
  TItemSession back;
  back.LoadFromStreamFull(bytes);
  EXPECT_EQ(Snapshot(back), Snapshot(d));
  EXPECT_EQ(CheckInvariants(d), "");
}

// The comparison is exact: the two "Open" entries go with their German texts "a" and "c", while
// "open" and "Opener" stay.
TEST_F(ThreeColumns, DeleteWordTakesEveryEntryWithExactlyThatText) {
  Add(d, {"Open", "a", ""});
  Add(d, {"open", "b", ""});
  Add(d, {"Open", "c", ""});
  Add(d, {"Opener", "d", ""});
  d.Modified = false;
  d.DeleteWord("Open", *en);
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(Words(d, 1), (Strings{"b", "d"}));
  d.Modified = false;
  d.DeleteWord("absent", *en);
  // The flag is set even though no entry held the word: DeleteWord marks the table as changed
  // whether or not it finds something.
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(CheckInvariants(d), "");
}

// Replacing removes the old entry and appends a new one, so indexes move. After the first call the
// list is "Close", "Open"; replacing index 0 then gives "Open", "Exit", which is why the returned
// entry has index 1. Callers must go on with the returned pointer and not with the old index.
TEST_F(ThreeColumns, ReplaceOperationsReturnTheNewEntryAndCheckTextsFirst) {
  Add(d, {"Open", "Offnen", ""});
  Add(d, {"Close", "Schliessen", ""});
  TLanguageItem* r = d.ReplaceWord("Open", *en, *Texts({"Open", "Aufmachen", ""}));
  EXPECT_EQ(d.FindEntry("Open", *en), r);
  EXPECT_EQ(EntryTexts(d, *r), (Strings{"Open", "Aufmachen", ""}));
  r = d.ReplaceEntry(0, *Texts({"Exit", "Ende", ""}));
  EXPECT_EQ(d.IndexOfEntry(r), 1);
  r = d.ReplaceEntryAt(0, *de, *Texts({"Quit", "Beenden", ""}));  // Aufmachen
  EXPECT_EQ(Words(d, 0), (Strings{"Exit", "Quit"}));
  // A text row that does not fit fails before the old entry is gone.
  EXPECT_THROW_MSG(d.ReplaceEntry(0, *Texts({"x"})), ELangException, "Add no possible. Word not find.");
  EXPECT_THROW_MSG(d.ReplaceWord("Exit", *en, *Texts({"x"})), ELangException,
                   "Add no possible. Word not find.");
  EXPECT_EQ(d.EntryCount(), 2);
  // Replacing by nothing deletes.
  EXPECT_EQ(d.ReplaceEntry(0, *Texts({"", "", ""})), nullptr);
  EXPECT_EQ(d.EntryCount(), 1);
  EXPECT_EQ(CheckInvariants(d), "");
}

// The row handed to SetRemarks has one text per column, but just the remark columns are read, so
// "ignored" does not reach English or German. A row whose remark is empty is refused, and one too
// short to reach the remark column fails on index 2. Both failures leave the old remark in place.
TEST_F(ThreeColumns, RemarksChangeOnlyTheRemarkColumns) {
  Add(d, {"B", "", "note b"});
  TLanguageItem* e = Add(d, {"A", "", "note a"});
  Add(d, {"C", "", "note c"});
  EXPECT_THROW_MSG(d.SetRemarks(1, *Texts({"x", "y", ""})), ELangException,
                   "Add no possible. Remark not find.");
  EXPECT_THROW_MSG(d.SetRemarks(1, *Texts({"x"})), rtl::EListError, "List index out of bounds (2)");
  EXPECT_EQ(EntryTexts(d, *e), (Strings{"A", "", "note a"}));

  EXPECT_EQ(d.SetRemarks(1, *Texts({"ignored", "ignored", "zzz"})), e);
  EXPECT_EQ(EntryTexts(d, *e), (Strings{"A", "", "zzz"}));
  // "note a" was first in the sorted remarks. Its replacement "zzz" has to move to the end, so the
  // list must be sorted anew and not overwritten in place.
  EXPECT_EQ(Words(d, 2), (Strings{"note b", "note c", "zzz"}));
  EXPECT_EQ(CheckInvariants(d), "");

  d.Modified = false;
  // DeleteRemarks takes an entry index, and "A" was added second. DeleteRemarksAt below takes a
  // position in the sorted English list, where "A" is 0 and "C" is 2.
  d.DeleteRemarks(1);
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(EntryTexts(d, *e), (Strings{"A", "", ""}));
  d.DeleteRemarksAt(0, *en);  // entry "A"... no remark left: only Modified
  d.DeleteRemarksAt(2, *en);  // "C"
  EXPECT_EQ(Words(d, 2), (Strings{"note b"}));
  EXPECT_EQ(Words(d, 0), (Strings{"A", "B", "C"}));
  EXPECT_EQ(CheckInvariants(d), "");
}

// Clearing moves the flag in neither direction: false stays false after ClearEntries, and true
// stays true after ClearAll. ClearEntries keeps the columns, ClearAll removes them too, and the
// table can be filled again afterwards.
TEST_F(ThreeColumns, ClearingKeepsModifiedAsItWas) {
  Add(d, {"Open", "Offnen", ""});
  d.Modified = false;
  d.ClearEntries();
  EXPECT_FALSE(d.Modified);
  EXPECT_EQ(d.EntryCount(), 0);
  EXPECT_EQ(d.GetLanguageCount(), 3);
  EXPECT_EQ(d.WordCount(*en), 0);
  EXPECT_EQ(CheckInvariants(d), "");
  Add(d, {"Open", "Offnen", ""});
  d.Modified = true;
  d.ClearAll();
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(d.GetLanguageCount(), 0);
  EXPECT_EQ(d.EntryCount(), 0);
  AddColumn(d, "Again");
  EXPECT_EQ(d.GetLanguageCount(), 1);
  EXPECT_EQ(CheckInvariants(d), "");
}

TEST_F(ThreeColumns, ModifiedFollowsEveryChangeAndOnlyChanges) {
  std::string text;
  TLanguage copy;
  copy.Assign(*en);
  TLanguageWord report;
  TStatusTranslate status;
  // These must set Modified. DeleteWord belongs here although its word does not occur, and
  // DeleteEntryAt is given a copy of the column to show that this works for changes as well.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"AddEntry",
       [&] {
         Add(d, {"New", "", ""});
       }},
      {"DeleteEntry", [&] { d.DeleteEntry(0); }},
      {"DeleteEntryAt", [&] { d.DeleteEntryAt(0, copy); }},
      {"DeleteWord", [&] { d.DeleteWord("nothing", *en); }},
      {"ReplaceEntry",
       [&] {
         d.ReplaceEntry(0, *Texts({"R", "", ""}));
       }},
      {"ReplaceEntryAt",
       [&] {
         d.ReplaceEntryAt(0, *en, *Texts({"S", "", ""}));
       }},
      {"ReplaceWord",
       [&] {
         d.ReplaceWord("Open", *en, *Texts({"T", "", ""}));
       }},
      {"SetRemarks",
       [&] {
         d.SetRemarks(0, *Texts({"", "", "r"}));
       }},
      {"DeleteRemarks", [&] { d.DeleteRemarks(0); }},
      {"DeleteRemarksAt", [&] { d.DeleteRemarksAt(0, *en); }},
      {"ExchangeLanguages", [&] { d.ExchangeLanguages(0, 1); }},
      {"InsertTextAt", [&] { InsertTextAt(d, 1, 1, "x"); }},
      {"RemoveTextAt", [&] { RemoveTextAt(d, 0, 2); }},
  };
  // Besides plain reads this lists changing calls that find nothing to do: a row without text, a
  // column exchanged with itself, an insert where a text already stands and a removal where there
  // is none.
  const std::pair<const char*, std::function<void()>> reads[] = {
      {"GetWordOf", [&] { d.GetWordOf(0, *en, text); }},
      {"GetEntryText", [&] { d.GetEntryText(0, *de, text); }},
      {"WordCount", [&] { d.WordCount(*en); }},
      {"FindEntry", [&] { d.FindEntry("Open", *en); }},
      {"WordPosition", [&] { d.WordPosition("Open", *en); }},
      {"Search", [&] { d.Search("o", true, true, *en, *en); }},
      {"TranslateWord", [&] { d.TranslateWord(nullptr, nullptr, "Open", status, *en, *de, text); }},
      {"ReportDuplicates", [&] { d.ReportDuplicates(report); }},
      {"AddEntry of nothing",
       [&] {
         Add(d, {"", "", ""});
       }},
      {"ExchangeLanguages of one", [&] { d.ExchangeLanguages(1, 1); }},
      {"InsertTextAt over a text", [&] { InsertTextAt(d, 0, 0, "y"); }},
      {"RemoveTextAt of nothing", [&] { RemoveTextAt(d, 0, 2); }},
  };
  // The content is rebuilt for each call, so the lambdas do not depend on their order. The second
  // entry has no German text, which gives InsertTextAt a free place at 1, 1, and the first has the
  // remark that RemoveTextAt takes. The flag is cleared last because Add sets it.
  for (const auto& [name, change] : changes) {
    d.ClearEntries();
    Add(d, {"Open", "Offnen", "verb"});
    Add(d, {"Close", "", ""});
    d.Modified = false;
    change();
    EXPECT_TRUE(d.Modified) << name;
    EXPECT_EQ(CheckInvariants(d), "") << name;
  }
  // Here the single entry has no remark and does have an English text, which is what turns
  // RemoveTextAt at 0, 2 and InsertTextAt at 0, 0 into calls without effect.
  for (const auto& [name, read] : reads) {
    d.ClearEntries();
    Add(d, {"Open", "Offnen", ""});
    d.Modified = false;
    read();
    EXPECT_FALSE(d.Modified) << name;
  }
}

// Long random sequences of every changing operation; after each step the table must
// still keep all its invariants, and the entries must still hold what they were given.
TEST_F(SessionTest, RandomOperationSequencesKeepEveryInvariant) {
  // A short list makes duplicates frequent. It mixes the empty text, pairs differing in letter
  // case, words that begin other words, a byte above 127 and a text with a line break.
  const Strings vocabulary = {"", "a", "A", "ab", "b", "B", "ba", "\xE9", "OK", "ok", "Open", "x\r\ny"};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    // Returns a number from 0 to n - 1, and 0 for an empty range. That 0 is then no valid index,
    // so callers check for entries or words before using it.
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto word = [&] {
      return vocabulary[static_cast<std::size_t>(pick(static_cast<int>(vocabulary.size())))];
    };
    TItemSession d;
    int names = 0;
    for (int step = 0; step < 400; ++step) {
      const int columns = d.GetLanguageCount();
      const int entries = d.EntryCount();
      auto texts = [&](int n) {
        auto t = std::make_unique<TLanguageWord>();
        // A third of the texts are made empty here, on top of the empty word in the vocabulary, so
        // that rows with gaps and rows without text both occur.
        for (int i = 0; i < n; ++i) t->Add(pick(3) == 0 ? "" : word());
        return t;
      };
      auto column = [&]() -> TLanguage& { return *d.GetLanguages()->Language(pick(columns)); };
      std::string op;
      try {
        // With no columns the draw is limited to case 0, because column() would have nothing to
        // return. Otherwise the fourteen cases are equally likely, and AddEntry owns three of them
        // to offset the deletions.
        switch (pick(columns == 0 ? 1 : 14)) {
          case 0:
            op = "AddLanguage";
            // The counter is not reset when a column is deleted, so a name does not come back and
            // AddLanguage has no reason to refuse it. Five columns is the ceiling.
            if (columns < 5) AddColumn(d, "L" + std::to_string(names++), pick(3) == 0);
            break;
          case 1:
          case 2:
          case 3: {
            op = "AddEntry";
            auto t = texts(columns);
            TLanguageItem* e = d.AddEntry(*t);
            // Null means that the row held no text, and there is no entry to compare.
            if (e) {
              std::vector<std::string> expected;
              for (int c = 0; c < columns; ++c) expected.push_back(t->Strings(c));
              ASSERT_EQ(EntryTexts(d, *e), expected);
            }
            break;
          }
          case 4:
            op = "DeleteEntry";
            if (entries > 0) d.DeleteEntry(pick(entries));
            break;
          case 5: {
            op = "DeleteEntryAt";
            TLanguage& lang = column();
            // A column can be without words although the table has entries, so the guard asks for
            // this column's word count.
            if (d.WordCount(lang) > 0) d.DeleteEntryAt(pick(d.WordCount(lang)), lang);
            break;
          }
          case 6:
            op = "DeleteWord";
            d.DeleteWord(word(), column());
            break;
          case 7:
            op = "ReplaceEntry";
            if (entries > 0) d.ReplaceEntry(pick(entries), *texts(columns));
            break;
          case 8:
            op = "SetRemarks";
            if (entries > 0) d.SetRemarks(pick(entries), *texts(columns));
            break;
          case 9:
            op = "DeleteRemarks";
            if (entries > 0) d.DeleteRemarks(pick(entries));
            break;
          case 10:
            op = "ExchangeLanguages";
            d.ExchangeLanguages(pick(columns), pick(columns));
            break;
          case 11:
            op = "DeleteLanguage";
            // Thinned to a quarter of its draws, since losing a column also loses the entries that
            // had text only there.
            if (pick(4) == 0) d.DeleteLanguage(column());
            break;
          case 12:
            op = "ReplaceTextAt";
            if (entries > 0) ReplaceTextAt(d, pick(entries), pick(columns), pick(4) == 0 ? "" : word());
            break;
          case 13:
            op = "RemoveTextAt";
            if (entries > 0) RemoveTextAt(d, pick(entries), pick(columns));
            break;
        }
      } catch (const ELangException& e) {
        // Only the documented refusal of a remark row without any remark may happen.
        ASSERT_EQ(std::string(e.what()), "Add no possible. Remark not find.") << op;
      }
      // Also reached after a refused call, so a refusal has to leave the table intact too. Seed,
      // step and operation in the message tell where to look.
      ASSERT_EQ(CheckInvariants(d), "") << "seed " << seed << " step " << step << " after " << op;
    }
  }
}

// AddEntries must end in the same state as repeated AddEntry calls, including the order among
// equal words, where the later one goes first. Both sessions get identical rows, and Snapshot is
// compared after the bulk call.
TEST_F(SessionTest, AddEntriesLeavesWhatAddEntryOneByOneLeaves) {
  // The last two words agree up to their final character, far beyond the eighth, so a comparison
  // that stopped early would put them in the wrong order.
  const Strings vocabulary = {
      "", "a", "A", "ab", "b", "B", "\xE9", "OK", "longer than eight", "longer than eight!"};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    auto word = [&] { return vocabulary[rng() % vocabulary.size()]; };
    TItemSession one, bulk;
    for (TItemSession* d : {&one, &bulk}) {
      AddColumn(*d, "A");
      AddColumn(*d, "B");
      AddColumn(*d, "R", true);
    }
    auto row = [&] { return Strings{word(), word(), word()}; };
    // The bulk call has to merge into lists that already hold words, not just fill empty ones.
    for (int i = 0; i < 30; ++i) {  // the same starting content in both
      const Strings r = row();
      auto t = Texts({r[0], r[1], r[2]});
      one.AddEntry(*t);
      bulk.AddEntry(*t);
    }
    if (seed % 3 == 0) {  // holes in the slots and entry list
      one.DeleteEntry(3);
      bulk.DeleteEntry(3);
    }
    std::vector<Strings> rows;
    for (int i = 0; i < 60; ++i) rows.push_back(row());
    for (const Strings& r : rows) one.AddEntry(*Texts({r[0], r[1], r[2]}));
    bulk.AddEntries(rows);
    ASSERT_EQ(Snapshot(bulk), Snapshot(one)) << "seed " << seed;
    ASSERT_EQ(CheckInvariants(bulk), "");
  }
}

// Rows are taken in order and are not rolled back. The first is added, the second has no text and
// is skipped, the third has one text for two columns and throws, and the fourth is not reached.
// The flag is set because of the first row.
TEST_F(SessionTest, AddEntriesStopsAtARowThatDoesNotFit) {
  TItemSession d;
  AddColumn(d, "A");
  AddColumn(d, "B");
  d.Modified = false;
  EXPECT_THROW_MSG(d.AddEntries({{"x", "y"}, {"", ""}, {"z"}, {"w", "v"}}), ELangException,
                   "Add no possible. Word not find.");
  EXPECT_EQ(d.EntryCount(), 1);
  EXPECT_EQ(Words(d, 0), Strings{"x"});
  EXPECT_TRUE(d.Modified);
  d.Modified = false;
  d.AddEntries({{"", ""}});
  EXPECT_FALSE(d.Modified);
  EXPECT_EQ(CheckInvariants(d), "");
}

TEST_F(SessionTest, ReplaceTextsLeavesWhatReplaceTextAtOneByOneLeaves) {
  const Strings vocabulary = {
      "", "a", "A", "ab", "b", "\xE9", "OK", "longer than eight", "longer than eight!"};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    auto word = [&] { return vocabulary[rng() % vocabulary.size()]; };
    TItemSession one, bulk;
    for (TItemSession* d : {&one, &bulk}) {
      AddColumn(*d, "A");
      AddColumn(*d, "B");
    }
    std::vector<Strings> rows;
    for (int i = 0; i < 40; ++i) rows.push_back({word(), word()});
    one.AddEntries(rows);
    bulk.AddEntries(rows);
    std::vector<TItemSession::TTextChange> changes;
    // Rows of two empty texts made no entry, so the range comes from EntryCount and not from the
    // 40 rows drawn.
    for (int i = 0; i < 50; ++i)  // some entries and columns changed twice, some texts empty
      changes.push_back({static_cast<int>(rng() % static_cast<unsigned>(one.EntryCount())),
                         static_cast<int>(rng() % 2), word()});
    // ReplaceTexts passes over changes with an empty text, so the single calls leave them out to
    // match. Both sides apply the rest in the same order, which settles a place changed twice.
    for (const auto& c : changes)
      if (!c.Text.empty()) ReplaceTextAt(one, c.EntryIndex, c.Column, c.Text);
    bulk.ReplaceTexts(changes);
    ASSERT_EQ(Snapshot(bulk), Snapshot(one)) << "seed " << seed;
    ASSERT_EQ(CheckInvariants(bulk), "");
  }
  TItemSession d;
  AddColumn(d, "A");
  Add(d, {"x"});
  // Unlike AddEntries, ReplaceTexts checks its indexes before it changes anything: the valid first
  // change to "y" must not be visible once the second, for entry 1 of a one-entry table, has been
  // refused.
  const std::string before = Snapshot(d);
  EXPECT_THROW_MSG(d.ReplaceTexts({{0, 0, "y"}, {1, 0, "z"}}), rtl::EListError,
                   "List index out of bounds (1)");
  EXPECT_THROW_MSG(d.ReplaceTexts({{0, 1, "y"}}), rtl::EListError, "List index out of bounds (1)");
  EXPECT_EQ(Snapshot(d), before);
}

}  // namespace
