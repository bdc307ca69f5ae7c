// The recipes of docs/rules.md (read from it) over the shared corpus of real forms: each
// gives the same form from a text form as from its binary, and the font job changes only the
// lines that held the old font, keeping their keys as the form wrote them.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "convert/ConvertEngine.h"
#include "convert/FormRules.h"
#include "convert/RulesFile.h"
#include "convert/TextForms.h"
#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The recipes as docs/rules.md gives them: the code blocks of its "Recipes" section, each
// named by the first words of the paragraph before it.
std::vector<std::pair<std::string, std::string>> Recipes() {
  std::ifstream in(fwtest::fixture("") + "/../../docs/rules.md");
  std::vector<std::pair<std::string, std::string>> out;
  std::string line, paragraph, block;
  bool inSection = false, inBlock = false, afterBlank = true;
  while (std::getline(in, line)) {
    if (line.rfind("### ", 0) == 0) {
      inSection = line == "### Recipes";
      continue;
    }
    if (!inSection) continue;
    if (line.rfind("```", 0) == 0) {
      if (inBlock) out.emplace_back(paragraph.substr(0, paragraph.find_first_of(":,(")), block);
      inBlock = !inBlock;
      block.clear();
      continue;
    }
    if (inBlock) {
      block += line + "\n";
    } else if (line.empty()) {
      afterBlank = true;
    } else if (afterBlank) {
      paragraph = line;  // a paragraph's first line
      afterBlank = false;
    }
  }
  return out;
}

// Text forms of the corpus with their own binary (the designer's layout read back).
std::vector<std::pair<std::string, std::string>> Pairs(const fs::path& corpus) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& entry : fs::recursive_directory_iterator(corpus / "forms")) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = fwtest::readFile(entry.path());
    try {
      if (FormKindOf(bytes) == TFormKind::Text)
        out.emplace_back(bytes, streaming::TextToResource(TextFormBody(bytes)));
      else if (FormKindOf(bytes) == TFormKind::Binary)
        out.emplace_back(streaming::ResourceToText(bytes), bytes);
    } catch (const std::exception&) {
      // Forms the codec refuses are the codec tests' business.
    }
  }
  return out;
}

TEST(FormRulesCorpus, EachRecipeGivesTheSameFormFromTextAndFromBinary) {
  const fs::path corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  const auto pairs = Pairs(corpus);
  ASSERT_GT(pairs.size(), 600u);
  const auto recipes = Recipes();
  ASSERT_EQ(recipes.size(), 4u) << "docs/rules.md's recipes";
  for (const auto& [name, text] : recipes) {
    SCOPED_TRACE(name);
    TCharactersList rules;
    ParseRulesFile(text, name, rules);
    ASSERT_GT(rules.Count(), 0);
    int changed = 0;
    std::vector<std::string> failures;
    for (const auto& [form, binary] : pairs) {
      std::string fromText, fromBinary;
      try {
        fromText = streaming::TextToResource(TextFormBody(RewriteTextForm(form, rules).bytes));
        fromBinary = streaming::TextToResource(ApplyRulesToText(streaming::ResourceToText(binary), rules));
      } catch (const std::exception& e) {
        failures.push_back(e.what());
        continue;
      }
      if (fromBinary != binary) ++changed;
      if (fromText != fromBinary) failures.push_back(form.substr(0, form.find('\r')));
    }
    std::cout << name << ": " << changed << " of " << pairs.size() << " forms changed\n";
    EXPECT_GT(changed, 20);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures.front();
  }
}

TEST(FormRulesCorpus, TheFontJobChangesOnlyTheOldFontsLinesAndKeepsTheirKeys) {
  const fs::path corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  TCharactersList rules;
  ParseRulesFile("set *.Font.Name = 'Tahoma' where = 'MS Sans Serif'", "font", rules);
  const std::regex old(R"(^(\s*[A-Za-z.]*Font\.Name = )'MS Sans Serif'$)", std::regex::icase);
  int lines = 0, others = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus / "forms")) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = fwtest::readFile(entry.path());
    if (FormKindOf(bytes) != TFormKind::Text) continue;
    const TTextFormRewrite r = RewriteTextForm(bytes, rules);
    ASSERT_EQ(r.before.size(), r.after.size()) << entry.path();
    for (std::size_t i = 0; i < r.before.size(); ++i) {
      if (r.before[i] == r.after[i]) {
        // Other fonts stay, and so does a line that holds the new font already.
        if (r.before[i].find("Font.Name = '") != std::string::npos) ++others;
        continue;
      }
      std::smatch m;
      ASSERT_TRUE(std::regex_match(r.before[i], m, old)) << entry.path() << ": " << r.before[i];
      EXPECT_EQ(r.after[i], m[1].str() + "'Tahoma'");
      ++lines;
    }
  }
  std::cout << "lines changed: " << lines << ", other font lines left alone: " << others << "\n";
  EXPECT_GT(lines, 100);
  EXPECT_GT(others, 10);
}

}  // namespace
