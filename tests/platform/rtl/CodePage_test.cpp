/*
 * Converts bytes between the current ANSI page, UTF-8 and UTF-16 and checks the letter case of
 * that page, with the expected characters spelled out as escapes. The conversions take no page
 * argument: they follow state shared by the whole process, so a test first selects a page with
 * SetAnsiCodePage, or through the environment and ResetAnsiCodePage, and then converts. Because
 * that choice outlives a call, the fixture puts 1252 back around the tests.
 */
#include "platform/rtl/CodePage.h"

#include <cstdlib>

#include "platform/rtl/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Every test starts and ends in the default page.
class CodePageTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no expectation runs against the
  // wrong page.
  void SetUp() override { ASSERT_TRUE(rtl::SetAnsiCodePage(1252)); }
  // Runs also when an ASSERT has left the test body early, so a page chosen halfway does not leak
  // into the next test.
  void TearDown() override {
    ::unsetenv("FORMWRIGHT_CODEPAGE");
    rtl::SetAnsiCodePage(1252);
  }
};

// Byte n sits at index n, which LetterCaseOf1252 relies on to index by character code. The string
// starts with a zero byte, so the conversions must go by length. The counter is an int because an
// unsigned char would wrap at 255 and never end the loop.
std::string allBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

TEST_F(CodePageTest, EveryByteSurvivesTheRoundTrips) {
  const std::string bytes = allBytes();
  EXPECT_EQ(rtl::Utf8ToAnsi(rtl::AnsiToUtf8(bytes)), bytes);
  EXPECT_EQ(rtl::Utf16ToAnsi(rtl::AnsiToUtf16(bytes)), bytes);
  // The round trip alone would not show that one byte becomes exactly one unit.
  EXPECT_EQ(rtl::AnsiToUtf16(bytes).size(), 256u);
}

TEST_F(CodePageTest, BytesMapToTheirCharacters) {
  const struct {
    unsigned char byte;
    char16_t unit;
    const char* utf8;
  } cases[] = {
      {'A', u'A', "A"},
      {0x80, u'\u20AC', "\xE2\x82\xAC"},  // euro sign
      {0x81, u'\u0081', "\xC2\x81"},      // the five undefined bytes stand for themselves
      {0x8D, u'\u008D', "\xC2\x8D"},
      {0x8F, u'\u008F', "\xC2\x8F"},
      {0x90, u'\u0090', "\xC2\x90"},
      {0x9D, u'\u009D', "\xC2\x9D"},
      {0x9F, u'\u0178', "\xC5\xB8"},
      {0xB6, u'\u00B6', "\xC2\xB6"},
      {0xE9, u'\u00E9', "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    // Cast to int so that the trace prints a number and not a raw character.
    SCOPED_TRACE(static_cast<int>(c.byte));
    const std::string ansi(1, static_cast<char>(c.byte));
    EXPECT_EQ(rtl::AnsiToUtf16(ansi), std::u16string(1, c.unit));
    EXPECT_EQ(rtl::AnsiToUtf8(ansi), c.utf8);
    EXPECT_EQ(rtl::Utf8ToAnsi(c.utf8), ansi);
    EXPECT_EQ(rtl::Utf16ToAnsi(std::u16string(1, c.unit)), ansi);
  }
}

TEST_F(CodePageTest, CharactersThePageCannotHoldBecomeQuestionMarks) {
  // The literal is split because a hex escape swallows the hex digits that follow it: "\xADb"
  // would be read as one escape.
  EXPECT_EQ(rtl::Utf8ToAnsi("a\xE4\xB8\xAD"
                            "b"),
            "a?b");                                            // U+4E2D
  EXPECT_EQ(rtl::Utf8ToAnsi("\xF0\x9F\x98\x80"), "?");         // outside the basic plane
  // U+1F600 takes two UTF-16 units, so five units go in and four characters come out.
  EXPECT_EQ(rtl::Utf16ToAnsi(u"x\u4E2D\U0001F600y"), "x??y");  // one "?" per character
  EXPECT_EQ(rtl::Utf16ToAnsi(std::u16string{u'a', char16_t(0xD800), u'b'}), "a?b");  // lone surrogate
  EXPECT_EQ(rtl::Utf8ToAnsi("\xC3"), "?");                                           // cut short
  // Malformed input costs one "?" per byte, two here and three below, while a well-formed
  // character the page lacks costs one however long it is.
  EXPECT_EQ(rtl::Utf8ToAnsi("\xC0\xAF"), "??");                                      // overlong
  EXPECT_EQ(rtl::Utf8ToAnsi("\xED\xA0\x80"), "???");                                 // encoded surrogate
}

TEST_F(CodePageTest, LetterCaseOf1252) {
  std::string expectedUpper = allBytes();
  for (int c = 'a'; c <= 'z'; ++c) expectedUpper[static_cast<size_t>(c)] = static_cast<char>(c - 32);
  // These letters sit 32 above their capitals, as 0xE9 does above 0xC9. 0xF7 is the division sign;
  // the same step would turn it into the multiplication sign at 0xD7.
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) expectedUpper[static_cast<size_t>(c)] = static_cast<char>(c - 32);
  // These four letters have capitals that are not 32 below them: 0x9A goes to 0x8A, 0xFF to 0x9F.
  expectedUpper[0x9A] = '\x8A';
  expectedUpper[0x9C] = '\x8C';
  expectedUpper[0x9E] = '\x8E';
  expectedUpper[0xFF] = '\x9F';
  EXPECT_EQ(rtl::AnsiUpperCase(allBytes()), expectedUpper);
  EXPECT_EQ(rtl::AnsiLowerCase(expectedUpper), rtl::AnsiLowerCase(allBytes()));
  EXPECT_EQ(rtl::AnsiLowerCase("\xC9\xD7\xDF"), "\xE9\xD7\xDF");
}

