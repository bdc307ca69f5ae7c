#pragma once
// Rule lists for the engine's tests, written as tables: a rule as its fields are typed.

#include <memory>
#include <string>
#include <vector>

#include "convert/CharLo.h"
#include "platform/rtl/SysUtils.h"

namespace fwtest {

struct RuleSpec {
  std::string pattern;  // as typed; stored upper-cased
  bool substring = true;
  bool remove = true;
  std::vector<std::string> lines = {};
  bool checked = true;
  std::string title = "rule";
};

inline TCharactersList MakeRules(const std::vector<RuleSpec>& specs) {
  TCharactersList list;
  for (const auto& s : specs) {
    auto r = std::make_unique<TCharacterItem>();
    r->Title = s.title;
    r->PropertyName = rtl::UpperCase(s.pattern);
    r->IncludeSubString = s.substring;
    r->Action = s.remove;
    r->Lines = s.lines;
    r->Checked = s.checked;
    list.Add(std::move(r));
  }
  return list;
}

}  // namespace fwtest
