/*
 * Checks the in-memory building blocks of a dictionary one by one: language columns and the list
 * that owns them, word lists that carry an entry beside each word, entries that hold one word
 * position per column, and the table that stores such positions by column and slot. Each test
 * builds its own objects and shares no state with the others. A position is the row of a word
 * within its column, with -1 for none, so much of the checking is about rows and positions staying
 * in step when something is inserted, removed or exchanged.
 */
#include "localiser/DictionaryModel.h"

#include <random>
#include <string>
#include <vector>

#include "localiser/PositionTable.h"
#include "platform/rtl/CompilerBugs.h"
#include "tests/support/TestSupport.h"

namespace {

// Takes the TStrings base, so one helper flattens column lists, word lists and entry word rows
// alike, and a whole list can be compared in one expectation.
std::vector<std::string> Rows(const rtl::TStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

TEST(TLanguage, DefaultsAndAssignKeepWidthAndUserFlag) {
  TLanguage fresh;
  EXPECT_EQ(fresh.Name, "");
  EXPECT_EQ(fresh.Index, 0);
  EXPECT_FALSE(fresh.Numbered);
  EXPECT_FALSE(fresh.IsRemark);
  EXPECT_EQ(fresh.Ordinal, 0);
  EXPECT_EQ(fresh.Width, 140);
  EXPECT_FALSE(fresh.UserFlag);

  TLanguage source;
  source.Name = "German";
  source.Tag = "-German:";
  source.Caption = "Deutsch";
  source.Index = 3;
  source.Numbered = true;
  source.IsRemark = true;
  source.Ordinal = 2;
  source.Width = 99;
  source.UserFlag = true;
  TLanguage copy;
  // The 7 differs from both the default 140 and the source's 99, so the check after Assign can
  // tell a kept width from a copied or a reset one.
  copy.Width = 7;
  copy.Assign(source);
  EXPECT_EQ(copy.Name, "German");
  EXPECT_EQ(copy.Tag, "-German:");
  EXPECT_EQ(copy.Caption, "Deutsch");
  EXPECT_EQ(copy.Index, 3);
  EXPECT_TRUE(copy.Numbered);
  EXPECT_TRUE(copy.IsRemark);
  EXPECT_EQ(copy.Ordinal, 2);
  EXPECT_EQ(copy.Width, 7);
  EXPECT_FALSE(copy.UserFlag);
}

// A column that reports its destruction, to see which list operations free columns.
class TrackedLanguage : public TLanguage {
 public:
  explicit TrackedLanguage(std::vector<std::string>& log, std::string name) : log_(log) {
    Name = std::move(name);
  }
  ~TrackedLanguage() override { log_.push_back(Name); }

 private:
  // Held by reference and written to from the destructor, so the vector has to outlive every
  // column that logs into it.
  std::vector<std::string>& log_;
};

TEST(TLanguageList, OwnsItsColumnsAndLooksNamesUpIgnoringCase) {
  // Declared outside the inner block because the list's own destructor still frees a column, and
  // so logs a name, when that block ends.
  std::vector<std::string> destroyed;
  {
    TLanguageList list;
    for (const char* name : {"English", "German", "French"})
      list.AddLanguage(std::make_unique<TrackedLanguage>(destroyed, name));
    EXPECT_TRUE(list.Exists("english"));
    EXPECT_TRUE(list.Exists("FRENCH"));
    EXPECT_FALSE(list.Exists("Engl"));
    for (auto [index, valid] :
         std::vector<std::pair<int, bool>>{{-1, false}, {0, true}, {2, true}, {3, false}})
      EXPECT_EQ(list.IsValidIndex(index), valid) << index;

    // Exchange moves the column object together with its name: row 0 reads French and Language(0)
    // is the French column.
    list.Exchange(0, 2);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"French", "German", "English"}));
    EXPECT_EQ(list.Language(0)->Name, "French");
    list.Delete(1);
    EXPECT_EQ(destroyed, std::vector<std::string>{"German"});
    // Two rows are left, so index 2 is one past the end. The call throws before anything is freed,
    // and the log stays at one name.
    EXPECT_THROW_MSG(list.Delete(2), rtl::EListError, "List index out of bounds (2)");
    EXPECT_EQ(destroyed.size(), 1u);
    // The rows are French, English by now, and the log gains English before French: Clear frees
    // from the last row to the first.
    list.Clear();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"German", "English", "French"}));
    list.AddLanguage(std::make_unique<TrackedLanguage>(destroyed, "Last"));
  }
  EXPECT_EQ(destroyed.back(), "Last");
}

