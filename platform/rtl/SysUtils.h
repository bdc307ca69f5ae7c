#pragma once
// Text helpers of the runtime layer: letter case in the ANSI code page, number texts
// independent of the locale, and the message templates' Format.

#include <string>
#include <string_view>

namespace rtl {

// Upper-cases the letters a to z only; every other byte stays.
std::string UpperCase(std::string_view s);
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

}  // namespace rtl
