// The code pages on POSIX: each page's characters from iconv, its letter case from the C
// library's Unicode case mapping (a UTF-8 locale), 1252's own pairs where none is installed.
#include "platform/rtl/CodePageSystem.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <string>
#include <vector>

namespace rtl {

namespace {

// Letter case from Unicode's simple case mapping, kept where both letters are in the page.
bool deriveCase(CodePageTables& t) {
  const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (!utf8) return false;
  for (size_t b = 0; b < 256; ++b) {
    const auto u = static_cast<wint_t>(t.toUnicode[b]);
    for (auto [fn, table] : {std::pair{&::towlower_l, &t.lower}, std::pair{&::towupper_l, &t.upper}}) {
      const auto mapped = static_cast<char32_t>(fn(u, utf8));
      const auto it = t.fromUnicode.find(mapped);
      if (mapped != u && it != t.fromUnicode.end()) (*table)[b] = it->second;
    }
  }
  ::freelocale(utf8);
  return true;
}

}  // namespace

std::optional<CodePageTables> BuildCodePageTables(int number) {
  const std::string name = "CP" + std::to_string(number);
  const iconv_t cd = ::iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  CodePageTables t;
  t.number = number;
  std::vector<size_t> undefined;
  bool singleByte = true;
  for (size_t b = 0; b < 256 && singleByte; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8] = {};
    char* inPtr = &in;
    size_t inLeft = 1;
    auto* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (r == static_cast<size_t>(-1) && errno == EINVAL) singleByte = false;  // a lead byte
    // Pages with combining marks (1255, 1258) hold a letter back, waiting for a mark that
    // might join it; the end of the input lets it out.
    if (r != static_cast<size_t>(-1)) r = ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    if (r == static_cast<size_t>(-1) || sizeof out - outLeft != 4) {
      undefined.push_back(b);
      continue;
    }
    t.toUnicode[b] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    t.fromUnicode.emplace(t.toUnicode[b], static_cast<unsigned char>(b));
  }
  ::iconv_close(cd);
  if (!singleByte) return std::nullopt;
  // Undefined bytes stand for the control character of the same number.
  for (size_t b : undefined) {
    t.toUnicode[b] = static_cast<char32_t>(b);
    t.fromUnicode.emplace(static_cast<char32_t>(b), static_cast<unsigned char>(b));
  }
  for (size_t b = 0; b < 256; ++b) t.lower[b] = t.upper[b] = static_cast<unsigned char>(b);
  if (!deriveCase(t)) {
    if (number != 1252) return std::nullopt;
    Fill1252Case(t);
  }
  return t;
}

int SystemDefaultCodePage() {
  return 1252;
}

}  // namespace rtl
