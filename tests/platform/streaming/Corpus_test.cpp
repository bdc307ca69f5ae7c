// Round trips over the shared corpus of real forms, when the checkout has it: every
// designer binary must come back byte for byte through its text, every designer text
// must come back letter for letter (line ends aside) through its binary.

#include <charconv>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

using namespace streaming;

namespace {

struct Source {
  std::string storedAs;
  std::string kind;
};

std::vector<Source> designerForms(const std::filesystem::path& corpus) {
  std::ifstream in(corpus / "SOURCES.tsv");
  std::vector<Source> out;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
    if (cols.size() < 8 || cols[4].rfind("forms/", 0) != 0) continue;
    out.push_back({cols[4], cols[7]});
  }
  return out;
}

std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// The first line where two texts differ, for the report.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    bool ga = static_cast<bool>(std::getline(x, la)), gb = static_cast<bool>(std::getline(y, lb));
    if (!ga && !gb) return "same lines";
    if (la != lb || ga != gb) return "line " + std::to_string(n) + ": '" + la + "' became '" + lb + "'";
  }
}

// True when a difference reported by firstDifference is one property whose two float
// texts denote the same double: more digits for an Extended that is no widened double.
bool sameFloatWrittenLonger(const std::string& why) {
  const std::size_t a = why.find('\''), b = why.find("' became '"), e = why.rfind('\'');
  if (a == std::string::npos || b == std::string::npos || e <= b + 10) return false;
  std::string x = why.substr(a + 1, b - a - 1), y = why.substr(b + 10, e - b - 10);
  for (std::string* s : {&x, &y})
    if (!s->empty() && s->back() == '\r') s->pop_back();
  const std::size_t vx = x.find(" = "), vy = y.find(" = ");
  if (vx == std::string::npos || vy == std::string::npos || x.substr(0, vx) != y.substr(0, vy)) return false;
  double dx = 0, dy = 0;
  const std::string sx = x.substr(vx + 3), sy = y.substr(vy + 3);
  const auto rx = std::from_chars(sx.data(), sx.data() + sx.size(), dx);
  const auto ry = std::from_chars(sy.data(), sy.data() + sy.size(), dy);
  return rx.ptr == sx.data() + sx.size() && ry.ptr == sy.data() + sy.size() &&
         sx.find('.') != std::string::npos && dx == dy;
}

}  // namespace

TEST(Corpus, DesignerFormsRoundTrip) {
  auto corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  int binaries = 0, identical = 0, texts = 0, exact = 0;
  std::vector<std::string> failures;
  for (const auto& src : designerForms(corpus)) {
    std::string bytes = fwtest::readFile(corpus / src.storedAs);
    try {
      if (src.kind == "binary-res" || src.kind == "binary-raw") {
        ++binaries;
        bool res = src.kind == "binary-res";
        std::string text = res ? ResourceToText(bytes) : ObjectBinaryToText(bytes);
        std::string back = res ? TextToResource(text) : ObjectTextToBinary(text);
        if (back == bytes) {
          ++identical;
        } else {
          std::size_t at = 0;
          while (at < back.size() && at < bytes.size() && back[at] == bytes[at]) ++at;
          failures.push_back(src.storedAs + ": binary differs from byte " + std::to_string(at));
        }
      } else if (src.kind == "text") {
        ++texts;
        std::string original = withCrLf(bytes);
        std::string text = ObjectBinaryToText(ObjectTextToBinary(bytes));
        if (text == original)
          ++exact;
        else
          failures.push_back(src.storedAs + ": text differs at " + firstDifference(original, text));
      }
    } catch (const std::exception& e) {
      failures.push_back(src.storedAs + ": " + e.what());
    }
  }
  std::cout << "corpus: " << binaries << " designer binaries, " << identical << " byte-identical; " << texts
            << " designer texts, " << exact << " reproduced exactly; " << failures.size() << " failures\n";
  for (const auto& f : failures) std::cout << "  " << f << "\n";
  EXPECT_GT(binaries + texts, 0) << "SOURCES.tsv lists no designer forms";
  EXPECT_EQ(identical, binaries);
  EXPECT_EQ(exact, texts);
}

// The corpus holds no designer binary of a designer text, but it holds an independent binary of
// every designer text: its text must read as the designer wrote it, except where that other
// implementation read a float differently (it keeps the nearest Extended of the 16 digits, where
// the designer's own binaries hold widened doubles; the value then takes more digits).
TEST(Corpus, IndependentBinariesReadAsTheDesignerWrote) {
  auto corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  int files = 0, same = 0;
  std::vector<std::string> other;
  for (const auto& src : designerForms(corpus)) {
    auto binary = corpus / ("forms-binary" + src.storedAs.substr(5));
    if (src.kind != "text" || !std::filesystem::exists(binary)) continue;
    ++files;
    std::string original = withCrLf(fwtest::readFile(corpus / src.storedAs));
    std::string text;
    try {
      text = ResourceToText(fwtest::readFile(binary));
    } catch (const std::exception& e) {
      ADD_FAILURE() << binary << ": " << e.what();
      continue;
    }
    if (text == original) {
      ++same;
      continue;
    }
    std::string why = firstDifference(original, text);
    other.push_back(src.storedAs + ": " + why);
    // Only a float may be written differently.
    EXPECT_TRUE(sameFloatWrittenLonger(why)) << why;
  }
  std::cout << "independent binaries: " << files << ", text as the designer wrote it: " << same << "\n";
  for (const auto& o : other) std::cout << "  " << o << "\n";
  EXPECT_GT(files, 0);
}

// Texts of another designer (its own layout: ")" and "}" on their own lines, blanks after "<")
// must be read; their binaries are compared with the independent implementation's.
TEST(Corpus, OtherDesignerTextsAreRead) {
  auto corpus = fwtest::corpusDir();
  if (corpus.empty() || !std::filesystem::is_directory(corpus / "forms-lfm")) GTEST_SKIP() << "no corpus";
  int files = 0, sameBinary = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus / "forms-lfm")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string binary;
    try {
      binary = TextToResource(fwtest::readFile(entry.path()));
    } catch (const std::exception& e) {
      ADD_FAILURE() << entry.path() << ": " << e.what();
      continue;
    }
    auto independent =
        corpus / "forms-lfm-binary" / std::filesystem::relative(entry.path(), corpus / "forms-lfm");
    if (std::filesystem::exists(independent) && fwtest::readFile(independent) == binary) ++sameBinary;
  }
  std::cout << "other designer's texts: " << files << " read, " << sameBinary
            << " with the independent implementation's binary\n";
  EXPECT_GT(files, 0);
}
