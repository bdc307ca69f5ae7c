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
  std::string sx = x.substr(vx + 3), sy = y.substr(vy + 3);
  // That implementation also keeps a date ("34700d") as a plain float of the same value.
  const bool date = !sx.empty() && sx.back() == 'd' && !sy.empty() && sy.back() != 'd';
  if (date) sx.pop_back();
  const auto rx = std::from_chars(sx.data(), sx.data() + sx.size(), dx);
  const auto ry = std::from_chars(sy.data(), sy.data() + sy.size(), dy);
  return rx.ptr == sx.data() + sx.size() && ry.ptr == sy.data() + sy.size() &&
         (date || sx.find('.') != std::string::npos) && dx == dy;
}

// Designer texts whose layout no writer of ours gives: another tool or a hand edit changed
// the blanks. Each names how its text differs from ours; `ours` turns the original into the
// text we write, and the test checks that it does so exactly (so the reason still holds and
// nothing else differs).
struct LayoutException {
  std::string_view file;
  std::string_view reason;
  std::string (*ours)(std::string_view original);
};

std::vector<std::string_view> splitCrLf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// "Name =" before a split string: the blank after "=" that we keep was stripped.
std::string blankAfterEquals(std::string_view original) {
  std::string out;
  for (std::string_view line : splitCrLf(original)) {
    out += line;
    if (line.size() >= 2 && line.substr(line.size() - 2) == " =") out += ' ';
    out += "\r\n";
  }
  return out;
}

// "Name = " with a string of 64 characters or fewer on the next line: we keep it on its line.
std::string shortStringOnItsLine(std::string_view original) {
  std::string out;
  auto lines = splitCrLf(original);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    out += line;
    if (line.size() >= 3 && line.substr(line.size() - 3) == " = " && i + 1 < lines.size()) {
      std::string_view next = lines[i + 1];
      next.remove_prefix(std::min(next.find_first_not_of(' '), next.size()));
      if (next.size() >= 2 && next.front() == '\'' && next.back() == '\'' && next.size() - 2 <= 64) {
        out.pop_back();  // the blank after "=" stays; the value follows it
        out += ' ';
        out += next;
        ++i;
      }
    }
    out += "\r\n";
  }
  return out;
}

// Texts of a recent designer version that another tool laid out; each is named by the end
// of its stored name, which only that file of the corpus has.
const LayoutException kLayoutExceptions[] = {
    {"__SampleFormMain.dfm", "blank after 'Svg.Source =' stripped before its split string",
     &blankAfterEquals},
    {"__Base__Sample.Form.Base.dfm", "blank after 'Svg.Source =' stripped before its split string",
     &blankAfterEquals},
    {"__Source__Sample.Form.Main.dfm", "blank after 'Svg.Source =' stripped before its split string",
     &blankAfterEquals},
    {"__Demo__DataMod.dfm", "a 43-character 'DatabaseName' string moved to the line after 'DatabaseName = '",
     &shortStringOnItsLine},
};

const LayoutException* layoutException(const std::string& storedAs) {
  for (const auto& e : kLayoutExceptions)
    if (storedAs.size() > e.file.size() &&
        storedAs.compare(storedAs.size() - e.file.size(), e.file.size(), e.file) == 0)
      return &e;
  return nullptr;
}

}  // namespace

TEST(Corpus, DesignerFormsRoundTrip) {
  auto corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  int binaries = 0, identical = 0, texts = 0, exact = 0, exceptions = 0;
  std::vector<std::string> failures, known;
  // The most text per byte of stream: the bound on expansion must leave real forms far below it.
  double mostTextPerByte = 0;
  std::string mostExpanded;
  auto expansion = [&](const std::string& file, std::size_t binary, std::size_t text) {
    double ratio = static_cast<double>(text) / static_cast<double>(binary);
    if (ratio > mostTextPerByte) mostTextPerByte = ratio, mostExpanded = file;
  };
  for (const auto& src : designerForms(corpus)) {
    std::string bytes = fwtest::readFile(corpus / src.storedAs);
    try {
      if (src.kind == "binary-res" || src.kind == "binary-raw") {
        ++binaries;
        bool res = src.kind == "binary-res";
        std::string text = res ? ResourceToText(bytes) : ObjectBinaryToText(bytes);
        std::string back = res ? TextToResource(text) : ObjectTextToBinary(text);
        expansion(src.storedAs, bytes.size(), text.size());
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
        std::string binary = ObjectTextToBinary(bytes);
        std::string text = ObjectBinaryToText(binary);
        expansion(src.storedAs, binary.size(), text.size());
        const LayoutException* layout = layoutException(src.storedAs);
        if (layout) {
          // Listed: it must still differ, and only for its reason.
          if (text != original && layout->ours(original) == text) {
            ++exceptions;
            known.push_back(src.storedAs + ": " + std::string(layout->reason));
          } else {
            failures.push_back(src.storedAs + ": listed as '" + std::string(layout->reason) + "', but " +
                               firstDifference(layout->ours(original), text));
          }
        } else if (text == original) {
          ++exact;
        } else {
          failures.push_back(src.storedAs + ": text differs at " + firstDifference(original, text));
        }
      }
    } catch (const std::exception& e) {
      failures.push_back(src.storedAs + ": " + e.what());
    }
  }
  std::cout << "corpus: " << binaries << " designer binaries, " << identical << " byte-identical; " << texts
            << " designer texts, " << exact << " reproduced exactly, " << exceptions
            << " in a layout no writer of ours gives; " << failures.size() << " failures\n";
  std::cout << "most text per byte of stream: " << mostTextPerByte << " (" << mostExpanded << ")\n";
  for (const auto& k : known) std::cout << "  known: " << k << "\n";
  for (const auto& f : failures) std::cout << "  " << f << "\n";
  EXPECT_GT(binaries + texts, 0) << "SOURCES.tsv lists no designer forms";
  EXPECT_EQ(identical, binaries);
  EXPECT_EQ(exact + exceptions, texts);
  EXPECT_TRUE(failures.empty());
  // Every listed exception is in the corpus and was met.
  EXPECT_EQ(exceptions, static_cast<int>(std::size(kLayoutExceptions)));
  EXPECT_LT(mostTextPerByte * 8, static_cast<double>(TextLimits().timesInput));
}

