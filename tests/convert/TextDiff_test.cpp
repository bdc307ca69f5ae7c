#include "convert/TextDiff.h"

#include "platform/rtl/CompilerBugs.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string> Lines(std::initializer_list<const char*> l) {
  return {l.begin(), l.end()};
}

// Applying the edit script to `a` must give `b`, and it must keep every line it can.
void ExpectValidScript(const std::vector<std::string>& a, const std::vector<std::string>& b,
                       size_t equalLines) {
  std::vector<std::string> rebuilt;
  size_t equal = 0;
  // Last line used on each side; -1 makes the first one expected index 0, and any gap or repeat
  // fails.
  int lastOld = -1, lastNew = -1;
  for (const DiffEdit& e : DiffLines(a, b)) {
    if (e.op != DiffOp::Insert) {
      EXPECT_EQ(e.oldIndex, lastOld + 1);
      lastOld = e.oldIndex;
    }
    if (e.op != DiffOp::Delete) {
      EXPECT_EQ(e.newIndex, lastNew + 1);
      lastNew = e.newIndex;
      rebuilt.push_back(e.op == DiffOp::Equal ? a[e.oldIndex] : b[e.newIndex]);
    }
    if (e.op == DiffOp::Equal) {
      EXPECT_EQ(a[e.oldIndex], b[e.newIndex]);
      ++equal;
    }
  }
  // Catches old lines left out at the end; for the new side the comparison with b does that.
  EXPECT_EQ(lastOld + 1, static_cast<int>(a.size()));
  EXPECT_EQ(rebuilt, b);
  // The most lines that can be kept make the script shortest: with 7 old lines, 6 new and 4 kept,
  // 3 deletes and 2 inserts.
  EXPECT_EQ(equal, equalLines);
}

TEST(TextDiff, EditScriptsAreValidAndShortest) {
  struct Case {
    std::vector<std::string> a, b;
    size_t lcs;
  } cases[] = {
      {Lines({}), Lines({}), 0},
      {Lines({"a", "b"}), Lines({}), 0},
      {Lines({}), Lines({"a"}), 0},
      {Lines({"a", "b", "c", "a", "b", "b", "a"}), Lines({"c", "b", "a", "b", "a", "c"}), 4},
      {Lines({"x", "a", "y", "b", "z"}), Lines({"a", "q", "b"}), 2},
      {Lines({"same", "same", "same"}), Lines({"same", "same", "same"}), 3},
  };
  for (const auto& c : cases) ExpectValidScript(c.a, c.b, c.lcs);
}

FW_GCC12_BUG105329_BEGIN
TEST(TextDiff, UnifiedDiffHunksWithContext) {
  std::vector<std::string> a;
  for (int i = 1; i <= 12; ++i) a.push_back("l" + std::to_string(i));
  std::vector<std::string> b = a;
  b.erase(b.begin() + 1);           // drop l2
  b.insert(b.begin() + 10, "new");  // before l12
  EXPECT_EQ(UnifiedDiff(a, b, "a/F.dfm", "b/F.dfm", 2),
            "--- a/F.dfm\n+++ b/F.dfm\n"
            "@@ -1,4 +1,3 @@\n l1\n-l2\n l3\n l4\n"
            "@@ -10,3 +9,4 @@\n l10\n l11\n+new\n l12\n");
  // Changes closer than twice the context share a hunk.
  EXPECT_EQ(UnifiedDiff(Lines({"a", "b", "c", "d"}), Lines({"A", "b", "c", "D"}), "x", "y", 1),
            "--- x\n+++ y\n@@ -1,4 +1,4 @@\n-a\n+A\n b\n c\n-d\n+D\n");
  EXPECT_EQ(UnifiedDiff(Lines({"a"}), Lines({}), "x", "y"), "--- x\n+++ y\n@@ -1 +0,0 @@\n-a\n");
  EXPECT_EQ(UnifiedDiff(a, a, "x", "y"), "");
}
FW_GCC12_BUG105329_END

// A diff of whole texts keeps each line's own break, CR included, and marks a last line
// without one as patch does.
TEST(TextDiff, DiffOfTextsKeepsEveryLineBreak) {
  EXPECT_EQ(LinesWithBreaks("a\r\nb\nc\rd"), Lines({"a\r\n", "b\n", "c\rd"}));
  EXPECT_EQ(LinesWithBreaks(""), Lines({}));
  struct Case {
    const char *a, *b, *diff;
  } cases[] = {
      {"x\r\ny\r\n", "x\r\nY\r\n", "--- f\n+++ f\n@@ -1,2 +1,2 @@\n x\r\n-y\r\n+Y\r\n"},
      // The old text ends without a break, the new one with.
      {"x\r\ny", "x\r\nY\r\n",
       "--- f\n+++ f\n@@ -1,2 +1,2 @@\n x\r\n-y\n\\ No newline at end of file\n+Y\r\n"},
      // Both without, a line break only in one line's ending changes that line.
      {"x\ny", "x\r\ny", "--- f\n+++ f\n@@ -1,2 +1,2 @@\n-x\n+x\r\n y\n\\ No newline at end of file\n"},
      {"same\r\n", "same\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UnifiedDiffOfTexts(c.a, c.b, "f", "f"), c.diff) << c.a;
}

}  // namespace