FW_GCC12_BUG105329_BEGIN
TEST(NumberLanguages, CountsLanguageAndRemarkColumnsApart) {
  // Two counters run side by side, one for numbered languages and one for numbered remarks. Rows 0
  // and 3 get language ordinals 0 and 1, rows 1 and 5 get remark ordinals 0 and 1, and the rows
  // with numbered false get -1 without using up a number.
  TLanguageList list;
  struct {
    bool numbered, remark;
    int ordinal;
  } cases[] = {{true, false, 0}, {true, true, 0},   {false, false, -1},
               {true, false, 1}, {false, true, -1}, {true, true, 1}};
  for (const auto& c : cases) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = "c" + std::to_string(list.Count());
    lang->Numbered = c.numbered;
    lang->IsRemark = c.remark;
    // A wrong index on every column, so finding Index equal to the row afterwards means it was
    // really rewritten.
    lang->Index = 42;
    list.AddLanguage(std::move(lang));
  }
  NumberLanguages(list);
  RenumberLanguages(list);
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Language(i)->Ordinal, cases[i].ordinal) << i;
    EXPECT_EQ(list.Language(i)->Index, i);
  }
}
FW_GCC12_BUG105329_END

TEST(TOneLangList, RepeatedWordGoesInFrontAndIndexOfIsExact) {
  TOneLangList list;
  TLanguageItem e1, e2;
  list.AddObject("Open", &e1);
  // An equal word goes before the ones already there, so e2 takes row 0 and pushes e1 to row 1.
  // IndexOf then reports the front one of the two.
  EXPECT_EQ(list.AddObject("Open", &e2), 0);
  EXPECT_EQ(list.Entry(0), &e2);
  EXPECT_EQ(list.Entry(1), &e1);
  EXPECT_EQ(list.IndexOf("Open"), 0);
  EXPECT_EQ(list.IndexOf("open"), -1);
  EXPECT_EQ(list.Add("Close"), 0);
  EXPECT_EQ(list.Add("Zoom"), 3);
  EXPECT_EQ(list.Add("apple"), 4);  // lower case sorts after every capital
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"Close", "Open", "Open", "Zoom", "apple"}));
  // Close was added without an object, so its row has a null entry; code walking the list has to
  // expect that.
  EXPECT_EQ(list.Entry(0), nullptr);
}

TEST(TOneLangList, FindAgreesWithAScanOnListsFullOfRepeats) {
  // The seed is fixed, so a failing round comes back the same on the next run. A list length of 0
  // is possible, which brings in the empty list too.
  std::mt19937 rng(7);
  const std::vector<std::string> alphabet = {"", "a", "ab", "b", "B", "\xE9", "ba", "a"};
  for (int round = 0; round < 50; ++round) {
    TOneLangList list;
    const int n = static_cast<int>(rng() % 30);
    for (int i = 0; i < n; ++i) list.Add(alphabet[rng() % alphabet.size()]);
    for (const std::string w : {"", "a", "ab", "b", "B", "\xE9", "ba", "c", "A"}) {
      // The scan runs backwards, so both variables end on the lowest matching row. For rows a, a,
      // b and the word a, insertion goes 2, 1, 0 and scanFirst goes 1, 0. For the word c no row
      // compares as equal or greater, so insertion stays at Count(), 3, and scanFirst at -1.
      int scanFirst = -1, insertion = list.Count();
      for (int i = list.Count() - 1; i >= 0; --i) {
        const int c = CompareWords(list.Word(i), w);
        if (c == 0) scanFirst = i;
        if (c >= 0) insertion = i;
      }
      // No row or insertion point can be -99, so Find has to write the position for a missing word
      // as well, where it is the place to insert it.
      int position = -99;
      EXPECT_EQ(list.Find(w, position), scanFirst != -1);
      EXPECT_EQ(position, insertion) << w;
      EXPECT_EQ(list.IndexOf(w), scanFirst) << w;
    }
  }
}

TEST(TOneLangList, RefusesForeignObjectsAndBadPositions) {
  TOneLangList list;
  list.Add("Open");
  TLanguage notAnEntry;
  // The object's class is checked before the word goes in: the list still holds just Open after
  // the throw.
  EXPECT_THROW_MSG(list.AddObject("Close", &notAnEntry), ELangException,
                   "This object is not TLanguageItem.\r\nThis is TLanguage");
  EXPECT_EQ(Rows(list), std::vector<std::string>{"Open"});

  std::string text = "stale";
  // GetWord empties the output string before it reports a bad index, so a caller that catches the
  // error does not go on with an old word.
  EXPECT_THROW_MSG(list.GetWord(-1, text), ELangException, "Element have this index not find.\r\n Index:-1");
  EXPECT_EQ(text, "");
  EXPECT_THROW_MSG(list.GetWord(1, text), ELangException, "Element have this index not find.\r\n Index:1");
  list.GetWord(0, text);
  EXPECT_EQ(text, "Open");

  // A sorted list chooses the row itself. Insert and Put name a row, which could break the order,
  // so both are refused.
  EXPECT_THROW_MSG(list.Insert(0, "x"), rtl::EListError, rtl::EListError::SortedListError().what());
  EXPECT_THROW_MSG(list.Put(0, "x"), rtl::EListError, rtl::EListError::SortedListError().what());
  EXPECT_THROW_MSG(list.Delete(1), rtl::EListError, "List index out of bounds (1)");
  EXPECT_EQ(Rows(list), std::vector<std::string>{"Open"});
}

