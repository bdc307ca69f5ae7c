/*
 * Checks the string lists and the pointer list: order, sorting, repeats, searching, conversion to
 * and from text and files, and errors for bad indexes. Most tests fill a list, perform one
 * operation and compare the complete contents through rows, so an unwanted side effect on another
 * row shows up too. Two small subclasses, ExactList and TextOnlyStrings, check that the base code
 * really goes through the overridden methods. The lists only refer to their objects, so the tests
 * keep and free these themselves.
 */
#include "platform/rtl/Classes.h"

#include <functional>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using rtl::TStringList;

// Takes the base class, so it serves TStringList and the subclasses alike.
std::vector<std::string> rows(const rtl::TStrings& list) {
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list.Strings(i));
  return r;
}

// Goes through Add, so on a sorted list each text is placed in order and the duplicates mode
// applies.
void fill(TStringList& list, std::initializer_list<const char*> texts) {
  for (const char* t : texts) list.Add(t);
}

// Remembers whether it was destroyed, so a test can see that a list did not free it.
struct Tracked : rtl::TObject {
  // The flag lives outside the object, so it can still be read after the object is gone.
  explicit Tracked(bool* destroyed) : destroyed_(destroyed) {}
  ~Tracked() override { *destroyed_ = true; }
  bool* destroyed_;
};

TEST(TStringList, UnsortedListKeepsInsertionOrderAndAcceptsRepeats) {
  TStringList list;
  list.SetDuplicates(rtl::dupError);  // only a sorted list looks at the mode
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("a"), 1);
  EXPECT_EQ(list.Add("b"), 2);
  list.Insert(1, "c");
  // Index 4 equals the count at this point; Insert accepts it and appends.
  list.Insert(4, "end");
  EXPECT_EQ(rows(list), (std::vector<std::string>{"b", "c", "a", "b", "end"}));
  list.Delete(0);
  // After the deletion the rows are c, a, b, end; swapping the first and last gives end, a, b, c.
  list.Exchange(0, 3);
  EXPECT_EQ(rows(list), (std::vector<std::string>{"end", "a", "b", "c"}));
}

struct DuplicatesCase {
  rtl::TDuplicates mode;
  std::vector<std::string> expected;
  std::vector<int> positions;  // Add's results for "b", "a", "B", "c"
};

