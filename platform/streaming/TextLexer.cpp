/*
 * Splits the text form into tokens, one at a time. The constructor lexes the first; after that
 * each Next skips blanks, chooses a kind by the first byte and records the token as the offsets
 * start_ and end_, with a decoded value for numbers and strings. pos_ and nextLine_ say where the
 * next search begins, while line_ belongs to the current token, so messages name the line it is
 * on. ReadBinary works outside this scheme: it scans raw text from pos_ and then calls Next
 * itself. The text is viewed, not copied, so it must outlive the lexer.
 */
#include "platform/streaming/TextLexer.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Unicode.h"

namespace streaming {

namespace {

// Character classes by table: 1 starts an identifier, 2 continues one.
constexpr auto kIdentClass = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
    bool digit = c >= '0' && c <= '9';
    // A letter gets 3, a digit 2 and other characters 0. Bytes from 0x80 up count as letters, so
    // names outside ASCII pass without being decoded.
    t[static_cast<std::size_t>(c)] = static_cast<unsigned char>((start ? 1 : 0) | (start || digit ? 2 : 0));
  }
  return t;
}();

bool isIdentStart(unsigned char c) {
  return kIdentClass[c] & 1;
}
bool isIdentChar(unsigned char c) {
  return kIdentClass[c] & 2;
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool IsTextIdentifier(std::string_view name) {
  if (name.empty() || !isIdentStart(static_cast<unsigned char>(name[0]))) return false;
  for (std::size_t i = 1; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (isIdentChar(c)) continue;
    // A dot joins two identifiers.
    if (c != '.' || i + 1 == name.size() || !isIdentStart(static_cast<unsigned char>(name[i + 1])))
      return false;
    // The byte after the dot has just been checked, so it is stepped over. A.B passes, while "A.",
    // "A..B" and "A.1" fail.
    ++i;
  }
  return true;
}

TextLexer::TextLexer(std::string_view text, TextEncoding encoding) : text_(text) {
  utf8Bytes_ = encoding == TextEncoding::Utf8;
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
    // At most one of the two UTF-8 flags is set: a UTF-8 form skips the mark but keeps its bytes,
    // other text starts decoding because of it.
    utf8_ = !utf8Bytes_;
    pos_ = 3;
  }
  // Comes last because it needs the encoding flags and pos_; a malformed first token therefore
  // throws from the constructor.
  Next();
}

void TextLexer::Error(const std::string& what) const {
  throw rtl::EReadError("Line " + std::to_string(line_) + ": " + what);
}

std::string TextLexer::Describe() const {
  if (kind_ == Kind::End) return "end of text";
  std::string_view t = text();
  // The limit is 40 bytes, not characters. Control characters then become blanks, which keeps the
  // message on one line.
  std::string shown(t.substr(0, 40));
  if (t.size() > 40) shown += "...";
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return "'" + shown + "'";
}

void TextLexer::Expected(const std::string& what) const {
  Error("expected " + what + ", found " + Describe());
}

