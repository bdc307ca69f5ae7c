// The code pages on POSIX: the program carries the tables of the single-byte pages it knows
// (CodePageData.h, made by scripts/gen-codepages.py from iconv and the C library's letter
// case), so it needs no iconv data at run time: a statically linked program cannot load the
// iconv modules of the system's C library, and building a page costs no start-up at all.
#include "platform/rtl/CodePageData.h"
#include "platform/rtl/CodePageSystem.h"

namespace rtl {

std::optional<CodePageTables> BuildCodePageTables(int number) {
  for (const codepage_data::Page& page : codepage_data::kPages) {
    if (page.number != number) continue;
    CodePageTables t;
    t.number = number;
    t.fromUnicode.reserve(256);
    const auto undefined = [&page](size_t b) { return (page.undefined[b / 8] >> (b % 8) & 1) != 0; };
    // A character converts back to its first defined byte, else to the undefined byte that
    // stands for it.
    for (int pass = 0; pass < 2; ++pass)
      for (size_t b = 0; b < 256; ++b) {
        if (undefined(b) != (pass == 1)) continue;
        t.toUnicode[b] = page.toUnicode[b];
        t.fromUnicode.emplace(t.toUnicode[b], static_cast<unsigned char>(b));
      }
    t.lower = page.lower;
    t.upper = page.upper;
    return t;
  }
  return std::nullopt;
}

int SystemDefaultCodePage() {
  return 1252;
}

}  // namespace rtl
