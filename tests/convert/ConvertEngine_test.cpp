/*
 * Checks how property rules rewrite the text of a form: splitting it into lines, finding the key
 * of a line, and deleting or replacing the values whose keys match. Most cases go from a list of
 * RuleSpec through MakeRules into Rewrite, which runs the line-by-line and the whole-text form of
 * the engine and compares them. The table-driven cases share the sample form kForm, and the others
 * bring short forms of their own. One test builds its rules by hand instead, to control the letter
 * case of the patterns and to query TKeyRules directly.
 */
#include "convert/ConvertEngine.h"

#include "platform/rtl/SysUtils.h"
#include "tests/convert/RuleSpecs.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::MakeRules;
using fwtest::RuleSpec;

// The rules over the text's lines; every case also checks that the rules over the whole
// text in one buffer give the same bytes.
std::vector<std::string> Rewrite(const std::string& text, const std::vector<RuleSpec>& specs) {
  // The position of a spec in the list matters, because the first matching rule decides what
  // happens to a line.
  TCharactersList rules = MakeRules(specs);
  std::vector<std::string> lines = SplitLines(text);
  // ApplyRules changes the lines in place, so the comparison below hands the untouched text, not
  // the joined lines, to ApplyRulesToText.
  ApplyRules(lines, rules);
  EXPECT_EQ(ApplyRulesToText(text, rules), JoinLines(lines)) << text;
  return lines;
}

// CR LF, a lone LF and a lone CR each end a line. A break at the very end adds no empty line, and
// empty text gives no lines at all, while an empty line in the middle is kept. Joining writes CR
// LF after the last line too, so a text without a final break gains one on the way through.
TEST(ConvertEngine, SplitAndJoinLines) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// A key runs from the first character after the indent up to and including the first "=", in upper
// case: "  Caption = 'a = b'" gives "CAPTION =". Lines that begin with a quote or "#" have no key
// even when their text holds "=", so string pieces can't be taken for properties. A stop line ends
// the value before it and needs an indent: "Width=3" has a key but doesn't stop, and "end" stops
// only when indented.
TEST(ConvertEngine, KeysAndStopLines) {
  struct Case {
    const char* line;
    const char* key;
    bool stop;
  } cases[] = {
      {"    Font.Charset = DEFAULT_CHARSET", "FONT.CHARSET =", true},
      {"  Caption = 'a = b'", "CAPTION =", true},
      {"  Items.Strings = (", "ITEMS.STRINGS =", true},
      {"  object Button1: TButton", "", true},
      {"  inherited Panel1: TPanel", "", true},
      {"  inline Frame1: TFrame1", "", true},
      {"  end", "", true},
      {"end", "", false},
      {"object Form1: TForm1", "", false},
      {"      'piece with x = y inside' +", "", false},
      {"      #13#10'Flat = True'", "", false},
      {"      0A0B0C0D", "", false},
      {"      item", "", false},
      {"Width=3", "WIDTH=", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineKey(c.line), c.key) << c.line;
    EXPECT_EQ(IsStopLine(c.line), c.stop) << c.line;
  }
}

// Holds near misses on purpose: Flat, ButtonFlat and FlatStyle differ only around the same word,
// the binary and list values run over several lines, and Caption follows a nested "end", so a
// deletion that runs too far shows up in the result.
const char* const kForm =
    "object Form1: TForm1\r\n"
    "  Left = 1\r\n"
    "  Font.Charset = DEFAULT_CHARSET\r\n"
    "  OldCreateOrder = False\r\n"
    "  object SpeedButton1: TSpeedButton\r\n"
    "    Flat = True\r\n"
    "    ButtonFlat = True\r\n"
    "    FlatStyle = fsNormal\r\n"
    "    Glyph.Data = {\r\n"
    "      0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D\r\n"
    "      0A0B}\r\n"
    "    HotTrack = True\r\n"
    "    Items.Strings = (\r\n"
    "      'one'\r\n"
    "      'two')\r\n"
    "  end\r\n"
    "  Caption = 'x'\r\n"
    "end\r\n";

// The name becomes part of the test's name in GoogleTest, so it must be unique in the table and
// made of letters and digits only.
struct RewriteCase {
  const char* name;
  std::vector<RuleSpec> rules;
  const char* input;
  std::vector<std::string> expected;
};

class RewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTest, GivesTheExpectedLines) {
  const RewriteCase& c = GetParam();
  EXPECT_EQ(Rewrite(c.input, c.rules), c.expected);
}

// A spec with a pattern alone is a ticked substring rule that deletes. "Flat =" therefore hits
// "BUTTONFLAT =" as well, but not "FLATSTYLE =", where "S" follows the word instead of " =".
std::vector<RuleSpec> DefaultSpecs() {
  return {{"Flat ="}, {"CharSet ="}, {"HotTrack ="}, {"OldCreateOrder ="}};
}

// After the pattern, a spec gives substring matching, deletion, replacement lines and the tick. A
// replacement writes the upper-cased key on its own line, then the rule's lines. That key line
// isn't matched again: "FONT.CHARSET =" stays although the second rule would fit it. The inserted
// lines are matched: "Left = 1" becomes "LEFT =", "Top = 2" and "Width = 3", and the Top rule then
// removes "Top = 2".
INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTest,
    ::testing::Values(
        RewriteCase{
            "DefaultRulesDeleteSubstringMatchesButKeepFlatStyle",
            DefaultSpecs(),
            kForm,
            {"object Form1: TForm1", "  Left = 1", "  object SpeedButton1: TSpeedButton",
             "    FlatStyle = fsNormal", "    Glyph.Data = {",
             "      0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D", "      0A0B}",
             "    Items.Strings = (", "      'one'", "      'two')", "  end", "  Caption = 'x'", "end"}},
        RewriteCase{
            "PrefixRuleWithoutEqualsAlsoHitsLongerNames",
            {{"flat", false}},
            kForm,
            {"object Form1: TForm1", "  Left = 1", "  Font.Charset = DEFAULT_CHARSET",
             "  OldCreateOrder = False", "  object SpeedButton1: TSpeedButton", "    ButtonFlat = True",
             "    Glyph.Data = {", "      0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D",
             "      0A0B}", "    HotTrack = True", "    Items.Strings = (", "      'one'", "      'two')",
             "  end", "  Caption = 'x'", "end"}},
        RewriteCase{"BinaryAndListValuesLoseTheirContinuationLines",
                    {{"Glyph.Data =", false}, {"Items.Strings =", false}},
                    kForm,
                    {"object Form1: TForm1", "  Left = 1", "  Font.Charset = DEFAULT_CHARSET",
                     "  OldCreateOrder = False", "  object SpeedButton1: TSpeedButton", "    Flat = True",
                     "    ButtonFlat = True", "    FlatStyle = fsNormal", "    HotTrack = True", "  end",
                     "  Caption = 'x'", "end"}},
        RewriteCase{"UntickedRulesAndNonMatchesLeaveEverything",
                    {{"Flat =", true, true, {}, false}, {"Nothing ="}},
                    "object A: TA\r\n  Flat = True\r\nend\r\n",
                    {"object A: TA", "  Flat = True", "end"}},
        RewriteCase{"FirstMatchingRuleWins",
                    {{"CharSet =", true, false, {"RUSSIAN_CHARSET"}}, {"Charset ="}},
                    "object A: TA\r\n  Font.Charset = DEFAULT_CHARSET\r\n  Left = 1\r\nend\r\n",
                    {"object A: TA", "FONT.CHARSET =", "RUSSIAN_CHARSET", "  Left = 1", "end"}},
        RewriteCase{"ReplacementLinesAreMatchedByLaterRules",
                    {{"Left =", false, false, {"Top = 2", "Width = 3"}}, {"Top ="}},
                    "object A: TA\r\n  Left = 1\r\n  Tag = 1\r\nend\r\n",
                    {"object A: TA", "LEFT =", "Width = 3", "  Tag = 1", "end"}},
        RewriteCase{
            "InlineChildHeaderEndsTheDeletedValue",
            {{"Flat ="}},
            "object A: TA\r\n  Flat = True\r\n  inline Frame1: TFrame1\r\n    Left = 0\r\n  end\r\nend\r\n",
            {"object A: TA", "  inline Frame1: TFrame1", "    Left = 0", "  end", "end"}},
        RewriteCase{
            "LongStringIsDeletedWholeAndNeverCutInside",
            {{"Hint ="}, {"Flat ="}},
            "object A: TA\r\n  Hint = \r\n    'aaaa Flat = True aaaa' +\r\n    'bbbb = bbbb' +\r\n"
            "    #13#10' end cccc'\r\n  Caption = \r\n    'x Flat = y' +\r\n    'z'\r\n  Tag = 1\r\nend\r\n",
            {"object A: TA", "  Caption = ", "    'x Flat = y' +", "    'z'", "  Tag = 1", "end"}},
        RewriteCase{"RootHeaderAndLastLineAreNeverChanged",
                    {{"object", false}, {"end", false}},
                    "object A: TA\r\n  Tag = 1\r\nend\r\n",
                    {"object A: TA", "  Tag = 1", "end"}}),
    [](const ::testing::TestParamInfo<RewriteCase>& p) { return std::string(p.param.name); });