TEST_F(CodePageTest, AnotherPageChangesCharactersAndLetterCase) {
  ASSERT_TRUE(rtl::SetAnsiCodePage(1251));
  EXPECT_EQ(rtl::AnsiCodePage(), 1251);
  EXPECT_EQ(rtl::AnsiToUtf16("\xC0\xE0"), u"\u0410\u0430");
  EXPECT_EQ(rtl::Utf8ToAnsi("\xD0\x96"), "\xC6");  // Zhe
  EXPECT_EQ(rtl::Utf8ToAnsi("\xC3\xA9"), "?");     // e acute is not in 1251
  EXPECT_EQ(rtl::AnsiUpperCase("\xE0\xE6z"), "\xC0\xC6Z");
  EXPECT_EQ(rtl::AnsiCompareText("\xC6\xC0", "\xE6\xE0"), 0);
  EXPECT_EQ(rtl::Utf16ToAnsi(rtl::AnsiToUtf16(allBytes())), allBytes());

  // A refused page returns false and leaves 1251 in force, as the last check shows.
  EXPECT_FALSE(rtl::SetAnsiCodePage(99999));  // unknown
  EXPECT_FALSE(rtl::SetAnsiCodePage(932));    // not a single-byte page
  EXPECT_EQ(rtl::AnsiCodePage(), 1251);
}

// Hebrew and Vietnamese pages hold a letter back in case a combining mark follows; their
// letters must still be in the tables, and every byte must survive the round trip.
TEST_F(CodePageTest, PagesWithCombiningMarksHoldTheirOwnLetters) {
  const struct {
    int page;
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {1255, 0xE2, "\xD7\x92"},  // gimel
      {1255, 0xF2, "\xD7\xA2"},  // ayin
      {1255, 0xF9, "\xD7\xA9"},  // shin
      {1258, 0xC3, "\xC4\x82"},  // A breve
      {1258, 0x61, "a"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(rtl::SetAnsiCodePage(c.page)) << c.page;
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(rtl::AnsiToUtf8(byte), c.utf8) << c.page << " byte " << int{c.byte};
    EXPECT_EQ(rtl::Utf8ToAnsi(c.utf8), byte) << c.page << " byte " << int{c.byte};
    const std::string bytes = allBytes();
    EXPECT_EQ(rtl::Utf8ToAnsi(rtl::AnsiToUtf8(bytes)), bytes) << c.page;
  }
}

TEST_F(CodePageTest, TheEnvironmentNamesThePage) {
  const struct {
    const char* value;
    int page;
  } cases[] = {{"1250", 1250}, {"1251", 1251}, {"bogus", 1252}, {"99999", 1252}, {"", 1252}};
  // The rows run in order, so "bogus" is tried while 1251 is in force: getting 1252 shows that a
  // bad value falls back to the default and does not keep the previous page.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ::setenv("FORMWRIGHT_CODEPAGE", c.value, 1);
    rtl::ResetAnsiCodePage();
    EXPECT_EQ(rtl::AnsiCodePage(), c.page);
  }
  ::setenv("FORMWRIGHT_CODEPAGE", "1250", 1);
  rtl::ResetAnsiCodePage();
  EXPECT_EQ(rtl::AnsiToUtf8("\x8A"), "\xC5\xA0");  // S caron sits at 0x8A in 1250 too
  // In 1252 this byte is the yen sign, so this check tells the two pages apart where 0x8A cannot.
  EXPECT_EQ(rtl::AnsiToUtf8("\xA5"), "\xC4\x84");  // A ogonek
}

}  // namespace
