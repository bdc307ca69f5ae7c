#include "convert/TextForms.h"

#include "convert/ConvertEngine.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/ObjectText.h"
#include "tests/convert/RuleSpecs.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::MakeRules;
using fwtest::RuleSpec;

// A spec with a pattern alone deletes the properties it matches. Matching ignores case and can hit
// the end of a dotted name: "CharSet =" also matches Font.Charset, as a replacement case below
// shows.
std::vector<RuleSpec> DefaultSpecs() {
  return {{"Flat ="}, {"CharSet ="}, {"HotTrack ="}, {"OldCreateOrder ="}};
}

// Builds a new rule list on each call, so nothing a rule keeps from one run reaches the next.
// Errors pass through to the caller, which the failure cases rely on.
std::string Rewritten(const std::string& bytes, const std::vector<RuleSpec>& specs) {
  TCharactersList rules = MakeRules(specs);
  return RewriteTextForm(bytes, rules).bytes;
}

// The UTF-8 byte order mark. It must survive a rewrite, yet it does not count as content: a file
// holding nothing else is neither kind.
const std::string kMark = "\xEF\xBB\xBF";

TEST(TextForms, KindIsToldByContent) {
  struct Case {
    std::string bytes;
    TFormKind kind;
  } cases[] = {
      {streaming::TextToResource("object A: TA\r\nend\r\n"), TFormKind::Binary},
      {"object A: TA\r\nend\r\n", TFormKind::Text},
      {kMark + "object A: TA\r\nend\r\n", TFormKind::Text},
      {kMark + " \r\n\t OBJECT A: TA\r\nend\r\n", TFormKind::Text},
      {"Inherited Frame1: TFrame1\nend\n", TFormKind::Text},
      {"inline Frame1: TFrame1\nend", TFormKind::Text},
      {"object", TFormKind::Text},
      {"objects A: TA\r\nend\r\n", TFormKind::Neither},
      // A bare stream, as tobinary --raw writes it, is a binary form like a form file.
      {"TPF0\x06TFORM1", TFormKind::Binary},
      {std::string("\xFF\x0B\x00", 3), TFormKind::Neither},
      {"Notes on the forms.\r\n", TFormKind::Neither},
      {"", TFormKind::Neither},
      {kMark, TFormKind::Neither},
  };
  for (const auto& c : cases) EXPECT_EQ(FormKindOf(c.bytes), c.kind) << c.bytes;
}

struct LayoutCase {
  const char* name;
  std::vector<RuleSpec> rules;
  std::string input;
  std::string expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase; a failure then shows the case name in place of the raw struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class TextFormLayout : public ::testing::TestWithParam<LayoutCase> {};

// Every line the rules leave keeps its bytes; a deleted property loses the lines the parser
// reads it from, whatever their layout; a replaced one is written at its own indent.
TEST_P(TextFormLayout, ChangesExactlyTheMatchingProperties) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(Rewritten(c.input, c.rules), c.expected);
}

