/*
 * Tries the resource header, then the bare stream signature, then the first word after an optional
 * byte order mark and blanks. The views in the result point into the caller's bytes, which must
 * outlive it.
 */
#include "platform/streaming/FormKind.h"

namespace streaming {

namespace {

bool IsWordChar(char c) {
  // Bytes from 128 extend a word, so "object" run together with an accented letter is no match.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::string LowerAZ(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

TFormClass ClassifyForm(std::string_view bytes) {
  TFormClass c;
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && bytes[1] == 0x0A &&
      bytes[2] == 0) {
    c.kind = TFormFileKind::Resource;
    const std::size_t end = bytes.find('\0', 3);
    // The 7 covers the name's 00, 30 10 and four size bytes: for the name "TA", end is 5 and the
    // stream starts at 12.
    if (end == std::string_view::npos || end + 7 > bytes.size()) {
      c.status = "the resource header is cut short";
      return c;
    }
    c.offset = end + 7;
    c.stream = bytes.substr(c.offset);
    return c;
  }
  if (bytes.substr(0, 4) == "TPF0") {
    c.kind = TFormFileKind::RawStream;
    c.stream = bytes;
    return c;
  }
  if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) c.offset = kUtf8ByteOrderMark.size();
  const std::string_view body = bytes.substr(c.offset);
  std::size_t p = 0;
  while (p < body.size() && (body[p] == ' ' || body[p] == '\t' || body[p] == '\r' || body[p] == '\n')) ++p;
  std::size_t q = p;
  while (q < body.size() && IsWordChar(body[q])) ++q;
  const std::string word = LowerAZ(body.substr(p, q - p));
  if (word == "object" || word == "inherited" || word == "inline") {
    c.kind = TFormFileKind::Text;
    c.body = body;
    return c;
  }
  // A byte order mark may have set this to 3.
  c.offset = 0;
  c.status =
      "not a form file of either kind (a binary form begins with the resource header FF 0A 00, a text form "
      "with "
      "'object', 'inherited' or 'inline')";
  return c;
}

}  // namespace streaming