// The corpus holds no designer binary of a designer text, but it holds an independent binary of
// every designer text: its text must read as the designer wrote it, except where that other
// implementation read a float differently (it keeps the nearest Extended of the 16 digits, where
// the designer's own binaries hold widened doubles; the value then takes more digits; and it
// keeps a date as a plain float).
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
    // A listed layout is compared in the layout we write.
    if (const LayoutException* layout = layoutException(src.storedAs)) original = layout->ours(original);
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

// The .lfm designer's texts through their binaries in that designer's layout, UTF-8 and
// their own line ends: byte for byte, but for the forms whose cause is known and named here.
TEST(Corpus, LfmTextsRoundTripInTheirOwnLayout) {
  auto corpus = fwtest::corpusDir();
  if (corpus.empty() || !std::filesystem::is_directory(corpus / "forms-lfm")) GTEST_SKIP() << "no corpus";
  const std::map<std::string, std::string> known = {
      // The form designer's text under a .lfm name: its 18-decimal float "1.000000000000000000".
      {"Examples__Obsolete__SvgPath__MainUnit.lfm", "the form designer's layout"},
      // Its last line ends in a lone CR (the LF cut off): no writer ends a text so.
      {"lazpaint__dialog__ugeometricbrush.lfm", "a lone CR at the end"},
  };
  int files = 0, same = 0;
  std::vector<std::string> differ;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus / "forms-lfm")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string text = fwtest::readFile(entry.path());
    std::string back;
    try {
      TextStyle style{TextLayout::Lfm, TextEncoding::Utf8, LineEndOf(text)};
      back = ResourceToText(TextToResource(text, TextEncoding::Utf8), style);
    } catch (const std::exception& e) {
      ADD_FAILURE() << entry.path() << ": " << e.what();
      continue;
    }
    if (back == text) {
      ++same;
      continue;
    }
    std::string name = entry.path().filename().string();
    differ.push_back(name + ": " + firstDifference(text, back));
    if (!known.count(name)) ADD_FAILURE() << entry.path() << " differs: " << firstDifference(text, back);
  }
  std::cout << ".lfm texts: " << files << ", back byte for byte: " << same << "\n";
  for (const auto& d : differ) std::cout << "  " << d << "\n";
  EXPECT_GT(files, 0);
  EXPECT_LE(differ.size(), known.size());
}

// Every form file of the corpus, in the order of its folders, through one kept buffer for each
// direction: each conversion gives the bytes of a conversion into a new string, whatever larger
// or smaller form the buffer held before.
TEST(Corpus, KeptBuffersGiveTheBytesOfNewOnes) {
  auto corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::string text, binary;
  int forms = 0;
  for (const char* folder : {"forms", "forms-binary", "forms-lfm", "forms-lfm-binary"}) {
    if (!std::filesystem::is_directory(corpus / folder)) continue;
    const bool lfm = std::string_view(folder).rfind("forms-lfm", 0) == 0;
    const TextEncoding encoding = lfm ? TextEncoding::Utf8 : TextEncoding::Ansi;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = fwtest::readFile(entry.path());
      if (bytes.empty()) continue;
      SCOPED_TRACE(entry.path().string());
      std::string fresh;
      try {
        if (static_cast<unsigned char>(bytes[0]) == 0xFF) {
          const TextStyle style{lfm ? TextLayout::Lfm : TextLayout::Designer, encoding, "\r\n"};
          fresh = ResourceToText(bytes, style);
          ResourceToText(bytes, text, style);
          EXPECT_TRUE(text == fresh);
          TextToResource(fresh, binary, encoding);
          EXPECT_TRUE(binary == TextToResource(fresh, encoding));
        } else {
          fresh = ObjectTextToBinary(bytes, encoding);
          ObjectTextToBinary(bytes, binary, encoding);
          EXPECT_TRUE(binary == fresh);
          ObjectBinaryToText(fresh, text);
          EXPECT_TRUE(text == ObjectBinaryToText(fresh));
        }
        ++forms;
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
  std::cout << "through kept buffers: " << forms << " forms\n";
  EXPECT_GT(forms, 0);
}
