#pragma once
// The ANSI code page of the program's 8-bit texts and conversions to UTF-8 and UTF-16LE.
//
// The page is 1252 (on Windows the system's ANSI page) unless FORMWRIGHT_CODEPAGE names
// another single-byte page that the program knows (1250, 1251, ...): on POSIX the ANSI pages
// 874 and 1250-1258 and the DOS pages 437, 737, 775, 850, 852, 855, 857, 858, 860-866 and
// 869, whose tables it carries; on Windows any the system has. A page it does not know, or a
// multi-byte page, leaves 1252. CodePageSystem.h supplies each page once, as a table of 256
// characters; the
// conversions then work from the tables, so they are cheap and safe from any thread. A byte the page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D in 1252) stands for the control character of the
// same number, both ways, so no byte is lost; a character the page cannot hold becomes "?".
// The same tables give the page's letter case (AnsiUpperCase and friends in SysUtils.h).

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rtl {

struct CodePageTables {
  int number = 1252;
  std::array<char32_t, 256> toUnicode{};
  std::unordered_map<char32_t, unsigned char> fromUnicode;
  std::array<unsigned char, 256> lower{};
  std::array<unsigned char, 256> upper{};
};

// The tables of the page in use; built on first use.
const CodePageTables& ActiveCodePage();
int AnsiCodePage();
// Switches the page (for tests and start-up); false, and no change, when the system does not
// know the page as a single-byte one. Not meant to race with conversions on other threads.
bool SetAnsiCodePage(int number);
// Reads FORMWRIGHT_CODEPAGE again and switches to the page it names (or 1252).
void ResetAnsiCodePage();

std::string AnsiToUtf8(std::string_view ansi);
// Malformed UTF-8 becomes one "?" per offending byte.
std::string Utf8ToAnsi(std::string_view utf8);
std::u16string AnsiToUtf16(std::string_view ansi);
// A lone surrogate becomes "?".
std::string Utf16ToAnsi(std::u16string_view utf16);

}  // namespace rtl
