// The text form's rules, one small case each, read from tests/fixtures/streaming/text_cases.txt:
// the parser must produce the case's bytes, and (unless the case is parse-only) the bytes must
// give back the case's text exactly.

#include <vector>

#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

using namespace streaming;

namespace {

struct TextCase {
  std::string name;
  bool parseOnly = false;
  std::string text;   // CR LF line ends
  std::string bytes;  // the stream without "TPF0"
};

int hexDigit(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Hex pairs and "ASCII" runs, separated by blanks and line breaks.
std::string decodeBytes(const std::string& notation) {
  std::string out;
  for (std::size_t i = 0; i < notation.size();) {
    char c = notation[i];
    if (c == ' ' || c == '\n') {
      ++i;
    } else if (c == '"') {
      std::size_t end = notation.find('"', i + 1);
      out += notation.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      out.push_back(static_cast<char>(hexDigit(notation[i]) << 4 | hexDigit(notation[i + 1])));
      i += 2;
    }
  }
  return out;
}

std::vector<TextCase> loadCases() {
  std::string file = fwtest::readFile(fwtest::fixture("streaming/text_cases.txt"));
  std::vector<TextCase> cases;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < file.size();) {
    std::size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(start, end - start));
    start = end + 1;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("=== ", 0) != 0) continue;
    TextCase c;
    c.name = lines[i].substr(4);
    if (auto at = c.name.find(" [text->binary]"); at != std::string::npos) {
      c.parseOnly = true;
      c.name.erase(at);
    }
    for (++i; lines[i] != "---"; ++i) c.text += lines[i] + "\r\n";
    std::string notation;
    for (++i; i < lines.size() && !lines[i].empty(); ++i) notation += lines[i] + "\n";
    c.bytes = decodeBytes(notation);
    cases.push_back(std::move(c));
  }
  return cases;
}

}  // namespace

TEST(TextCases, EachRuleOfTheTextForm) {
  auto cases = loadCases();
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string binary;
    try {
      binary = ObjectTextToBinary(c.text);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "text->binary: " << e.what();
      continue;
    }
    EXPECT_EQ(binary, "TPF0" + c.bytes);
    if (!c.parseOnly) {
      EXPECT_EQ(ObjectBinaryToText("TPF0" + c.bytes), c.text);
    }
  }
}
