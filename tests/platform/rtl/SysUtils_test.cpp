/*
 * Pins down the text helpers through tables of inputs and exact results: formatting, integer
 * conversion, trimming, and letter case with comparison. The tests share no state and can run in
 * any order. Texts are treated as single bytes of a code page, so letters above 0x7F appear as hex
 * escapes, and the functions differ in whether they fold them.
 */
#include "platform/rtl/SysUtils.h"

#include <string>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(SysUtils, FormatFillsTextsAndNumbersInOrder) {
  EXPECT_EQ(rtl::Format("Converted complete. Find files: %s\r\n Convert files: %s\r\n Error files: %s",
                        {"2", "2", "1"}),
            "Converted complete. Find files: 2\r\n Convert files: 2\r\n Error files: 1");
  EXPECT_EQ(rtl::Format("List index out of bounds (%d)", {-3}), "List index out of bounds (-3)");
  // Inserted text is not scanned again, so the %s inside x%sy stays as it is, and %% gives a
  // percent sign without using up an argument.
  EXPECT_EQ(rtl::Format("100%% of %s, %d%%", {std::string("x%sy"), 7}), "100% of x%sy, 7%");
  // Surplus arguments are ignored; the test below shows that missing ones raise.
  EXPECT_EQ(rtl::Format("no directives", {"unused"}), "no directives");
}

TEST(SysUtils, FormatRejectsMissingOrMismatchedArguments) {
  // Covers a missing argument, a wrong type in both directions, a directive that is not supported
  // even with a number given, and a lone percent sign at the end.
  const struct {
    const char* templ;
    std::initializer_list<rtl::FormatArg> args;
  } cases[] = {{"a %s b", {}}, {"%d", {"text"}}, {"%s", {5}}, {"%x", {5}}, {"trailing %", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    EXPECT_THROW_MSG(rtl::Format(c.templ, c.args), rtl::EConvertError,
                     std::string("Format '") + c.templ + "' invalid or incompatible with argument");
  }
}

TEST(SysUtils, IntToStrIsPlainDecimal) {
  EXPECT_EQ(rtl::IntToStr(0), "0");
  // The magnitude is one more than the largest 32-bit int, so negating it in 32 bits before
  // printing would overflow.
  EXPECT_EQ(rtl::IntToStr(-2147483648LL), "-2147483648");
  EXPECT_EQ(rtl::IntToStr(1234567), "1234567");
}

TEST(SysUtils, IntegerTextsAreReadAsDecimalOrHex) {
  // Hex may fill all 32 bits, so $FFFFFFFF reads as -1 while $100000000 is refused; decimal must
  // fit the signed range. Blanks may lead but not trail, and a sign goes before the $.
  const struct {
    const char* text;
    bool valid;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-17", true, -17},
      {"+5", true, 5},
      {"  7", true, 7},
      {"0x1F", true, 31},
      {"0XfF", true, 255},
      {"$10", true, 16},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"0x", false, 0},
      {"12a", false, 0},
      {"7 ", false, 0},
      {"--1", false, 0},
      {"1.5", false, 0},
      {"$-1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No valid row has the value -99, so the fallback cannot be mistaken for a parsed number.
    EXPECT_EQ(rtl::StrToIntDef(c.text, -99), c.valid ? c.value : -99);
    if (c.valid) {
      EXPECT_EQ(rtl::StrToInt(c.text), c.value);
    } else {
      EXPECT_THROW_MSG(rtl::StrToInt(c.text), rtl::EConvertError,
                       std::string("'") + c.text + "' is not a valid integer value");
    }
  }
}

// A blank is the space character alone: tabs and line ends stay, and they also shield what lies
// inside them.
TEST(SysUtils, TrimBlanksDropsOnlyBlanksAtBothEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"  a b  ", "a b"}, {"\ta \t", "\ta \t"}, {"   ", ""}, {"", ""}, {" \r\n ", "\r\n"}, {"x", "x"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(rtl::TrimBlanks(in), out);
  }
}

TEST(SysUtils, LetterCase) {
  // a-z only for UpperCase; the code page's letters for the Ansi functions.
  const std::string mixed = "abz\xE9\xFF\x9C\xDF\xF7";
  EXPECT_EQ(rtl::UpperCase(mixed), "ABZ\xE9\xFF\x9C\xDF\xF7");
  // Folding is not a fixed step of 0x20: 0xFF becomes 0x9F and 0x9C becomes 0x8C, while 0xDF and
  // 0xF7 have no capital here and stay.
  EXPECT_EQ(rtl::AnsiUpperCase(mixed), "ABZ\xC9\x9F\x8C\xDF\xF7");
  EXPECT_EQ(rtl::AnsiLowerCase("ABZ\xC9\x9F\x8C\xD7"), "abz\xE9\xFF\x9C\xD7");
  EXPECT_EQ(rtl::AnsiCompareText("\xC0pfel", "\xE0PFEL"), 0);
  EXPECT_LT(rtl::AnsiCompareText("Apple", "banana"), 0);
  EXPECT_GT(rtl::AnsiCompareText("abc", "AB"), 0);
  // Compares by byte without folding: Z is 0x5A and a is 0x61.
  EXPECT_LT(rtl::CompareStr("Zebra", "apple"), 0);
  EXPECT_GT(rtl::CompareStr("\xE9", "z"), 0);  // bytes compare unsigned
}

}  // namespace

TEST(SysUtils, SameAsciiTextFoldsOnlyAToZ) {
  EXPECT_TRUE(rtl::SameAsciiText("Excel.Application", "EXCEL.APPLICATION"));
  EXPECT_TRUE(rtl::SameAsciiText("nil", "NIL"));
  // A common beginning is not enough; the lengths must agree too.
  EXPECT_FALSE(rtl::SameAsciiText("True", "Tru"));
  // Accented letters of the code page are not folded here, unlike SameText.
  EXPECT_FALSE(rtl::SameAsciiText("\xE9t\xE9", "\xC9T\xC9"));
  EXPECT_TRUE(rtl::SameText("\xE9t\xE9", "\xC9T\xC9"));
}
