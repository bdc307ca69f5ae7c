#include "platform/streaming/FormEncoding.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Unicode.h"

namespace streaming {

namespace {

std::atomic<TextEncoding> designerEncoding{TextEncoding::Ansi};
std::mutex lineEndLock;
std::optional<std::string> newLineEnd;

}  // namespace

bool IsLfmFormName(std::string_view fileName) {
  if (fileName.size() < 4) return false;
  std::string_view ext = fileName.substr(fileName.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'l' && (ext[2] | 0x20) == 'f' && (ext[3] | 0x20) == 'm';
}

void SetDesignerFormsEncoding(TextEncoding encoding) {
  designerEncoding = encoding;
}

void SetNewTextLineEnd(std::optional<std::string> lineEnd) {
  std::lock_guard<std::mutex> hold(lineEndLock);
  newLineEnd = std::move(lineEnd);
}

TextEncoding FormEncodingOf(std::string_view fileName) {
  return IsLfmFormName(fileName) ? TextEncoding::Utf8 : designerEncoding.load();
}

TextStyle FormTextStyle(std::string_view fileName, std::optional<std::string_view> original) {
  TextStyle style;
  const bool lfm = IsLfmFormName(fileName);
  style.layout = lfm ? TextLayout::Lfm : TextLayout::Designer;
  style.encoding = FormEncodingOf(fileName);
  if (original && original->find('\n') != std::string_view::npos) {
    style.lineEnd = LineEndOf(*original);
    return style;
  }
  std::lock_guard<std::mutex> hold(lineEndLock);
  if (newLineEnd)
    style.lineEnd = *newLineEnd == "\n" ? "\n" : "\r\n";
  else
    style.lineEnd = lfm ? "\n" : "\r\n";
  return style;
}

namespace {

// One piece of a string token: a run of ASCII to copy, or one character.
struct Piece {
  std::string ascii;
  std::uint32_t code = 0;  // a character from 128
};

FW_GCC12_BUG105329_BEGIN
void AppendHash(std::string& out, std::uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += "#" + std::to_string(0xD800 + (cp >> 10)) + "#" + std::to_string(0xDC00 + (cp & 0x3FF));
  } else {
    out += "#" + std::to_string(cp);
  }
}
FW_GCC12_BUG105329_END

// The token [p, end of the token) of quoted runs and "#n" pieces in an ANSI form's terms.
FW_GCC12_BUG105329_BEGIN
std::string AnsiToken(std::string_view s, std::size_t& p) {
  const auto& page = rtl::ActiveCodePage();
  // The quoted runs, each a list of pieces; "#n" pieces between them kept as written.
  std::vector<std::vector<Piece>> runs;  // one list per quoted run (empty for a piece as written)
  std::vector<std::string> hashes;       // the "#n" pieces and the " + " between pieces, as written
  std::vector<bool> isHash;
  bool anyUnheld = false, unheldAbove255 = false, hashAbove255 = false;
  auto startsPiece = [&](std::size_t at) {
    return at < s.size() &&
           (s[at] == '\'' || (s[at] == '#' && at + 1 < s.size() &&
                              (s[at + 1] == '$' || std::isdigit(static_cast<unsigned char>(s[at + 1])))));
  };
  auto blank = [&](std::size_t at) {
    return at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n');
  };
  for (;;) {
    if (!startsPiece(p)) {
      // "+" and another piece, across blanks and line breaks, go on with the same string.
      std::size_t q = p;
      while (blank(q)) ++q;
      if (q >= s.size() || s[q] != '+') break;
      ++q;
      while (blank(q)) ++q;
      if (!startsPiece(q)) break;
      hashes.emplace_back(s.substr(p, q - p));
      isHash.push_back(true);
      runs.emplace_back();
      p = q;
      continue;
    }
    if (s[p] == '#') {
      std::size_t q = p + 1;
      const bool hex = q < s.size() && s[q] == '$';
      if (hex) ++q;
      while (q < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[q]))
                                  : std::isdigit(static_cast<unsigned char>(s[q]))))
        ++q;
      std::string piece(s.substr(p, q - p));
      std::uint32_t v = 0;
      if (piece.size() > 1 && piece[1] == '$')
        v = static_cast<std::uint32_t>(std::strtoul(piece.c_str() + 2, nullptr, 16));
      else
        v = static_cast<std::uint32_t>(std::strtoul(piece.c_str() + 1, nullptr, 10));
      if (v > 255) hashAbove255 = true;
      hashes.push_back(std::move(piece));
      isHash.push_back(true);
      runs.emplace_back();
      p = q;
      continue;
    }
    // A quoted run up to its closing quote; a doubled quote is one apostrophe.
    std::vector<Piece> run;
    ++p;
    std::string ascii;
    for (;;) {
      if (p >= s.size() || s[p] == '\r' || s[p] == '\n') break;  // unterminated: the parser will say so
      unsigned char c = static_cast<unsigned char>(s[p]);
      if (c == '\'') {
        if (p + 1 < s.size() && s[p + 1] == '\'') {
          ascii += "''";
          p += 2;
          continue;
        }
        ++p;
        break;
      }
      if (c < 0x80) {
        ascii.push_back(static_cast<char>(c));
        ++p;
        continue;
      }
      std::uint32_t cp = 0;
      std::size_t len =
          Utf8SequenceLength(reinterpret_cast<const unsigned char*>(s.data() + p), s.size() - p, &cp);
      if (!ascii.empty()) run.push_back({std::move(ascii), 0}), ascii.clear();
      if (!page.fromUnicode.count(cp)) {
        anyUnheld = true;
        if (cp > 255) unheldAbove255 = true;
      }
      run.push_back({{}, cp});
      p += len;
    }
    if (!ascii.empty()) run.push_back({std::move(ascii), 0});
    runs.push_back(std::move(run));
    isHash.push_back(false);
  }
  if (anyUnheld && !unheldAbove255 && !hashAbove255)
    throw rtl::EConvertError("The rule's text holds a character that code page " +
                             std::to_string(rtl::AnsiCodePage()) + " cannot hold: " + std::string(s));
  // A string that will read as wide takes every character from 128 as "#n": inside quotes a
  // byte would read as the character of that number, not the code page's.
  const bool wide = anyUnheld || hashAbove255;
  std::string out;
  std::size_t hash = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (isHash[i]) {
      out += hashes[hash++];
      continue;
    }
    bool open = false;
    bool wrote = false;
    for (const Piece& piece : runs[i]) {
      if (piece.code == 0 || !wide) {
        if (!open) out += '\'', open = true;
        if (piece.code == 0)
          out += piece.ascii;
        else
          out.push_back(static_cast<char>(page.fromUnicode.at(piece.code)));
      } else {
        if (open) out += '\'', open = false;
        AppendHash(out, piece.code);
      }
      wrote = true;
    }
    if (open) out += '\'';
    if (!wrote) out += "''";
  }
  return out;
}
FW_GCC12_BUG105329_END

}  // namespace

