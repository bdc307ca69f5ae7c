// The pre-filter against the full path over every form of the shared corpus (binary and text,
// .dfm and .lfm), for a table of rule sets: "nothing" must mean the rules give the form's text
// back unchanged, "certain" that they change it without failing, and every form the rules
// change must have been a "maybe" or a "certain".

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "convert/CharLo.h"
#include "convert/ConvertEngine.h"
#include "convert/FormFiles.h"
#include "convert/FormScan.h"
#include "convert/RulesFile.h"
#include "convert/Settings.h"
#include "convert/TextForms.h"
#include "platform/streaming/FormEncoding.h"
#include "platform/streaming/FormKind.h"
#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct CorpusForm {
  std::string path;
  std::string bytes;
};

std::vector<CorpusForm> CorpusForms(const fs::path& corpus) {
  std::vector<CorpusForm> out;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".dfm" && ext != ".lfm") continue;
    out.push_back({entry.path().string(), fwtest::readFile(entry.path())});
  }
  return out;
}

TCharactersList RulesOf(const std::string& rulesFile) {
  TCharactersList rules;
  ParseRulesFile(rulesFile, "test.rules", rules);
  return rules;
}

TCharactersList ConfigRules() {
  TCharactersList rules;
  std::vector<std::string> unknown;
  ReadConfigBytes("Convert.cfg", fwtest::readFile(fwtest::fixture("") + "/../../examples/Convert.cfg"), rules,
                  unknown);
  return rules;
}

// What the full path makes of a form: its text before and after the rules (the text the rules
// see: a binary form's in the designer's layout), or the error it raises.
struct FullPath {
  bool failed = false;
  bool textChanged = false;
  bool bytesChanged = false;
};

FullPath RunFullPath(const CorpusForm& form, const TCharactersList& rules) {
  FullPath f;
  try {
    TFormJob job;
    job.rules = &rules;
    job.rewriteUnchanged = true;  // the round trip, never the pre-filter
    const TFormTransform t = TransformForm(form.bytes, job, form.path);
    f.bytesChanged = t.changed;
    const streaming::TFormClass c = streaming::ClassifyForm(form.bytes);
    if (c.IsBinary()) {
      const streaming::TextStyle style{streaming::TextLayout::Designer, streaming::FormEncodingOf(form.path),
                                       "\r\n"};
      const std::string text = c.kind == streaming::TFormFileKind::RawStream
                                   ? streaming::ObjectBinaryToText(form.bytes, style)
                                   : streaming::ResourceToText(form.bytes, style);
      f.textChanged = ApplyRulesToText(text, rules, nullptr, style.encoding) != text;
    } else {
      f.textChanged = t.bytes != form.bytes;
    }
  } catch (const std::exception&) {
    f.failed = true;
  }
  return f;
}

