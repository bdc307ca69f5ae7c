// A single-byte page's tables from MultiByteToWideChar, its letter case from CharLowerW and
// CharUpperW (kept where both letters are in the page); the default page is the system's
// ANSI page (GetACP).
#include <windows.h>
// Names of the program that the system's header makes macros of.
#undef DeleteFile
#undef ReplaceFile

#include <optional>

#include "platform/rtl/CodePage.h"

namespace rtl {

int SystemAnsiCodePageWin32() {
  return static_cast<int>(::GetACP());
}

std::optional<CodePageTables> BuildCodePageTablesWin32(int number) {
  if (number <= 0 || number == CP_UTF8 || !::IsValidCodePage(static_cast<UINT>(number))) return std::nullopt;
  CPINFO info{};
  if (!::GetCPInfo(static_cast<UINT>(number), &info) || info.MaxCharSize != 1) return std::nullopt;
  CodePageTables t;
  t.number = number;
  for (size_t b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    wchar_t out[2] = {};
    const int n = ::MultiByteToWideChar(static_cast<UINT>(number), MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    // A byte the page leaves undefined stands for the control character of the same number.
    const char32_t c = n == 1 ? static_cast<char32_t>(out[0]) : static_cast<char32_t>(b);
    t.toUnicode[b] = c;
    t.fromUnicode.emplace(c, static_cast<unsigned char>(b));
  }
  for (size_t b = 0; b < 256; ++b) {
    t.lower[b] = t.upper[b] = static_cast<unsigned char>(b);
    const auto u = static_cast<wchar_t>(t.toUnicode[b]);
    const auto lower = static_cast<char32_t>(reinterpret_cast<std::uintptr_t>(
        ::CharLowerW(reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(u)))) & 0xFFFF);
    const auto upper = static_cast<char32_t>(reinterpret_cast<std::uintptr_t>(
        ::CharUpperW(reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(u)))) & 0xFFFF);
    if (const auto it = t.fromUnicode.find(lower); lower != u && it != t.fromUnicode.end()) t.lower[b] = it->second;
    if (const auto it = t.fromUnicode.find(upper); upper != u && it != t.fromUnicode.end()) t.upper[b] = it->second;
  }
  return t;
}

}  // namespace rtl