std::string RuleTextForForm(std::string_view utf8, TextEncoding encoding) {
  bool ascii = true;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  if (ascii) return std::string(utf8);
  // Text that is no UTF-8 is the code page's (rules the desktop program saved).
  if (FindInvalidUtf8(utf8) != std::string_view::npos)
    return encoding == TextEncoding::Utf8 ? rtl::AnsiToUtf8(utf8) : std::string(utf8);
  if (encoding == TextEncoding::Utf8) return std::string(utf8);
  std::string out;
  for (std::size_t p = 0; p < utf8.size();) {
    const bool code = utf8[p] == '#' && p + 1 < utf8.size() &&
                      (utf8[p + 1] == '$' || std::isdigit(static_cast<unsigned char>(utf8[p + 1])));
    if (utf8[p] == '\'' || code) {
      out += AnsiToken(utf8, p);
      continue;
    }
    out.push_back(utf8[p++]);
  }
  return out;
}

std::string AnsiStreamOfUtf8Form(std::string_view stream) {
  // Through the text: its quoted runs are the form's UTF-8, which the rule texts' conversion
  // turns into the code page's terms; names, numbers and binary data are ASCII.
  const std::string text =
      ObjectBinaryToText(stream, TextStyle{TextLayout::Designer, TextEncoding::Utf8, "\r\n"});
  return ObjectTextToBinary(RuleTextForForm(text, TextEncoding::Ansi));
}

}  // namespace streaming