// The root's "end" has no indent, so it is no stop line; as the last line it still ends the
// value of the root's last property.
TEST(ConvertEngine, TheRootEndEndsTheLastPropertyBeforeIt) {
  // Two deletions in a row: the first value ends at the indented Items.Strings line, the second
  // takes both list items and must leave the unindented "end".
  EXPECT_EQ(Rewrite("object DataModule1: TDataModule1\r\n  OldCreateOrder = False\r\n  Items.Strings = (\r\n"
                    "    'a'\r\n    'b')\r\nend\r\n",
                    {{"OldCreateOrder ="}, {"Items.Strings ="}}),
            (std::vector<std::string>{"object DataModule1: TDataModule1", "end"}));
}

TEST(ConvertEngine, ReplacementThatMeetsItsOwnLinesFailsInsteadOfLooping) {
  const char* form = "object A: TA\r\n  Font.Charset = 0\r\n  Tag = 1\r\nend\r\n";
  struct Case {
    const char* name;
    std::vector<RuleSpec> rules;
    const char* message;
  } cases[] = {
      {"one rule",
       {{"CHARSET =", true, false, {"Font.Charset = 1"}, true, "Self"}},
       "Rule \"Self\" would replace a line it inserted itself (line 2): the replacements repeat without end "
       "(see docs/rules.md)"},
      {"two rules",
       {{"CHARSET =", true, false, {"Tag2 = 1"}, true, "ToTag"},
        {"TAG2 =", false, false, {"Charset = 1"}, true, "ToCharset"}},
       "Rule \"ToTag\" would replace a line it inserted itself (line 2): the replacements repeat without "
       "end (see docs/rules.md)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW_MSG(Rewrite(form, c.rules), EFormRewriteError, c.message);
  }
}

// The counterpart of the test above: using one rule repeatedly is no error as long as it meets
// original lines. The inserted "1" has no key, so it can't match again.
TEST(ConvertEngine, SameRuleMayReplaceManyOriginalLines) {
  EXPECT_EQ(
      Rewrite("object A: TA\r\n  Font.Charset = 0\r\n  object B: TB\r\n    Font.Charset = 0\r\n  end\r\nend",
              {{"CHARSET =", true, false, {"1"}}}),
      (std::vector<std::string>{"object A: TA", "FONT.CHARSET =", "1", "  object B: TB",
                                "FONT.CHARSET =", "1", "  end", "end"}));
}

// Keys are matched in place in any letter case, the same with few rules (tried in turn) as with
// many (looked up by prefix), first match in list order; a replacement writes the upper-cased
// key; a pattern holding a small letter (which no upper-cased key holds) matches nothing.
TEST(ConvertEngine, KeysMatchInAnyLetterCaseWithFewRulesAndWithMany) {
  const std::string text =
      "object F: TF\r\n  fLaT = True\r\n  Font.charSet = 1\r\n  Tag = 2\r\n  Left = 3\r\nend\r\n";
  // (The key line a replacement writes is the key alone, without the indent.)
  const std::string expected = "object F: TF\r\nFONT.CHARSET =\r\n 0\r\n  Tag = 2\r\nend\r\n";
  // The padding rules match no key of the text, so they only lengthen the list and shift the
  // positions of the real rules; the output must stay the same.
  for (const int padding : {0, 40}) {
    SCOPED_TRACE(padding);
    TCharactersList rules;
    // Sets the pattern exactly as written. Specs passed through MakeRules match in mixed case,
    // which would defeat the "Tag =" rule below.
    const auto add = [&](std::string pattern, bool substring, bool remove,
                         std::vector<std::string> lines = {}) {
      auto r = std::make_unique<TCharacterItem>();
      // The copy has to come before the move in the next statement, which gives up the contents of
      // pattern.
      r->Title = pattern;
      r->PropertyName = std::move(pattern);
      r->IncludeSubString = substring;
      r->Action = remove;
      r->Lines = std::move(lines);
      r->Checked = true;
      rules.Add(std::move(r));
    };
    for (int i = 0; i < padding; ++i) add("NOSUCH" + std::to_string(i) + " =", false, true);
    add("Tag =", false, true);  // never matches: keys are upper case
    add("FLAT =", false, true);
    add("CHARSET", true, false, {" 0"});
    add("FONT.", false, true);  // after the substring rule: the first match wins
    add("LEFT", false, true);
    EXPECT_EQ(ApplyRulesToText(text, rules), expected);
    std::vector<std::string> lines = SplitLines(text);
    ApplyRules(lines, rules);
    EXPECT_EQ(JoinLines(lines), expected);
    const TKeyRules keys(rules);
    // FirstMatch gives a position in the whole list, or -1 for no match. After the padding come
    // Tag 0, FLAT 1, CHARSET 2, FONT. 3 and LEFT 4, so with 40 padding rules this key gives 42,
    // not 43.
    EXPECT_EQ(keys.FirstMatch("font.CHARSET ="), padding + 2);
    EXPECT_EQ(keys.FirstMatch("Tag ="), -1);
    EXPECT_EQ(keys.FirstMatch("left"), padding + 4);
    EXPECT_TRUE(keys.Deletes(padding + 4));
    EXPECT_FALSE(keys.Deletes(padding + 2));
  }
  // Substring rules give what a search of the upper-cased key gives, for patterns with and
  // without "=" and keys with one "=" at their end, with none and with more.
  const std::vector<std::string> patterns = {"FLAT =", "LAT =",   "=",   " =",     "FLAT",
                                             "A=B",    "FLAT = ", "T =", "XFLAT ="};
  // These keys go in with mixed case, while the patterns are compared as they stand.
  const std::vector<std::string> keysToTry = {"Flat =", "btnFlat =", "flat=", "FLAT",
                                              "a=b =",  "x = y =",   "=",     ""};
  // Each pattern is alone in its list, so a match can only be position 0.
  for (const std::string& pattern : patterns) {
    TCharactersList one;
    auto r = std::make_unique<TCharacterItem>();
    r->PropertyName = pattern;
    r->IncludeSubString = true;
    // A rule without the tick takes no part in matching.
    r->Checked = true;
    one.Add(std::move(r));
    const TKeyRules keys(one);
    // A plain search serves as the reference: "LAT =" is found in "BTNFLAT =" and must give 0,
    // while "FLAT = " with its trailing blank is in none of the keys and must give -1.
    for (const std::string& key : keysToTry)
      EXPECT_EQ(keys.FirstMatch(key) == 0, rtl::UpperCase(key).find(pattern) != std::string::npos)
          << "pattern '" << pattern << "', key '" << key << "'";
  }
  // A text that no rule matches comes back as it is; one with other line breaks with CR LF.
  const TCharactersList none = MakeRules({{"NOSUCH"}});
  // Unchanged bytes are possible here because the text already has CR LF after every line, the
  // last one included.
  EXPECT_EQ(ApplyRulesToText(text, none), text);
  EXPECT_EQ(ApplyRulesToText("object F: TF\n  Tag = 1\rend", none), "object F: TF\r\n  Tag = 1\r\nend\r\n");
  // The view keeps the letter case and both blanks before "=", so a pattern with a single blank,
  // such as "NAME =", wouldn't match this key.
  EXPECT_EQ(LineKeyView("   Font.Name  =  'x'"), "Font.Name  =");
  EXPECT_EQ(LineKeyView("  'a = b'"), "");
}

}  // namespace