// In ReplacementLinesAreMatchedByLaterRules, "Left = 1" first becomes LEFT = 5, Top = 2 and Width
// = 3. The second rule then takes out Top = 2, so a rule also sees the lines an earlier one
// produced. Replaced names come out in upper case.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFormLayout,
    ::testing::Values(
        LayoutCase{
            "LineBreaksMarkAndMissingFinalBreakStay", DefaultSpecs(),
            kMark + "object Form1: TForm1\n  Left = 1\r\n  Flat = True\n  Caption = 'caf\xC3\xA9'\r\nend",
            kMark + "object Form1: TForm1\n  Left = 1\r\n  Caption = 'caf\xC3\xA9'\r\nend"},
        LayoutCase{"StrippedTrailingBlanksAndOddIndents",
                   {{"Svg.Source ="}, {"Flat ="}},
                   "object A: TA\n  Svg.Source =\n    '<svg>' +\n    '</svg>'\n Tag = 1\n\tFlat = True\n"
                   "      object B: TB\nFlat = False\n   Left=2\n   end\nend\n",
                   "object A: TA\n Tag = 1\n      object B: TB\n   Left=2\n   end\nend\n"},
        LayoutCase{"ClosingBracketsOnTheirOwnLines",
                   {{"Items.Strings ="}, {"Glyph.Data ="}},
                   "object A: TA\r\n  Items.Strings = (\r\n    'a'\r\n    'b'\r\n  )\r\n  Glyph.Data = {\r\n"
                   "    0A0B\r\n  }\r\n  Tag = 1\r\nend\r\n",
                   "object A: TA\r\n  Tag = 1\r\nend\r\n"},
        LayoutCase{"CollectionGoesWholeAndItemPropertiesAlone",
                   {{"Columns ="}, {"Flat ="}},
                   "object A: TA\r\n  Columns = <\r\n    item\r\n      Caption = 'x'\r\n    end>\r\n"
                   "  Panels = <\r\n    item\r\n      Flat = True\r\n      Width = 50\r\n    end>\r\n"
                   "  Columns = <item Caption = 'y' end>\r\nend\r\n",
                   "object A: TA\r\n  Panels = <\r\n    item\r\n      Width = 50\r\n    end>\r\nend\r\n"},
        LayoutCase{"ReplacementIsWrittenAtItsIndentWithTheFilesLineBreak",
                   {{"CharSet =", true, false, {"RUSSIAN_CHARSET"}},
                    {"Items.Strings =", true, false, {"(", "'one'", "'two')"}}},
                   "object A: TA\n  object B: TB\n    Font.Charset = DEFAULT_CHARSET\n    Items.Strings = (\n"
                   "      'x')\n  end\nend\n",
                   "object A: TA\n  object B: TB\n    FONT.CHARSET = RUSSIAN_CHARSET\n    ITEMS.STRINGS = (\n"
                   "      'one'\n      'two')\n  end\nend\n"},
        LayoutCase{"ReplacementLinesAreMatchedByLaterRules",
                   {{"Left =", false, false, {"5", "Top = 2", "Width = 3"}}, {"Top ="}},
                   "object A: TA\r\n  Left = 1\r\n  Tag = 1\r\nend\r\n",
                   "object A: TA\r\n  LEFT = 5\r\n  Width = 3\r\n  Tag = 1\r\nend\r\n"},
        LayoutCase{"DataModuleWhoseLastPropertyGoes", DefaultSpecs(),
                   "object DataModule1: TDataModule1\r\n  OldCreateOrder = False\r\nend\r\n",
                   "object DataModule1: TDataModule1\r\nend\r\n"},
        LayoutCase{"NothingMatchesNothingChanges", DefaultSpecs(), "object A: TA\n  Tag = 1\nend",
                   "object A: TA\n  Tag = 1\nend"}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

// In the designer's layout the text path and the binary path give the same form.
TEST(TextForms, DesignerLayoutGivesTheBinaryPathsForm) {
  // The 34 bytes of Glyph.Data fill one row of 32 and leave two for the next, so its rule has to
  // take out a value that spans several lines.
  const std::string text =
      "object Form1: TForm1\r\n"
      "  Left = 1\r\n"
      "  Font.Charset = DEFAULT_CHARSET\r\n"
      "  Font.Name = 'Tahoma'\r\n"
      "  OldCreateOrder = False\r\n"
      "  object SpeedButton1: TSpeedButton\r\n"
      "    Flat = True\r\n"
      "    Glyph.Data = {\r\n"
      "      0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D0A0B0C0D\r\n"
      "      0A0B}\r\n"
      "    Items.Strings = (\r\n"
      "      'one'\r\n"
      "      'two')\r\n"
      "  end\r\n"
      "end\r\n";
  const std::vector<RuleSpec> specs = {{"Flat ="},
                                       {"Font.Name =", true, false, {"'Arial'"}},
                                       {"Glyph.Data ="},
                                       {"Items.Strings ="},
                                       {"OldCreateOrder ="}};
  TCharactersList rules = MakeRules(specs);
  std::vector<std::string> lines = SplitLines(text);
  ApplyRules(lines, rules);
  // Both results are read into resources before comparing, so the test is about the form they
  // describe and not about how its lines are laid out.
  EXPECT_EQ(streaming::TextToResource(Rewritten(text, specs)), streaming::TextToResource(JoinLines(lines)));
}

TEST(TextForms, FailuresNameTheLineAndTheReason) {
  struct Case {
    const char* name;
    std::vector<RuleSpec> rules;
    const char* input;
    const char* message;
  } cases[] = {
      {"the replacement meets its own lines",
       {{"CHARSET =", true, false, {"Font.Charset = 1"}, true, "Self"}},
       "object A: TA\n  Font.Charset = 0\n  Tag = 1\nend\n",
       "Rule \"Self\" would replace a line it inserted itself (line 2): the replacements repeat without end "
       "(see docs/rules.md)"},
      {"two properties on one line",
       {{"Flat ="}},
       "object A: TA\n  Flat = True Left = 1\nend\n",
       "Line 2: the property shares its lines with other text, so a rule cannot take it out alone"},
      {"the result does not read",
       {{"Tag =", true, false, {"(", "1"}}},
       "object A: TA\n  Tag = 1\nend\n",
       "The rewritten form does not read: Line 5: expected a value, found 'end'"},
      // A form marked as UTF-8 holding a byte that is none: read with its mark, as the
      // conversion to binary reads it, it is refused.
      {"malformed UTF-8 after a byte order mark",
       {{"Tag ="}},
       "\xEF\xBB\xBFobject A: TA\n  Caption = 'Caf\xE9'\n  Tag = 1\nend\n",
       "The rewritten form does not read: Line 2: malformed UTF-8 in a string (byte 233)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW_MSG(Rewritten(c.input, c.rules), EFormRewriteError, c.message);
  }
}

}  // namespace

// A .lfm text form: its UTF-8 strings read as UTF-8, a replaced property written in its
// designer's layout with the form's own line ends; the rules' UTF-8 values go in as they are
// there and in the code page's terms into an ANSI form.
TEST(TextForms, Utf8FormsTakeRulesInTheirOwnTerms) {
  const streaming::TextStyle lfm{streaming::TextLayout::Lfm, streaming::TextEncoding::Utf8, "\n"};
  const std::string form =
      "object Form1: TForm1\n  Caption = '\xD0\x9F\xD1\x80\xD0\xB8'\n  Items.Strings = (\n    'a'\n  "
      ")\nend\n";
  TCharactersList rules = MakeRules({{"Caption =",
                                      false,
                                      false,
                                      {"'Gr\xC3\xBC\xC3\x9F"
                                       "e \xE2\x82\xAC'"}},
                                     {"Items.Strings =", false, false, {"('x' 'y')"}}});
  TCharactersList storage;
  const TCharactersList& forLfm = RulesInEncoding(rules, streaming::TextEncoding::Utf8, storage);
  EXPECT_EQ(RewriteTextForm(form, forLfm, lfm).bytes,
            "object Form1: TForm1\n  CAPTION = 'Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC'\n  ITEMS.STRINGS = (\n    'x'\n"
            "    'y'\n  )\nend\n");
  // The same rules for an ANSI form: the code page's characters, written the designer's way.
  TCharactersList ansiStorage;
  const TCharactersList& forDfm = RulesInEncoding(rules, streaming::TextEncoding::Ansi, ansiStorage);
  EXPECT_EQ(RewriteTextForm("object Form1: TForm1\r\n  Caption = 'x'\r\nend\r\n", forDfm).bytes,
            "object Form1: TForm1\r\n  CAPTION = 'Gr'#252#223'e '#128\r\nend\r\n");
  // A string joined across the rule's lines is one string: wide in all its lines.
  TCharactersList joinedRules = MakeRules({{"Caption =", false, false, {"'\xC3\xA9' +", "'\xD0\x96'"}}});
  TCharactersList joinedStorage;
  EXPECT_EQ(RulesInEncoding(joinedRules, streaming::TextEncoding::Ansi, joinedStorage).Items(0)->Lines,
            (std::vector<std::string>{"#233 +", "#1046"}));
  // Rules of ASCII only are used as they are, not copied.
  TCharactersList plain = MakeRules({{"Flat ="}});
  TCharactersList unused;
  EXPECT_EQ(&RulesInEncoding(plain, streaming::TextEncoding::Ansi, unused), &plain);
  // A string that is no UTF-8 in the .lfm names its line.
  EXPECT_THROW_MSG(
      RewriteTextForm("object Form1: TForm1\n  Tag = 1\n  Caption = 'Gr\xFC'\nend\n", rules, lfm),
      rtl::EReadError, "Line 3: a string that is not valid UTF-8 (byte 252)");
}