TEST(TStringList, SortedAddFollowsTheDuplicatesMode) {
  // Add returns the row's position at that moment: "b" gets 0, then "a" also gets 0 and pushes "b"
  // to 1. "B" equals "b" when case is ignored, so dupIgnore returns the existing row 1 and adds
  // nothing, while dupAccept puts it in at 1, before "b", and "c" lands at 3.
  const DuplicatesCase cases[] = {
      {rtl::dupIgnore, {"a", "b", "c"}, {0, 0, 1, 2}},
      {rtl::dupAccept, {"a", "B", "b", "c"}, {0, 0, 1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.mode);
    std::vector<int> positions;
    for (const char* t : {"b", "a", "B", "c"}) positions.push_back(list.Add(t));
    EXPECT_EQ(rows(list), c.expected);
    EXPECT_EQ(positions, c.positions);
  }
  // dupError is tested apart from the table because its last Add raises an error instead of
  // returning a position.
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(rtl::dupError);
  fill(list, {"b", "a"});
  EXPECT_THROW_MSG(list.Add("B"), rtl::EListError, "String list does not allow duplicates");
  EXPECT_EQ(rows(list), (std::vector<std::string>{"a", "b"}));
}

TEST(TStringList, SortedAddObjectIgnoringARepeatKeepsTheOldObject) {
  bool d1 = false, d2 = false;
  Tracked first(&d1), second(&d2);
  TStringList list;
  list.SetSorted(true);
  EXPECT_EQ(list.AddObject("x", &first), 0);
  // Returns the row already there; the second object is dropped together with its text.
  EXPECT_EQ(list.AddObject("X", &second), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Objects(0), &first);
}

TEST(TStringList, IndexOutsideTheListRaisesAndChangesNothing) {
  bool destroyed = false;
  Tracked obj(&destroyed);
  TStringList list;
  list.AddObject("a", &obj);
  list.Add("b");
  // The calls are wrapped in functions so that one loop can check them; index is the number the
  // error message must name.
  struct Op {
    const char* what;
    std::function<void()> run;
    int index;
  };
  // The list has two rows. Insert may use index 2, to append, so its first bad index is 3, while
  // the other calls already fail at 2. Exchange names whichever of its two indexes is wrong.
  const Op ops[] = {
      {"Get -1", [&] { (void)list.Strings(-1); }, -1},
      {"Get Count", [&] { (void)list.Strings(2); }, 2},
      {"Put", [&] { list.SetStrings(2, "z"); }, 2},
      {"Objects", [&] { (void)list.Objects(-1); }, -1},
      {"SetObjects", [&] { list.SetObjects(5, nullptr); }, 5},
      {"Delete", [&] { list.Delete(2); }, 2},
      {"Exchange first", [&] { list.Exchange(-1, 0); }, -1},
      {"Exchange second", [&] { list.Exchange(0, 2); }, 2},
      {"Insert past the end", [&] { list.Insert(3, "z"); }, 3},
      {"Insert before the start", [&] { list.Insert(-1, "z"); }, -1},
      {"ValueFromIndex", [&] { (void)list.ValueFromIndex(2); }, 2},
  };
  for (const auto& op : ops) {
    SCOPED_TRACE(op.what);
    EXPECT_THROW_MSG(op.run(), rtl::EListError,
                     "List index out of bounds (" + std::to_string(op.index) + ")");
    // The calls share one list, so this also makes sure that each starts from unchanged rows.
    EXPECT_EQ(rows(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list.Objects(0), &obj);
    EXPECT_EQ(list.Objects(1), nullptr);
  }
}

TEST(TStringList, SortedListRefusesInsertAndPut) {
  TStringList list;
  fill(list, {"b", "a"});
  // Turning Sorted on reorders the rows already present, from b, a to a, b.
  list.SetSorted(true);
  EXPECT_THROW_MSG(list.Insert(0, "c"), rtl::EListError, "Operation not allowed on sorted list");
  EXPECT_THROW_MSG(list.SetStrings(0, "c"), rtl::EListError, "Operation not allowed on sorted list");
  EXPECT_EQ(rows(list), (std::vector<std::string>{"a", "b"}));
  // Turning it off keeps the current order and allows changes by position again.
  list.SetSorted(false);
  list.SetStrings(0, "z");
  EXPECT_EQ(rows(list), (std::vector<std::string>{"z", "b"}));
}

TEST(TStringList, SwitchingSortedOnSortsStablyAndObjectsTravelWithTheirRows) {
  bool d = false;
  Tracked a(&d), b(&d), c(&d);
  TStringList list;
  list.AddObject("beta", &b);
  list.AddObject("Alpha", &a);
  list.AddObject("ALPHA", &c);
  list.Add("alpha");
  list.SetSorted(true);
  // The three spellings of alpha are equal when case is ignored, so they keep the order in which
  // they were added.
  EXPECT_EQ(rows(list), (std::vector<std::string>{"Alpha", "ALPHA", "alpha", "beta"}));
  EXPECT_EQ(list.Objects(0), &a);
  EXPECT_EQ(list.Objects(1), &c);
  EXPECT_EQ(list.Objects(3), &b);
  // Exchange works while the list is sorted, unlike Insert and SetStrings, and swaps the objects
  // along with the texts.
  list.Exchange(0, 3);
  EXPECT_EQ(list.Strings(0), "beta");
  EXPECT_EQ(list.Objects(0), &b);
  EXPECT_EQ(list.Objects(3), &a);
}

TEST(TStringList, FindReturnsTheLeftmostEqualRowOrTheInsertionPoint) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(rtl::dupAccept);
  fill(list, {"a", "c", "c", "c", "e"});
  struct Case {
    const char* word;
    bool found;
    int index;
  };
  // In a, c, c, c, e the word "C" matches rows 1 to 3 and the leftmost is reported. A missing word
  // gives the row where it would go: "b" before the first c at 1, "f" at the end, 5.
  const Case cases[] = {{"C", true, 1}, {"a", true, 0}, {"b", false, 1}, {"", false, 0}, {"f", false, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // No expected result is -7, so the check below shows that Find sets the index even when it
    // finds nothing.
    int index = -7;
    EXPECT_EQ(list.Find(c.word, index), c.found);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(list.IndexOf(c.word), c.found ? c.index : -1);
  }
}

// A list ordered by exact bytes, the way a subclass changes the comparison.
class ExactList : public TStringList {
 public:
  // Capitals sort before small letters here, since 'Z' is 0x5A and 'a' is 0x61.
  int CompareStrings(const std::string& a, const std::string& b) const override {
    return a < b ? -1 : (a == b ? 0 : 1);
  }
};

TEST(TStringList, SubclassComparisonDrivesSortFindAndIndexOf) {
  ExactList list;
  list.SetSorted(true);
  // With the usual comparison "zebra" would count as a repeat of "Zebra" and be ignored; by exact
  // bytes both are kept.
  fill(list, {"apple", "Zebra", "zebra"});
  EXPECT_EQ(rows(list), (std::vector<std::string>{"Zebra", "apple", "zebra"}));
  EXPECT_EQ(list.IndexOf("ZEBRA"), -1);
  EXPECT_EQ(list.IndexOf("zebra"), 2);
  list.SetSorted(false);
  // The unsorted search uses the overridden comparison as well.
  EXPECT_EQ(list.IndexOf("APPLE"), -1);
}

TEST(TStringList, UnsortedIndexOfIgnoresCaseOfTheCodePageLetters) {
  TStringList list;
  // The literals are split after the hex escapes because an escape takes in as many hex digits as
  // follow: "\xC9cole" would read the c as a third digit.
  fill(list, {"x",
              "\xC9"
              "cole",
              "\x8C"
              "uvre",
              "\x9F",
              "a\xD7"
              "b",
              "Stra\xDF"
              "e"});
  struct Case {
    std::string word;
    int index;
  };
  // No fixed distance links the two cases: É and é are 0x20 apart, Œ and œ 0x10, Ÿ and ÿ 0x60. The
  // signs × and ÷ are also 0x20 apart but must not match.
  const Case cases[] = {
      {"\xE9"
       "COLE",
       1},  // é / É
      {"\x9C"
       "UVRE",
       2},          // œ / Œ
      {"\xFF", 3},  // ÿ / Ÿ
      {"A\xF7"
       "B",
       -1},  // × and ÷ are not a case pair
      {"STRA\xDF"
       "E",
       5},
      {"X", 0},
      {"y", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(list.IndexOf(c.word), c.index);
  }
}

TEST(TStringList, DeleteAndClearLeaveObjectsAlive) {
  bool d1 = false, d2 = false;
  auto* o1 = new Tracked(&d1);
  auto* o2 = new Tracked(&d2);
  {
    TStringList list;
    list.AddObject("a", o1);
    list.AddObject("b", o2);
    list.Delete(0);
    EXPECT_FALSE(d1);
    list.Clear();
    EXPECT_FALSE(d2);
    // Added again so that the list still holds an object when the block ends, which tests the
    // destructor as well as Delete and Clear.
    list.AddObject("c", o1);
  }
  EXPECT_FALSE(d1);
  delete o1;
  delete o2;
  EXPECT_TRUE(d1 && d2);
}

struct TextCase {
  const char* text;
  std::vector<std::string> rows;
};

TEST(TStrings, TextSplitsAtEveryKindOfBreakAndJoinsWithCrLf) {
  // CR LF counts as one break, but LF CR as two, which leaves an empty row between them. A break
  // at the end closes the last row and does not start another, so "a" and "a\r\n" give the same
  // rows.
  const TextCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\r\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TStringList list;
    // Present beforehand to show that SetText replaces the rows and does not add to them.
    list.Add("old");
    list.SetText(c.text);
    EXPECT_EQ(rows(list), c.rows);
    std::string joined;
    for (const auto& r : c.rows) joined += r + "\r\n";
    EXPECT_EQ(list.Text(), joined);
  }
}

TEST(TStrings, NameValueRows) {
  TStringList list;
  // A row is split at its first equals sign, so "other=a=b" has the value "a=b". Names gives an
  // empty string both for a row with no equals sign and for one that begins with it.
  list.SetText("Key=1\nplain\n=empty name\nother=a=b\n");
  EXPECT_EQ(list.Names(0), "Key");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.ValueFromIndex(3), "a=b");
  EXPECT_EQ(list.IndexOfName("KEY"), 0);
  EXPECT_EQ(list.IndexOfName("plain"), -1);
  EXPECT_EQ(list.Values("OTHER"), "a=b");
  EXPECT_EQ(list.Values("missing"), "");
  // The row is found whatever the case of its name, and is then rewritten with the name as given
  // here: "Key=1" becomes "key=2".
  list.SetValues("key", "2");
  list.SetValues("new", "3");
  // An empty value removes the row.
  list.SetValues("Other", "");
  EXPECT_EQ(rows(list), (std::vector<std::string>{"key=2", "plain", "=empty name", "new=3"}));
}

TEST(TStrings, FilesKeepTheirBytes) {
  fwtest::TempDir dir;
  // Includes bytes above 0x7F and a lone CR: the bytes must come through unchanged, while the CR
  // is written back as CR LF.
  const std::string bytes = "caf\xE9\r\n\x81\x9D\rlast";
  const std::string path = dir.write("in.txt", bytes);
  TStringList list;
  list.LoadFromFile(path);
  EXPECT_EQ(rows(list), (std::vector<std::string>{"caf\xE9", "\x81\x9D", "last"}));
  const std::string out = dir.file("out.txt");
  list.SaveToFile(out);
  EXPECT_EQ(fwtest::readFile(out), "caf\xE9\r\n\x81\x9D\r\nlast\r\n");

  const std::string missing = dir.file("missing.txt");
  EXPECT_THROW_MSG(list.LoadFromFile(missing), rtl::EFOpenError,
                   "Cannot open file \"" + missing + "\". No such file or directory");
  // The failed load left the earlier rows in place.
  EXPECT_EQ(list.Count(), 3);
  // A path below an ordinary file cannot be created, whatever rights the user has.
  const std::string underFile = path + "/x.txt";
  EXPECT_THROW_MSG(list.SaveToFile(underFile), rtl::EFCreateError,
                   "Cannot create file \"" + underFile + "\". Not a directory");
}

TEST(TStrings, AssignCopiesTextsAndObjects) {
  bool d = false;
  Tracked o(&d);
  TStringList source;
  source.AddObject("a", &o);
  source.Add("b");
  TStringList target;
  target.SetText("old\n");
  target.Assign(source);
  EXPECT_EQ(rows(target), rows(source));
  // The copy refers to the same object; the object itself is not duplicated.
  EXPECT_EQ(target.Objects(0), &o);
  EXPECT_EQ(target.IndexOfObject(&o), 0);
}

// The least a subclass must give: the base builds everything else on these.
class TextOnlyStrings : public rtl::TStrings {
 public:
  int GetCount() const override { return static_cast<int>(rows_.size()); }
  std::string Get(int index) const override { return rows_.at(static_cast<size_t>(index)); }
  // An index equal to the row count appends, which Add relies on when it goes through Insert.
  void Insert(int index, const std::string& s) override { rows_.insert(rows_.begin() + index, s); }
  void Delete(int index) override { rows_.erase(rows_.begin() + index); }
  void Clear() override { rows_.clear(); }

 private:
  std::vector<std::string> rows_;
};

TEST(TStrings, BaseOperationsWorkThroughTheSubclassPrimitives) {
  TextOnlyStrings list;
  EXPECT_EQ(list.Add("one"), 0);
  EXPECT_EQ(list.AddObject("Two=2", nullptr), 1);
  list.Add("three");
  // The subclass has no method to replace a row, so the base has to build SetStrings and Exchange
  // from the five it does have.
  list.SetStrings(0, "zero");
  list.Exchange(0, 2);
  EXPECT_EQ(rows(list), (std::vector<std::string>{"three", "Two=2", "zero"}));
  EXPECT_EQ(list.IndexOf("ZERO"), 2);
  EXPECT_EQ(list.Values("two"), "2");
  // This subclass stores no objects, so the base answers null.
  EXPECT_EQ(list.Objects(0), nullptr);
  EXPECT_EQ(list.Text(), "three\r\nTwo=2\r\nzero\r\n");
  list.SetText("a\nb");
  EXPECT_EQ(rows(list), (std::vector<std::string>{"a", "b"}));
}

TEST(TList, HoldsReferencesInOrderAndChecksIndexes) {
  int a = 1, b = 2, c = 3;
  rtl::TList<int> list;
  list.Add(&a);
  list.Add(&c);
  list.Insert(1, &b);
  EXPECT_EQ(list.Items(1), &b);
  // Remove returns the position the item had, and the later items move down by one.
  EXPECT_EQ(list.Remove(&a), 0);
  EXPECT_EQ(list.IndexOf(&c), 1);
  list.Exchange(0, 1);
  EXPECT_EQ(list.Items(0), &c);
  EXPECT_THROW_MSG(list.Delete(2), rtl::EListError, "List index out of bounds (2)");
  // With two items left, 2 would still append, so 3 is the first index Insert refuses.
  EXPECT_THROW_MSG(list.Insert(3, &a), rtl::EListError, "List index out of bounds (3)");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(1), &b);
}

}  // namespace