TEST(FormScanCorpus, NothingMeansUnchangedAndEveryChangeWasForeseen) {
  const fs::path corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  const std::vector<CorpusForm> forms = CorpusForms(corpus);
  ASSERT_GT(forms.size(), 1000u);

  struct RuleSet {
    const char* name;
    TCharactersList rules;
  };
  std::vector<RuleSet> sets;
  sets.push_back({"the four default rules of examples/Convert.cfg", ConfigRules()});
  sets.push_back({"a rule that matches nothing", RulesOf("key-delete \"NOSUCHPROPERTYATALL =\"\n")});
  sets.push_back(
      {"substring rules", RulesOf("key-delete anywhere \"COLOR\"\nkey-delete anywhere \"FONT.\"\n")});
  sets.push_back({"a replace rule", RulesOf("key-replace \"TAG =\"\n| 7\n")});
  sets.push_back({"class-qualified", RulesOf("delete TButton.Caption\n")});
  sets.push_back({"object-qualified", RulesOf("set @btnOK.Caption = 'Fine'\n")});
  sets.push_back({"wildcard", RulesOf("delete *.Explicit*\ndelete *.Margins.*\n")});
  sets.push_back({"add", RulesOf("add TBitBtn.Kind = bkCustom\n")});
  sets.push_back({"class rename", RulesOf("class TButton to TBitBtn\n")});
  sets.push_back({"where", RulesOf("delete *.Explicit* where all = 0\ndelete ^.OldCreateOrder\n")});
  sets.push_back(
      {"a form rule and settings rules mixed",
       RulesOf("key-delete anywhere \"HOTTRACK =\"\nrename *.Ctl3D to Ctl3DX\nkey-delete \"FLAT =\"\n")});
  ASSERT_EQ(sets.front().rules.Count(), 4);

  for (const RuleSet& set : sets) {
    SCOPED_TRACE(set.name);
    int nothing = 0, certain = 0, maybe = 0, changed = 0, leftWithOwnBytes = 0;
    for (const CorpusForm& form : forms) {
      SCOPED_TRACE(form.path);
      const TRuleReach reach = RuleReachOf(form.bytes, set.rules, form.path);
      const FullPath full = RunFullPath(form, set.rules);
      if (full.textChanged) ++changed;
      switch (reach) {
        case TRuleReach::Nothing:
          ++nothing;
          EXPECT_FALSE(full.failed) << "said nothing, the full path fails";
          EXPECT_FALSE(full.textChanged) << "said nothing, the rules change the text";
          if (full.bytesChanged) ++leftWithOwnBytes;
          break;
        case TRuleReach::Certain:
          ++certain;
          EXPECT_FALSE(full.failed) << "said certain, the full path fails";
          EXPECT_TRUE(full.textChanged) << "said certain, the rules leave the text";
          break;
        case TRuleReach::Maybe:
          ++maybe;
          break;
      }
    }
    std::cout << set.name << ": " << nothing << " nothing, " << certain << " certain, " << maybe
              << " maybe of " << forms.size() << " forms (" << changed << " changed by the rules; "
              << leftWithOwnBytes << " left alone whose round trip differs)\n";
    // The table is no use unless both answers occur where they should.
    if (std::string(set.name) == "a rule that matches nothing") {
      EXPECT_EQ(changed, 0);
      EXPECT_GT(nothing, static_cast<int>(forms.size()) * 9 / 10);
    } else {
      EXPECT_GT(changed, 0);
    }
  }
}

// Where the command line leaves unchanged forms alone, the transform answers from the
// pre-filter: a form that no rule touches keeps its own bytes and is not changed, whatever its
// round trip would give; the others get the full path's bytes.
TEST(FormScanCorpus, TheTransformKeepsTheBytesOfFormsNoRuleTouches) {
  const fs::path corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  const TCharactersList rules = ConfigRules();
  int settled = 0;
  for (const CorpusForm& form : CorpusForms(corpus)) {
    SCOPED_TRACE(form.path);
    TFormJob quick, full;
    quick.rules = full.rules = &rules;
    quick.rewriteUnchanged = false;
    full.rewriteUnchanged = true;
    TFormTransform a, b;
    bool aFailed = false, bFailed = false;
    try {
      a = TransformForm(form.bytes, quick, form.path);
    } catch (const std::exception&) {
      aFailed = true;
    }
    try {
      b = TransformForm(form.bytes, full, form.path);
    } catch (const std::exception&) {
      bFailed = true;
    }
    ASSERT_EQ(aFailed, bFailed);
    if (aFailed) continue;
    if (RuleReachOf(form.bytes, rules, form.path) == TRuleReach::Nothing) {
      ++settled;
      EXPECT_FALSE(a.changed);
      EXPECT_TRUE(a.untouched);
      EXPECT_TRUE(a.bytes.empty());
    } else {
      EXPECT_FALSE(a.untouched);
      EXPECT_EQ(a.changed, b.changed);
      EXPECT_EQ(a.bytes, b.bytes);
    }
  }
  EXPECT_GT(settled, 100);
}

}  // namespace
