/*
 * Converts, compares and formats byte strings for the runtime layer. Case folding goes one byte at
 * a time, either through the active code page's tables, looked up anew in each call, or by ASCII
 * arithmetic that no code page affects. TryStrToInt holds the integer parsing rules, and its two
 * siblings only turn its failure into an exception or a default. Format renders its integers
 * through IntToStr, while ShownName and OneLine share one test for control bytes and one escape
 * writer.
 */
#include "platform/rtl/SysUtils.h"

#include <algorithm>

#include <array>
#include <charconv>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"

namespace rtl {

unsigned char AnsiLowerChar(unsigned char c) {
  return ActiveCodePage().lower[c];
}
unsigned char AnsiUpperChar(unsigned char c) {
  return ActiveCodePage().upper[c];
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  // An empty or all-blank text stops here, so both positions below are valid and first <= last.
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

std::string AnsiUpperCase(std::string_view s) {
  const auto& upper = ActiveCodePage().upper;
  std::string r(s);
  // The index goes through unsigned char because a plain char may be signed: byte 0xE9 would
  // otherwise index at -23.
  for (char& c : r) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
  return r;
}

std::string AnsiLowerCase(std::string_view s) {
  const auto& lower = ActiveCodePage().lower;
  std::string r(s);
  for (char& c : r) c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
  return r;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  const auto& lower = ActiveCodePage().lower;
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int ca = lower[static_cast<unsigned char>(a[i])];
    const int cb = lower[static_cast<unsigned char>(b[i])];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // With a common prefix the shorter text sorts first: "ab" against "abc" gives -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareStr(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  return AnsiCompareText(a, b) == 0;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  const auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (up(a[i]) != up(b[i])) return false;
  return true;
}

std::string Format(std::string_view templ, std::initializer_list<FormatArg> args) {
  const auto invalid = [&] {
    return EConvertError("Format '" + std::string(templ) + "' invalid or incompatible with argument");
  };
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] != '%') {
      out += templ[i];
      continue;
    }
    // Steps from the percent sign onto its directive; a template ending in a lone "%" has none and
    // is refused.
    if (++i == templ.size()) throw invalid();
    const char directive = templ[i];
    if (directive == '%') {
      out += '%';
      continue;
    }
    if (next == args.end()) throw invalid();
    const auto& value = (next++)->value();
    if (directive == 's' && std::holds_alternative<std::string>(value)) {
      out += std::get<std::string>(value);
    } else if (directive == 'd' && std::holds_alternative<std::int64_t>(value)) {
      out += IntToStr(std::get<std::int64_t>(value));
    } else {
      throw invalid();
    }
  }
  // Arguments left over are not an error: "%d" with 1 and 2 gives "1".
  return out;
}

std::string IntToStr(std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars always has room. It
  // writes no terminating zero, hence the explicit end below.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Leaves value untouched on failure. Blanks are skipped only in front, so "12 " fails.
bool TryStrToInt(std::string_view s, int& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  const std::string_view digits = s.substr(i);
  // Catches texts with nothing after the sign or prefix, such as "", "-" or "$".
  if (digits.empty()) return false;
  std::uint64_t magnitude = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  // The whole rest must be digits; stopping early, as in "12a", counts as failure just like
  // overflow.
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return false;
  std::int64_t n = 0;
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFu) return false;
    n = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
  } else {
    // Lets 2147483648 through because "-2147483648" is valid; without a minus sign the range check
    // below refuses it.
    if (magnitude > 0x80000000u) return false;
    n = static_cast<std::int64_t>(magnitude);
  }
  // The sign applies after the 32-bit pattern is read, so "-$FFFFFFFF" is 1. Negating in 64 bits
  // keeps "-$80000000" from overflowing, and the range check then refuses it.
  if (negative) n = -n;
  if (n < INT32_MIN || n > INT32_MAX) return false;
  value = static_cast<int>(n);
  return true;
}

int StrToInt(std::string_view s) {
  int value = 0;
  if (!TryStrToInt(s, value)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return value;
}

int StrToIntDef(std::string_view s, int defaultValue) {
  int value = 0;
  return TryStrToInt(s, value) ? value : defaultValue;
}

namespace {

// Bytes from 0x80 up do not count as control bytes, so accented letters and UTF-8 sequences pass
// unescaped.
bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\v':
      out += "\\v";
      return;
    default: {
      // Always three octal digits, so a digit following in the text cannot be read as part of the
      // escape: 27 becomes \033.
      const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                            static_cast<char>('0' + (c & 7))};
      out.append(octal, sizeof octal);
    }
  }
}

}  // namespace

std::string ShownName(std::string_view name) {
  // Quotes and backslashes alone do not trigger quoting; they are escaped only once a control byte
  // has forced the quoted form.
  if (std::none_of(name.begin(), name.end(),
                   [](char c) { return IsControlByte(static_cast<unsigned char>(c)); }))
    return std::string(name);
  std::string out = "\"";
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (IsControlByte(c)) {
      AppendEscape(out, c);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string OneLine(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (const char ch : message) {
    const auto c = static_cast<unsigned char>(ch);
    // Each byte is replaced on its own, so a CR LF pair leaves two blanks.
    if (c == '\r' || c == '\n')
      out += ' ';
    else if (IsControlByte(c))
      AppendEscape(out, c);
    else
      out += ch;
  }
  return out;
}

}  // namespace rtl
