#pragma once
// Text helpers of the runtime layer: letter case in the ANSI code page, number texts
// independent of the locale, and the message templates' Format.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace rtl {

// Upper-cases the letters a to z only; every other byte stays.
std::string UpperCase(std::string_view s);
// Drops the blanks (32) at both ends; tabs and line breaks stay.
std::string TrimBlanks(std::string_view s);
// Letter case of the ANSI code page (accented letters included), byte by byte.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
unsigned char AnsiLowerChar(unsigned char c);
unsigned char AnsiUpperChar(unsigned char c);
// Compares after folding both texts to lower case: <0, 0 or >0. Bytes compare unsigned.
int AnsiCompareText(std::string_view a, std::string_view b);
// Exact byte comparison: <0, 0 or >0.
int CompareStr(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Equal after upper-casing a to z only, as names, identifiers and keywords compare.
bool SameAsciiText(std::string_view a, std::string_view b);

// One argument of Format: a text for %s or an integer for %d.
class FormatArg {
 public:
  FormatArg(const char* s) : value_(std::string(s)) {}       // NOLINT: implicit on purpose
  FormatArg(std::string s) : value_(std::move(s)) {}         // NOLINT
  FormatArg(std::string_view s) : value_(std::string(s)) {}  // NOLINT
  template <std::integral T>
  FormatArg(T n) : value_(static_cast<std::int64_t>(n)) {}  // NOLINT
  const std::variant<std::string, std::int64_t>& value() const { return value_; }

 private:
  std::variant<std::string, std::int64_t> value_;
};

// Fills the template's %s (text) and %d (integer) in order; %% is one "%". A missing
// argument, a wrong kind or another directive raises EConvertError
// "Format '%s' invalid or incompatible with argument".
std::string Format(std::string_view templ, std::initializer_list<FormatArg> args);

// Decimal text of a number, independent of the locale.
std::string IntToStr(std::int64_t value);
// A 32-bit integer: optional blanks, optional sign, then decimal digits, or hexadecimal
// digits after "0x", "0X" or "$" (up to eight, read as the 32-bit pattern: "$FFFFFFFF" is -1).
// StrToInt raises EConvertError "'%s' is not a valid integer value"; the others report
// failure by their result.
int StrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int defaultValue);
bool TryStrToInt(std::string_view s, int& value);

// A name as messages show it: unchanged, or, when it holds a control character (a line
// break would forge a line of its own), in double quotes with C escapes inside (\n, \t,
// \", \\, \ooo for the others), as `ls --quoting-style=c` writes names.
std::string ShownName(std::string_view name);
// A message on one line: CR and LF become blanks, other control characters C escapes.
std::string OneLine(std::string_view message);

}  // namespace rtl
