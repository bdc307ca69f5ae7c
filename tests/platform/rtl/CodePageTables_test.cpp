// The code pages the program carries against the C library's iconv and letter case, which
// they were made from (scripts/gen-codepages.py): every page iconv has is built here byte by
// byte, the way the program once built its pages at run time, and compared.
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/CodePageSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// The page from iconv; nothing when iconv does not know it or it has lead bytes.
std::optional<rtl::CodePageTables> FromIconv(int number, locale_t utf8) {
  const iconv_t cd = ::iconv_open("UTF-32LE", ("CP" + std::to_string(number)).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  rtl::CodePageTables t;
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
    if (r == static_cast<size_t>(-1) && errno == EINVAL) singleByte = false;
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
  for (size_t b : undefined) {
    t.toUnicode[b] = static_cast<char32_t>(b);
    t.fromUnicode.emplace(static_cast<char32_t>(b), static_cast<unsigned char>(b));
  }
  for (size_t b = 0; b < 256; ++b) {
    t.lower[b] = t.upper[b] = static_cast<unsigned char>(b);
    const auto u = static_cast<wint_t>(t.toUnicode[b]);
    if (const auto it = t.fromUnicode.find(static_cast<char32_t>(::towlower_l(u, utf8)));
        it != t.fromUnicode.end() && ::towlower_l(u, utf8) != u)
      t.lower[b] = it->second;
    if (const auto it = t.fromUnicode.find(static_cast<char32_t>(::towupper_l(u, utf8)));
        it != t.fromUnicode.end() && ::towupper_l(u, utf8) != u)
      t.upper[b] = it->second;
  }
  return t;
}

TEST(CodePageTablesTest, EveryPageIconvHasIsTheProgramsOwnOrUnknownToIt) {
  // The pages the program knows: Windows' single-byte ANSI pages and the DOS pages.
  const std::set<int> known = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 437, 737, 775,
                               850, 852,  855,  857,  858,  860,  861,  862,  863,  864,  865, 866, 869};
  const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale to take letter case from";
  if (!FromIconv(1252, utf8)) GTEST_SKIP() << "the C library's iconv has no code pages here";
  std::set<int> compared, unknown;
  for (int number = 1; number < 20000; ++number) {
    const auto ours = rtl::BuildCodePageTables(number);
    EXPECT_EQ(ours.has_value(), known.count(number) == 1) << "page " << number;
    const auto reference = FromIconv(number, utf8);
    if (!reference) continue;
    if (!ours) {
      unknown.insert(number);
      continue;
    }
    SCOPED_TRACE("page " + std::to_string(number));
    for (size_t b = 0; b < 256; ++b) {
      EXPECT_EQ(ours->toUnicode[b], reference->toUnicode[b]) << "byte " << b;
      EXPECT_EQ(int{ours->lower[b]}, int{reference->lower[b]}) << "lower case of byte " << b;
      EXPECT_EQ(int{ours->upper[b]}, int{reference->upper[b]}) << "upper case of byte " << b;
    }
    EXPECT_EQ(ours->fromUnicode, reference->fromUnicode);
    compared.insert(number);
  }
  ::freelocale(utf8);
  // Every page the program knows was there to compare; the EBCDIC and other pages iconv also
  // has stay unknown to it (they leave 1252).
  EXPECT_EQ(compared, known);
  EXPECT_TRUE(unknown.count(500) && unknown.count(1047)) << "iconv had no EBCDIC page to pass over";
}

}  // namespace
