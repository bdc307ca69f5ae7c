/*
 * Converts strings between the program's two byte encodings and UTF-16, and rewrites line breaks
 * and ampersands for display. Text goes through the ANSI code page in ToWide and FromWide, and the
 * three display helpers start from ToWide, so they edit whole UTF-16 units, not bytes. File names
 * take the UTF-8 pair instead. Nothing is shared between calls.
 */
#include "platform/win32/Win32Text.h"

#include <windows.h>

#include "platform/rtl/CodePage.h"

namespace win32backend {

std::wstring ToWide(std::string_view ansi) {
  const std::u16string wide = rtl::AnsiToUtf16(ansi);
  return std::wstring(wide.begin(), wide.end());
}

std::string FromWide(std::wstring_view wide) {
  return rtl::Utf16ToAnsi(std::u16string(wide.begin(), wide.end()));
}

std::wstring LinesToWide(std::string_view ansi) {
  const std::wstring s = ToWide(ansi);
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'\r') {
      // Skips the LF of a pair, so "a\r\n\nb" yields two breaks, not three.
      if (i + 1 < s.size() && s[i + 1] == L'\n') ++i;
      out += L"\r\n";
    } else if (s[i] == L'\n') {
      out += L"\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

std::wstring PathToWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call only measures. With an explicit length no terminator is counted, so n is
  // exactly the size to allocate.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // A name that cannot be converted as UTF-8 is read as ANSI text instead.
  if (n <= 0) return ToWide(utf8);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string PathFromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::wstring WithoutAccel(std::string_view ansi) {
  const std::wstring s = ToWide(ansi);
  std::wstring out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'&') {
      // "&Cut && Paste&" becomes "Cut & Paste": the pair leaves one, a lone or final one nothing.
      if (i + 1 < s.size() && s[i + 1] == L'&') {
        out += L'&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

std::wstring LiteralAmpersands(std::string_view ansi) {
  std::wstring out;
  for (wchar_t c : ToWide(ansi)) {
    if (c == L'&') out += L'&';
    out += c;
  }
  return out;
}

}  // namespace win32backend
