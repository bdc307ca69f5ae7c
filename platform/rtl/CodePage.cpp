/*
 * Converts 8-bit text to and from UTF-8 and UTF-16 through one published set of tables, and
 * chooses the page that set describes. Each conversion fetches the active set once at its start,
 * so a switch halfway through a string cannot mix two pages. The first fetch builds the set from
 * the environment; setting or resetting the page builds a replacement and publishes it under
 * gMutex. Published tables are not modified again, so readers need no lock once a pointer is
 * there.
 */
#include "platform/rtl/CodePage.h"
#include "platform/rtl/CodePageSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace rtl {

// Code page 1252's letter pairs, for a machine without a UTF-8 locale to derive them from.
void Fill1252Case(CodePageTables& t) {
  // Writes one direction into each array and leaves the other entries alone, so the caller must
  // have filled both with identity mappings first.
  auto pair = [&t](int up, int low) {
    t.lower[static_cast<size_t>(up)] = static_cast<unsigned char>(low);
    t.upper[static_cast<size_t>(low)] = static_cast<unsigned char>(up);
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  // Capitals and small letters lie 32 apart here (0xC0 and 0xE0), except that 0xD7 and 0xF7 are
  // the multiplication and division signs, not a letter pair.
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) pair(c, c + 32);
  // These pairs do not keep the distance of 32: 0x8A and 0x9A are 16 apart, 0x9F and 0xFF are 96.
  pair(0x8A, 0x9A);
  pair(0x8C, 0x9C);
  pair(0x8E, 0x9E);
  pair(0x9F, 0xFF);
}

namespace {

std::mutex gMutex;
std::atomic<const CodePageTables*> gActive{nullptr};
// Every table ever made stays alive, so a reader holding an old one is never left dangling.
std::vector<std::unique_ptr<CodePageTables>>& allTables() {
  static std::vector<std::unique_ptr<CodePageTables>> tables;
  return tables;
}

// The caller holds gMutex, since the vector has no locking of its own. The release store pairs
// with the acquire loads in ActiveCodePage, so a reader that sees the pointer also sees filled
// tables.
const CodePageTables* install(CodePageTables t) {
  allTables().push_back(std::make_unique<CodePageTables>(std::move(t)));
  gActive.store(allTables().back().get(), std::memory_order_release);
  return allTables().back().get();
}

int pageFromEnvironment() {
  const char* env = std::getenv("FORMWRIGHT_CODEPAGE");
  const int fallback = SystemDefaultCodePage();
  if (!env || !*env) return fallback;
  char* end = nullptr;
  const long n = std::strtol(env, &end, 10);
  // The number must reach the end of the value: "1251" is taken, "1251x" falls back. The upper
  // bound also refuses what strtol clamps on overflow and keeps the cast to int in range.
  return (*end == '\0' && n > 0 && n < 100000) ? static_cast<int>(n) : fallback;
}

// Example: U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char toAnsi(const CodePageTables& t, char32_t c) {
  const auto it = t.fromUnicode.find(c);
  return static_cast<char>(it == t.fromUnicode.end() ? '?' : it->second);
}

CodePageTables tablesFromEnvironment() {
  auto tables = BuildCodePageTables(pageFromEnvironment());
  if (!tables) tables = BuildCodePageTables(1252);
  if (!tables) {  // a system without 1252: Latin-1 with 1252's letters keeps the program usable
    // The number keeps its default, so AnsiCodePage reports 1252 for this set as well.
    tables.emplace();
    for (size_t b = 0; b < 256; ++b) {
      tables->toUnicode[b] = static_cast<char32_t>(b);
      tables->fromUnicode.emplace(static_cast<char32_t>(b), static_cast<unsigned char>(b));
      tables->lower[b] = tables->upper[b] = static_cast<unsigned char>(b);
    }
    Fill1252Case(*tables);
  }
  return std::move(*tables);
}

}  // namespace

const CodePageTables& ActiveCodePage() {
  if (const CodePageTables* t = gActive.load(std::memory_order_acquire)) return *t;
  std::lock_guard lock(gMutex);
  // Another thread may have published while this one waited for the lock; without the second look,
  // its choice of page would be replaced.
  if (const CodePageTables* t = gActive.load(std::memory_order_acquire)) return *t;
  return *install(tablesFromEnvironment());
}

void ResetAnsiCodePage() {
  CodePageTables tables = tablesFromEnvironment();
  std::lock_guard lock(gMutex);
  install(std::move(tables));
}

int AnsiCodePage() {
  return ActiveCodePage().number;
}

bool SetAnsiCodePage(int number) {
  auto tables = BuildCodePageTables(number);
  if (!tables) return false;
  std::lock_guard lock(gMutex);
  install(std::move(*tables));
  return true;
}

std::string AnsiToUtf8(std::string_view ansi) {
  const CodePageTables& t = ActiveCodePage();
  std::string out;
  out.reserve(ansi.size());
  // The cast matters where char is signed: byte 0xE9 would otherwise be a negative index.
  for (char c : ansi) appendUtf8(out, t.toUnicode[static_cast<unsigned char>(c)]);
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  const CodePageTables& t = ActiveCodePage();
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Length 0 marks a byte that cannot start a sequence: a continuation byte (0x80 to 0xBF) or
    // 0xF8 and above.
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    char32_t c = length == 1   ? lead
                 : length == 2 ? (lead & 0x1F)
                 : length == 3 ? (lead & 0x0F)
                               : (lead & 0x07);
    // The length is checked against the remaining text before the loop reads continuation bytes.
    bool valid = length > 0 && i + static_cast<size_t>(length) <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto cont = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      valid = (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (c < kMin[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) valid = false;
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    out += toAnsi(t, c);
    i += static_cast<size_t>(length);
  }
  return out;
}

std::u16string AnsiToUtf16(std::string_view ansi) {
  const CodePageTables& t = ActiveCodePage();
  std::u16string out;
  out.reserve(ansi.size());
  // Every single-byte page lies in the basic plane, so one unit per byte.
  for (char c : ansi) out += static_cast<char16_t>(t.toUnicode[static_cast<unsigned char>(c)]);
  return out;
}

std::string Utf16ToAnsi(std::u16string_view utf16) {
  const CodePageTables& t = ActiveCodePage();
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    // Consumes both halves, so a pair such as D83D DE00 yields one "?" rather than two.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      ++i;  // a character outside the basic plane: no single-byte page holds it
      out += '?';
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += '?';
    } else {
      out += toAnsi(t, u);
    }
  }
  return out;
}

}  // namespace rtl