// Folds ASCII letters only, on both sides. A dotted name is a single token, so End.X does not
// match "end".
bool TextLexer::IsKeyword(std::string_view word) const {
  if (kind_ != Kind::Ident) return false;
  std::string_view t = text();
  if (t.size() != word.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char a = t[i], b = word[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Works on the caller's position and line instead of the members, which lets NextIsEquals look
// ahead without moving the lexer.
void TextLexer::SkipBlanks(std::size_t& pos, int& line) const {
  while (pos < text_.size()) {
    if (text_[pos] == ' ') {  // indentation: the common case, eight blanks at a time
      ++pos;
      std::uint64_t word;
      // Eight bytes are loaded only while they all lie inside the text; the byte loop below
      // finishes the tail.
      while (pos + 8 <= text_.size()) {
        std::memcpy(&word, text_.data() + pos, 8);
        // The first byte that is no blank ends the run.
        if (std::uint64_t other = word ^ 0x2020202020202020ULL) {
          // The first byte in memory is the lowest one on little-endian machines and the highest
          // on others, hence the two counts. Three blanks before an "o" give 24 zero bits on
          // little-endian, and 24 / 8 moves pos by 3.
          int bits =
              std::endian::native == std::endian::little ? std::countr_zero(other) : std::countl_zero(other);
          pos += static_cast<std::size_t>(bits) / 8;
          break;
        }
        pos += 8;
      }
      while (pos < text_.size() && text_[pos] == ' ') ++pos;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text_[pos]);
    if (c == '\n') {
      ++line;
    } else if (c == '\r') {
      // In a CR LF pair the line is counted at the LF; a lone CR counts by itself.
      if (pos + 1 >= text_.size() || text_[pos + 1] != '\n') ++line;
    } else if (c > ' ' || c == 0) {
      // Other control characters pass as blanks, but a zero byte stops here so that Next can
      // reject it.
      return;
    }
    ++pos;
  }
}

bool TextLexer::NextIsEquals() const {
  std::size_t p = pos_;
  int line = nextLine_;
  SkipBlanks(p, line);
  return p < text_.size() && text_[p] == '=';
}

TextLexer::Keyword TextLexer::Classify(std::string_view t) {
  static constexpr std::pair<std::string_view, Keyword> kWords[] = {{"object", Keyword::Object},
                                                                    {"inherited", Keyword::Inherited},
                                                                    {"inline", Keyword::Inline},
                                                                    {"end", Keyword::End},
                                                                    {"item", Keyword::Item}};
  // The shortest word is "end" and the longest "inherited". This test and the one on the first
  // letter turn most names away before the table is searched, so a new word must fit both.
  if (t.size() < 3 || t.size() > 9) return Keyword::None;
  // Setting bit 0x20 turns an ASCII capital into its small letter. The words consist of small
  // letters, so only their two cases can match.
  const char first = static_cast<char>(t[0] | 0x20);
  if (first != 'o' && first != 'i' && first != 'e') return Keyword::None;
  for (const auto& [word, kw] : kWords) {
    if (word.size() != t.size()) continue;
    std::size_t i = 0;
    while (i < t.size() && (t[i] | 0x20) == word[i]) ++i;
    if (i == t.size()) return kw;
  }
  return Keyword::None;
}

// Only keyword_ and suffix_ are reset here. The number and string values may still be those of an
// earlier token, so they mean something only when the kind matches.
void TextLexer::Next() {
  keyword_ = Keyword::None;
  SkipBlanks(pos_, nextLine_);
  line_ = nextLine_;
  start_ = pos_;
  suffix_ = '\0';
  if (pos_ >= text_.size()) {
    // pos_ does not move, so further calls stay at End.
    kind_ = Kind::End;
    end_ = pos_;
    return;
  }
  unsigned char c = static_cast<unsigned char>(text_[pos_]);
  if (isIdentStart(c)) {
    // Dotted names (Font.Name, DmMain.Database1) are one identifier.
    std::size_t p = pos_ + 1;
    for (;;) {
      while (p < text_.size() && isIdentChar(static_cast<unsigned char>(text_[p]))) ++p;
      // A dot belongs to the name only when a letter follows: Font.Name is one token, while in
      // "Font.1" the name ends before the dot.
      if (p + 1 < text_.size() && text_[p] == '.' && isIdentStart(static_cast<unsigned char>(text_[p + 1]))) {
        p += 2;
        continue;
      }
      break;
    }
    kind_ = Kind::Ident;
    // Must come before Classify, since text() is cut from start_ and end_.
    pos_ = end_ = p;
    keyword_ = Classify(text());
  } else if (isDigit(static_cast<char>(c)) || c == '$' ||
             ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
              (isDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '$'))) {
    // A sign arrives here only with a digit or "$" right after it; in "- 5" the minus is a Char
    // token of its own.
    LexNumber();
  } else if (c == '\'' || c == '#') {
    LexString();
  } else if (c == 0) {
    kind_ = Kind::Char;
    end_ = pos_ + 1;
    Error("unexpected character #0");
  } else {
    kind_ = Kind::Char;
    pos_ = end_ = pos_ + 1;
  }
}

void TextLexer::LexNumber() {
  std::size_t p = pos_;
  bool negative = false;
  if (text_[p] == '-' || text_[p] == '+') negative = text_[p++] == '-';
  if (text_[p] == '$') {
    std::size_t digits = ++p;
    std::uint64_t v = 0;
    bool overflow = false;
    while (p < text_.size() && hexValue(text_[p]) >= 0) {
      // Tested before the shift: a nonzero top digit would be pushed out of the 64 bits. Sixteen
      // digits fit, and leading zeros beyond that do no harm.
      if (v >> 60) overflow = true;
      v = v << 4 | static_cast<unsigned>(hexValue(text_[p++]));
    }
    kind_ = Kind::Integer;
    pos_ = end_ = p;
    if (p == digits) Expected("hexadecimal digits");
    if (overflow) Error("integer out of range: " + Describe());
    // All 64 bits are taken as they stand: $FFFFFFFFFFFFFFFF becomes -1 and -$10 becomes -16. The
    // negation is done unsigned, where wrapping is defined.
    integer_ = static_cast<std::int64_t>(negative ? 0 - v : v);
    return;
  }
  // An integer's value is taken as its digits are passed (from_chars only for the long ones).
  const std::size_t digits = p;
  // May wrap on a long number, which does no harm as it is used only up to 18 digits.
  std::uint64_t value = 0;
  while (p < text_.size() && isDigit(text_[p])) value = value * 10 + static_cast<unsigned>(text_[p++] - '0');
  bool isFloat = false;
  if (p + 1 < text_.size() && text_[p] == '.' && isDigit(text_[p + 1])) {
    isFloat = true;
    ++p;
    while (p < text_.size() && isDigit(text_[p])) ++p;
  }
  if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
    // Looks ahead with q and moves p only once a digit is found. In "1e+" p stays on the "e",
    // which is then reported as an invalid number.
    std::size_t q = p + 1;
    if (q < text_.size() && (text_[q] == '-' || text_[q] == '+')) ++q;
    if (q < text_.size() && isDigit(text_[q])) {
      isFloat = true;
      p = q;
      while (p < text_.size() && isDigit(text_[p])) ++p;
    }
  }
  // Set before the suffix is passed, so "1.5s" gives number() "1.5" and suffix 's'.
  numberEnd_ = p;
  if (p < text_.size()) {
    char s = static_cast<char>(text_[p] | 0x20);
    // The letter must end the token: "12d" is a Float with suffix 'd', "12days" an invalid number.
    if ((s == 's' || s == 'c' || s == 'd') &&
        (p + 1 >= text_.size() || !isIdentChar(static_cast<unsigned char>(text_[p + 1])))) {
      suffix_ = s;
      isFloat = true;
      ++p;
    }
  }
  kind_ = isFloat ? Kind::Float : Kind::Integer;
  pos_ = end_ = p;
  // end_ is stretched over the rest of the word so that the message shows "12abc" whole, not just
  // "12".
  if (p < text_.size() && isIdentChar(static_cast<unsigned char>(text_[p]))) {
    while (end_ < text_.size() && isIdentChar(static_cast<unsigned char>(text_[end_]))) ++end_;
    Error("invalid number " + Describe());
  }
  // Eighteen digits stay below 2^63, so the value cannot have wrapped and its negation fits.
  if (!isFloat && p - digits <= 18) {
    integer_ = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  } else if (!isFloat) {
    // from_chars reads a minus but refuses a plus, so a plus is skipped. It also takes the lowest
    // 64-bit value, whose digits alone would not fit.
    const char* b = text_.data() + start_ + (text_[start_] == '+');
    auto r = std::from_chars(b, text_.data() + p, integer_);
    if (r.ec != std::errc()) Error("integer out of range: " + Describe());
  }
}

void TextLexer::Put(std::uint32_t c) {
  if (c > 255 && !wide_) {
    // From here on the string is wide: carry over what was collected as bytes.
    wide_ = true;
    // Each byte becomes one unit of the same value. Going through unsigned char keeps a byte such
    // as 0xE9 from turning into 0xFFE9.
    chars_.assign(reinterpret_cast<const unsigned char*>(bytes_.data()),
                  reinterpret_cast<const unsigned char*>(bytes_.data()) + bytes_.size());
  }
  if (wide_)
    chars_.push_back(static_cast<char16_t>(c));
  else
    bytes_.push_back(static_cast<char>(c));
}

// The characters of a quoted run [p, run) of UTF-8 text; p ends at run.
void TextLexer::PutUtf8(std::size_t& p, std::size_t run) {
  const auto* u = reinterpret_cast<const unsigned char*>(text_.data());
  while (p < run) {
    // ASCII pieces at once while the string is 8-bit.
    std::size_t plain = p;
    while (plain < run && u[plain] < 0x80) ++plain;
    if (plain > p) {
      if (wide_)
        chars_.append(u + p, u + plain);
      else
        bytes_.append(text_.data() + p, plain - p);
      p = plain;
      if (p == run) return;
    }
    unsigned c = u[p];
    // Length by lead byte; 0 marks continuation bytes and the values that cannot start a sequence.
    std::size_t len = c >= 0xF0 && c <= 0xF4   ? 4
                      : c >= 0xE0 && c <= 0xEF ? 3
                      : c >= 0xC2 && c <= 0xDF ? 2
                                               : 0;
    std::uint32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    // The whole sequence must lie inside this run, so a closing apostrophe cannot cut a character
    // in two.
    bool ok = len > 0 && p + len <= run;
    for (std::size_t k = 1; ok && k < len; ++k) {
      if ((u[p + k] & 0xC0) != 0x80) ok = false;
      // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = cp << 6 | (u[p + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF encode no character.
    if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
               (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    if (!ok) {
      start_ = p;
      end_ = p + 1;
      Error("malformed UTF-8 in a string (byte " + std::to_string(c) + ")");
    }
    if (cp >= 0x10000) {
      // Above 0xFFFF a character takes two units: U+1F600 leaves 0xF600, which gives D83D and
      // DE00.
      cp -= 0x10000;
      Put(0xD800 + (cp >> 10));
      Put(0xDC00 + (cp & 0x3FF));
    } else {
      // A character up to 255 still fits the 8-bit string: C3 A9 is stored as the single byte E9.
      Put(cp);
    }
    p += len;
  }
}

// A UTF-8 form's quoted run [p, run): checked, then kept as its bytes (or its characters
// once the string is wide).
void TextLexer::PutUtf8Bytes(std::size_t p, std::size_t run) {
  std::string_view piece = text_.substr(p, run - p);
  // Each run is checked alone, so a character cannot be split between two quoted pieces.
  std::size_t bad = FindInvalidUtf8(piece);
  if (bad != std::string_view::npos) {
    start_ = p + bad;
    end_ = start_ + 1;
    Error("a string that is not valid UTF-8 (byte " + std::to_string(static_cast<unsigned char>(piece[bad])) +
          ")");
  }
  if (wide_)
    chars_ += Utf8ToUtf16(piece);
  else
    bytes_.append(piece);
}

// A UTF-8 form's string from here on is wide: what was kept as bytes becomes characters.
void TextLexer::Widen() {
  // Decodes, where Put would widen byte by byte. This can rely on bytes_ being valid UTF-8: its
  // runs were checked and its character codes lie below 128.
  chars_ = Utf8ToUtf16(bytes_);
  wide_ = true;
}

void TextLexer::LexString() {
  bytes_.clear();
  chars_.clear();
  wide_ = false;
  std::size_t p = pos_;
  const std::size_t n = text_.size();
  kind_ = Kind::String;
  // Quoted pieces and # codes that touch form one string: 'ab'#13#10'cd' holds six characters. A
  // blank between them ends the token.
  for (;;) {
    if (p < n && text_[p] == '\'') {
      ++p;
      for (;;) {
        // A run of plain characters at once.
        // Up to the next apostrophe, unless a line ends first (an unterminated string).
        const char* b = text_.data();
        // Most runs are short: their first bytes are looked at one by one, the rest of a
        // long one is searched.
        std::size_t run = p;
        for (const std::size_t stop = std::min(n, p + 32); run < stop; ++run)
          if (b[run] == '\'' || b[run] == '\r' || b[run] == '\n') break;
        if (run == p + 32 && run < n && b[run] != '\'' && b[run] != '\r' && b[run] != '\n') {
          const std::size_t from = run;
          const void* quote = std::memchr(b + from, '\'', n - from);
          // Finding the apostrophe first bounds the next two searches, and each may shorten run
          // again, so it ends at the earliest of the three.
          run = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - b) : n;
          if (const void* cr = std::memchr(b + from, '\r', run - from))
            run = static_cast<std::size_t>(static_cast<const char*>(cr) - b);
          if (const void* lf = std::memchr(b + from, '\n', run - from))
            run = static_cast<std::size_t>(static_cast<const char*>(lf) - b);
        }
        if (run > p && utf8Bytes_) {
          PutUtf8Bytes(p, run);
          p = run;
        } else if (run > p && utf8_) {
          PutUtf8(p, run);
        } else if (run > p) {
          if (wide_) {
            for (std::size_t i = p; i < run; ++i) chars_.push_back(static_cast<unsigned char>(text_[i]));
          } else {
            bytes_.append(text_.data() + p, run - p);
          }
          p = run;
        }
        if (p >= n || text_[p] != '\'') {
          end_ = p;
          Error("unterminated string");
        }
        // A doubled apostrophe stands for one and the piece goes on: 'it''s' reads as it's.
        if (p + 1 < n && text_[p + 1] == '\'') {
          Put('\'');
          p += 2;
          continue;
        }
        ++p;
        break;
      }
    } else if (p < n && text_[p] == '#') {
      // d marks where the digits start, so a # without digits is noticed.
      std::size_t d = ++p;
      std::uint32_t v = 0;
      if (p < n && text_[p] == '$') {
        d = ++p;
        // Stopping once v passes 0xFFFF keeps it from overflowing however many digits follow; the
        // range check below then rejects it.
        while (p < n && hexValue(text_[p]) >= 0 && v <= 0xFFFF)
          v = v << 4 | static_cast<unsigned>(hexValue(text_[p++]));
      } else {
        while (p < n && isDigit(text_[p]) && v <= 0xFFFF)
          v = v * 10 + static_cast<unsigned>(text_[p++] - '0');
      }
      end_ = p;
      if (p == d) Error("expected a character code after #");
      if (v > 0xFFFF) Error("character code out of range in " + Describe());
      // A code from 128 up is a UTF-16 unit, not a UTF-8 byte, so it may not be put among the
      // bytes.
      if (utf8Bytes_ && v >= 128 && !wide_) Widen();
      Put(v);
    } else {
      break;
    }
  }
  pos_ = end_ = p;
}

std::string TextLexer::ReadBinary() {
  std::string bytes;
  ReadBinary(bytes);
  return bytes;
}

std::string_view TextLexer::ReadBinary(std::string& bytes) {
  // Hex digits and blanks up to the "}"; the values come in large blocks (pictures), so this
  // loop works on the bytes directly.
  static constexpr auto kHex = [] {
    std::array<int, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = 0; c < 10; ++c) t['0' + c] = c;
    for (int c = 0; c < 6; ++c) t['A' + c] = t['a' + c] = 10 + c;
    return t;
  }();
  const char* begin = text_.data();
  const char* p = begin + pos_;
  const char* end = begin + text_.size();
  const char* close = static_cast<const char*>(std::memchr(p, '}', static_cast<std::size_t>(end - p)));
  const char* stop = close ? close : end;
  // An upper bound, as each byte needs two digits. The writes through o thus stay inside, and the
  // last resize cuts off what blanks left unused.
  bytes.resize(static_cast<std::size_t>(stop - p) / 2);
  char* o = bytes.data();
  int line = nextLine_;
  int high = -1;
  for (; p < stop; ++p) {
    // Whole pairs first: a line of a block is 64 digits.
    if (high < 0) {
      while (p + 1 < stop) {
        int a = kHex[static_cast<unsigned char>(p[0])], b = kHex[static_cast<unsigned char>(p[1])];
        // -1 has all its bits set, so the OR is negative when either character is no digit.
        if ((a | b) < 0) break;
        *o++ = static_cast<char>(a << 4 | b);
        p += 2;
      }
      if (p == stop) break;
    }
    unsigned char c = static_cast<unsigned char>(*p);
    // p already stands on a blank, so the eight bytes after it are compared; the loop's own ++p
    // then leaves the last blank.
    if (c == ' ') {
      // The indentation of the next line, eight blanks at a time.
      std::uint64_t word;
      while (p + 9 <= stop && (std::memcpy(&word, p + 1, 8), word == 0x2020202020202020ULL)) p += 8;
      continue;
    }
    int v = kHex[c];
    if (v >= 0) {
      if (high < 0) {
        // A pair may be split by blanks or a line break; its first half waits here.
        high = v;
      } else {
        *o++ = static_cast<char>(high << 4 | v);
        high = -1;
      }
    } else if (c == '\n') {
      ++line;
    } else if (c == '\r') {
      if (p + 1 >= end || p[1] != '\n') ++line;
    } else if (c > ' ' || c == 0) {
      // The token is moved onto the offending byte so that Expected quotes it with its own line.
      line_ = line;
      start_ = static_cast<std::size_t>(p - begin);
      end_ = start_ + 1;
      kind_ = Kind::Char;
      Expected("hexadecimal digits or '}'");
    }
  }
  line_ = line;
  if (!close) {
    start_ = end_ = text_.size();
    kind_ = Kind::End;
    Error("unterminated binary value");
  }
  if (high >= 0) Error("odd number of hexadecimal digits in binary value");
  bytes.resize(static_cast<std::size_t>(o - bytes.data()));
  pos_ = static_cast<std::size_t>(close - begin) + 1;
  // Must precede Next, which counts lines on from here; otherwise the line breaks inside the block
  // would be lost.
  nextLine_ = line;
  Next();
  return bytes;
}

}  // namespace streaming
