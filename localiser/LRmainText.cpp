#include "localiser/LRmainText.h"

namespace {

constexpr char kMarkerByte = '\xB6';

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

std::string DropLeadingBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string DropTrailingBlanks(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string EncodeLineBreaks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (IsLineBreak(s[i])) {
      while (i < s.size() && IsLineBreak(s[i])) ++i;
      out += LineBreakMarker;
    } else {
      out += s[i++];
    }
  }
  return out;
}

// The stored form was read into short strings, so the decoder keeps the old limits:
// a marker counts only when it starts before position 253 (1-based) and plain bytes
// only up to position 254. The result is never longer than 254 characters.
std::string DecodeLineBreaks(std::string_view s) {
  std::string out;
  const std::size_t len = s.size();
  std::size_t i = 1;
  while (i <= len) {
    if (i < len && s[i - 1] == kMarkerByte && s[i] == kMarkerByte) {
      if (i < 253) out += "\r\n";
      i += 2;
    } else {
      if (i < 255) out += s[i - 1];
      i += 1;
    }
  }
  return out;
}

int CompareWords(std::string_view a, std::string_view b) {
  // string_view compares through char_traits<char>, which orders bytes as unsigned.
  const int c = a.compare(b);
  return (c < 0) ? -1 : (c > 0 ? 1 : 0);
}
