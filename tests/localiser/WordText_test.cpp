/*
 * Checks the helpers that trim words, pack line breaks into a two-byte marker (0xB6 0xB6), unpack
 * them under a length limit, and compare words. Tables pair inputs with hand-written results,
 * while the round-trip test feeds the encoder's output to the decoder. Lengths and order are
 * counted in bytes, so values above 127 appear beside plain ASCII.
 */
#include "localiser/WordText.h"

#include <string>

#include "tests/support/TestSupport.h"

namespace {

struct TrimCase {
  std::string in, leading, trailing, both;
};

// A tab or line break at the edge stops the trim: " \r\n " loses its two spaces and keeps "\r\n".
TEST(WordText, BlankTrimmingTouchesOnlyCode32) {
  const TrimCase cases[] = {
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"\ta ", "\ta ", "\ta", "\ta"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {" \r\n ", "\r\n ", " \r\n", "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(DropLeadingBlanks(c.in), c.leading);
    EXPECT_EQ(DropTrailingBlanks(c.in), c.trailing);
    EXPECT_EQ(TrimBlanks(c.in), c.both);
  }
}

TEST(WordText, EncodeReplacesEveryRunOfLineBreaksByOneMarker) {
  // Literals are split after \xB6 because a hex escape swallows any hex digits that follow, such
  // as B or C.
  const std::pair<std::string, std::string> cases[] = {
      {"A\r\n\r\nB",
       "A\xB6\xB6"
       "B"},
      {"A\nB\rC",
       "A\xB6\xB6"
       "B\xB6\xB6"
       "C"},
      {"\n\r\r\nA\n",
       "\xB6\xB6"
       "A\xB6\xB6"},
      {"plain", "plain"},
      {"", ""},
      {"\xB6", "\xB6"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(EncodeLineBreaks(in), out) << in;
}

TEST(WordText, DecodeTurnsMarkersIntoCrLf) {
  // Pairs are matched from the left, so three 0xB6 bytes give one CR LF and a leftover byte.
  const std::pair<std::string, std::string> cases[] = {
      {"A\xB6\xB6"
       "B",
       "A\r\nB"},
      {"A\xB6\xB6", "A\r\n"},
      {"\xB6", "\xB6"},
      {"x\xB6", "x\xB6"},
      {"\xB6\xB6\xB6", "\r\n\xB6"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeLineBreaks(in), out) << in;
}

TEST(WordText, DecodeKeepsAtMost254Characters) {
  EXPECT_EQ(DecodeLineBreaks(std::string(300, 'a')), std::string(254, 'a'));
  EXPECT_EQ(DecodeLineBreaks(std::string(254, 'a')), std::string(254, 'a'));
  // A marker starting at position 252 still counts; one at 253 is dropped with all after it.
  const std::string head251(251, 'a');
  // 251 + 2 + 1 = 254, so the second z is cut.
  EXPECT_EQ(DecodeLineBreaks(head251 + "\xB6\xB6" + "zz"), head251 + "\r\n" + "z");
  const std::string head252(252, 'a');
  EXPECT_EQ(DecodeLineBreaks(head252 + "\xB6\xB6" + "zz"), head252);
  // A single 0xB6 at position 254 is a plain byte and the last one kept.
  const std::string head253(253, 'a');
  EXPECT_EQ(DecodeLineBreaks(head253 + "\xB6" + "x"), head253 + "\xB6");
}

// Holds only for single CR LF breaks; a lone "\n" or a doubled break would come back as one CR LF.
TEST(WordText, DecodeUndoesEncodeOfShortTexts) {
  for (const std::string text : {"one\r\ntwo", "end\r\n", "\r\nstart", "no breaks"})
    EXPECT_EQ(DecodeLineBreaks(EncodeLineBreaks(text)), text);
}

TEST(WordText, CompareWordsOrdersUnsignedBytesWithoutCaseFolding) {
  struct {
    std::string a, b;
    int expected;
  } cases[] = {
      {"abc", "abd", -1}, {"abc", "ab", 1}, {"", "", 0},      {"B", "a", -1},        {"Zebra", "apple", -1},
      {"", "a", -1},      {"a", "a", 0},    {"\xE9", "z", 1}, {"a\x80", "a\x7F", 1}, {"Open", "open", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareWords(c.a, c.b), c.expected) << c.a << " / " << c.b;
    // Swapping the arguments must flip the sign exactly, as results are -1, 0 or 1.
    EXPECT_EQ(CompareWords(c.b, c.a), -c.expected) << c.b << " / " << c.a;
  }
}

}  // namespace