TEST(TOneLangList, UnsortedModeAppendsAndSortingKeepsTheRows) {
  TOneLangList list;
  list.SetSorted(false);
  list.Add("b");
  list.Add("a");
  EXPECT_EQ(list.IndexOf("a"), 1);
  // Switching sorting on does not reorder what is there: b, a stays as it was. Rows added while it
  // was off must already be in order if later lookups are to rely on that order.
  list.SetSorted(true);
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"b", "a"}));
}

TEST(TLanguageWord, ResetLeavesNEmptyRows) {
  TLanguageWord words;
  words.Add("x");
  // The same object goes through all three sizes, so Reset has to drop the earlier rows as well as
  // add empty ones. A negative count acts like 0.
  for (int n : {3, 0, -2}) {
    words.Reset(n);
    EXPECT_EQ(Rows(words), std::vector<std::string>(static_cast<std::size_t>(std::max(n, 0)), "")) << n;
  }
}

TEST(TLanguageItem, PositionsAppendAndCheckTheirIndex) {
  TLanguageItem entry;
  EXPECT_EQ(entry.Dictionary, nullptr);
  EXPECT_EQ(entry.PositionCount(), 0);
  entry.InitPositions(0);
  EXPECT_EQ(entry.PositionCount(), 0);
  entry.InitPositions(2);
  entry.SetPositionAt(1, 17);
  // InitPositions adds to the positions already there: 2 and then 3 make 5, and the 17 at index 1
  // survives. New positions start at -1.
  entry.InitPositions(3);
  EXPECT_EQ(entry.PositionCount(), 5);
  EXPECT_EQ(entry.PositionAt(0), -1);
  EXPECT_EQ(entry.PositionAt(1), 17);
  EXPECT_EQ(entry.PositionAt(4), -1);
  TLanguage lang;
  lang.Index = 1;
  // PositionIn and SetPosition go by the column's Index, here 1, so an outdated Index would reach
  // another column's position.
  EXPECT_EQ(entry.PositionIn(lang), 17);
  entry.SetPosition(lang, 3);
  EXPECT_EQ(entry.PositionAt(1), 3);
  EXPECT_THROW_MSG(entry.PositionAt(5), rtl::EListError, "List index out of bounds (5)");
  EXPECT_THROW_MSG(entry.SetPositionAt(-1, 0), rtl::EListError, "List index out of bounds (-1)");
  std::string text = "stale";
  entry.GetText(lang, text);  // no dictionary: no column of that name
  EXPECT_EQ(text, "");
}

TEST(TPositionTable, ShiftsMoveOnlyPositionsPastThePlaceAndFreedSlotsStayOut) {
  TPositionTable table;
  table.InsertColumn(0);
  table.InsertColumn(1);
  // Slot a starts with positions 0 and 2, b with 1 and -1, c with 2 and 0, for columns 0 and 1.
  const int a = table.AllocSlot({0, 2});
  const int b = table.AllocSlot({1, -1});
  const int c = table.AllocSlot({2, 0});
  // Freeing sets the slot's positions to -1, so the shift that follows passes it by: Get(0, b) is
  // still -1 afterwards.
  table.FreeSlot(b);
  table.ShiftUp(0, 1);
  EXPECT_EQ(table.Get(0, a), 0);
  EXPECT_EQ(table.Get(0, c), 3);
  EXPECT_EQ(table.Get(0, b), -1);
  // Closes the gap left at row 0 of column 1: a moves from 2 to 1, while c, which sits on row 0
  // itself, stays.
  table.ShiftDown(1, 0);
  EXPECT_EQ(table.Get(1, a), 1);
  EXPECT_EQ(table.Get(1, c), 0);
  EXPECT_EQ(table.AllocSlot({5}), b);  // reused; missing columns start at -1
  EXPECT_EQ(table.Get(1, b), -1);
  // After the exchange column 0 holds the former column 1, so a reads 1. Deleting column 0 then
  // leaves the first column's values, where c is 3.
  table.ExchangeColumns(0, 1);
  EXPECT_EQ(table.Get(0, a), 1);
  table.DeleteColumn(0);
  EXPECT_EQ(table.ColumnCount(), 1);
  EXPECT_EQ(table.Get(0, c), 3);
}

}  // namespace
