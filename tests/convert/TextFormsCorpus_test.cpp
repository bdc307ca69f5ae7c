// A text form and its binary, rewritten with the same rules, must give the same form: the
// text form's result made binary equals the binary's result. Over the shared corpus of
// real forms, with the default rules and with a rule set that deletes and replaces more.

#include <fstream>
#include <iostream>
#include <sstream>

#include "convert/ConvertEngine.h"
#include "convert/TextForms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Source {
  std::string storedAs;
  std::string kind;
};

std::vector<Source> CorpusForms(const fs::path& corpus) {
  std::ifstream in(corpus / "SOURCES.tsv");
  std::vector<Source> out;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
    if (cols.size() >= 8 && cols[4].rfind("forms/", 0) == 0) out.push_back({cols[4], cols[7]});
  }
  return out;
}

void AddRule(TCharactersList& rules, const std::string& pattern, bool substring, bool remove,
             std::vector<std::string> lines = {}) {
  auto r = std::make_unique<TCharacterItem>();
  r->Title = pattern;
  r->PropertyName = rtl::UpperCase(pattern);
  r->IncludeSubString = substring;
  r->Action = remove;
  r->Lines = std::move(lines);
  r->Checked = true;
  rules.Add(std::move(r));
}

// Explicit* deleted, every Font.Name replaced, string lists and glyph bitmaps deleted.
TCharactersList OwnRules() {
  TCharactersList rules;
  AddRule(rules, "Explicit", false, true);
  AddRule(rules, "Font.Name =", true, false, {"'Segoe UI'"});
  AddRule(rules, "Strings =", true, true);
  AddRule(rules, "Glyph.Data =", true, true);
  return rules;
}

// The binary form rewritten the binary way: through its text and back.
std::string BinaryPath(const std::string& binary, const TCharactersList& rules) {
  std::vector<std::string> lines = SplitLines(streaming::ResourceToText(binary));
  ApplyRules(lines, rules);
  return streaming::TextToResource(JoinLines(lines));
}

std::string TextPath(const std::string& text, const TCharactersList& rules) {
  return streaming::TextToResource(TextFormBody(RewriteTextForm(text, rules).bytes));
}

// "" when both paths give the same form (or both refuse it), else what differs.
std::string Compare(const std::string& text, const std::string& binary, const TCharactersList& rules,
                    int& changed, int& refused) {
  std::string fromText, fromBinary, textError, binaryError;
  try {
    fromText = TextPath(text, rules);
  } catch (const std::exception& e) {
    textError = e.what();
  }
  try {
    fromBinary = BinaryPath(binary, rules);
  } catch (const std::exception& e) {
    binaryError = e.what();
  }
  if (!textError.empty() && !binaryError.empty()) ++refused;
  if (!textError.empty() || !binaryError.empty())
    return textError.empty() == binaryError.empty()
               ? ""
               : "text: '" + textError + "', binary: '" + binaryError + "'";
  if (fromBinary != binary) ++changed;
  if (fromText == fromBinary) return "";
  std::size_t at = 0;
  while (at < fromText.size() && at < fromBinary.size() && fromText[at] == fromBinary[at]) ++at;
  return "results differ from byte " + std::to_string(at);
}

TEST(TextFormsCorpus, TextAndBinaryGiveTheSameForm) {
  const fs::path corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  TCharactersList defaults;
  AppendDefaultRules(defaults);
  const TCharactersList own = OwnRules();
  int pairs = 0, independent = 0, changed = 0, refused = 0;
  std::vector<std::string> failures;
  for (const auto& src : CorpusForms(corpus)) {
    const std::string bytes = fwtest::readFile(corpus / src.storedAs);
    std::vector<std::pair<std::string, std::string>> cases;  // text, binary
    if (src.kind == "binary-res") {
      // The designer's binary and its text as the designer writes it.
      cases.emplace_back(streaming::ResourceToText(bytes), bytes);
    } else if (src.kind == "text") {
      std::string ours;
      try {
        ours = streaming::TextToResource(TextFormBody(bytes));
      } catch (const std::exception& e) {
        failures.push_back(src.storedAs + ": " + e.what());
        continue;
      }
      cases.emplace_back(bytes, ours);
      // The independent binary, where it reads the text as we do (it keeps every float as
      // Extended, so it differs where the text carries a suffix or an Extended we keep shorter).
      const fs::path other = corpus / ("forms-binary" + src.storedAs.substr(5));
      if (fs::exists(other) && fwtest::readFile(other) == ours) ++independent;
    }
    for (const auto& [text, binary] : cases) {
      ++pairs;
      for (const TCharactersList* rules : {static_cast<const TCharactersList*>(&defaults), &own})
        if (std::string why = Compare(text, binary, *rules, changed, refused); !why.empty())
          failures.push_back(src.storedAs + (rules == &own ? " (own rules): " : ": ") + why);
    }
  }
  std::cout << "text and binary pairs: " << pairs << " (" << independent
            << " texts read as the independent binary has them), rewrites that changed the form: " << changed
            << ", refused by both: " << refused << ", different results: " << failures.size() << "\n";
  for (const auto& f : failures) std::cout << "  " << f << "\n";
  EXPECT_GT(pairs, 600);
  EXPECT_GT(changed, pairs);  // both rule sets changed most forms
  EXPECT_TRUE(failures.empty());
}

}  // namespace

namespace {

// The rules over one buffer give, byte for byte, what the rules over a list of lines give
// (and fail where those fail), over every form text of the corpus and both rule sets.
TEST(TextFormsCorpus, RulesOverOneBufferGiveWhatRulesOverLinesGive) {
  const fs::path corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  TCharactersList defaults;
  AppendDefaultRules(defaults);
  const TCharactersList own = OwnRules();
  int texts = 0;
  std::vector<std::string> failures;
  for (const auto& src : CorpusForms(corpus)) {
    const std::string bytes = fwtest::readFile(corpus / src.storedAs);
    std::string text;
    try {
      text = src.kind == "binary-res" ? streaming::ResourceToText(bytes) : bytes;
    } catch (const std::exception&) {
      continue;
    }
    ++texts;
    for (const TCharactersList* rules : {static_cast<const TCharactersList*>(&defaults), &own}) {
      std::string byLines, byBuffer, linesError, bufferError;
      try {
        std::vector<std::string> lines = SplitLines(text);
        ApplyRules(lines, *rules);
        byLines = JoinLines(lines);
      } catch (const std::exception& e) {
        linesError = e.what();
      }
      try {
        byBuffer = ApplyRulesToText(text, *rules);
      } catch (const std::exception& e) {
        bufferError = e.what();
      }
      if (byLines != byBuffer || linesError != bufferError) failures.push_back(src.storedAs);
    }
  }
  for (const auto& f : failures) std::cout << "  " << f << "\n";
  EXPECT_GT(texts, 600);
  EXPECT_TRUE(failures.empty());
}

}  // namespace
