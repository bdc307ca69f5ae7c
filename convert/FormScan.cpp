#include "convert/FormScan.h"

#include <cstring>
#include <vector>

#include "convert/ConvertEngine.h"
#include "convert/FormRules.h"
#include "convert/TextForms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/FormEncoding.h"
#include "platform/streaming/FormKind.h"
#include "platform/streaming/FormNames.h"
#include "platform/streaming/ObjectText.h"

namespace {

// The ticked form rules of a list, by what they are matched on.
struct FormRuleSet {
  struct Rule {
    const TFormRule* rule;
    bool certain;  // a delete without conditions: a match changes the text, and cannot fail
  };
  std::vector<Rule> byObject;    // add and class rules: the object's class and name decide
  std::vector<Rule> byProperty;  // delete, set, rename: the property's name too
  bool any = false;              // a ticked form rule

  explicit FormRuleSet(const TCharactersList& rules) {
    for (int i = 0; i < rules.Count(); ++i) {
      const TCharacterItem& item = *rules.Items(i);
      if (!item.Form || !item.Checked) continue;
      const TFormRule& r = *item.Form;
      any = true;
      if (r.action == TFormRule::Action::Add || r.action == TFormRule::Action::ChangeClass)
        byObject.push_back({&r, false});
      else
        byProperty.push_back({&r, r.action == TFormRule::Action::Delete && r.conditions.empty()});
    }
  }
};

// What the reach is so far; Maybe ends the search.
struct Reach {
  TRuleReach value = TRuleReach::Nothing;
  // A rule matches: `certain` where that match alone changes the text without failing.
  // False when the answer is Maybe.
  bool Matched(bool certain) {
    value = certain ? TRuleReach::Certain : TRuleReach::Maybe;
    return certain;
  }
};

// A settings rule's key in the text of a binary form: the property's name and " =".
int KeyRuleOfProperty(const TKeyRules& keys, std::string_view name) {
  char key[258];
  std::memcpy(key, name.data(), name.size());
  key[name.size()] = ' ';
  key[name.size() + 1] = '=';
  return keys.FirstMatch(std::string_view(key, name.size() + 2));
}

class BinaryNames : public streaming::TFormNameEvents {
 public:
  BinaryNames(const TKeyRules& keys, const FormRuleSet& forms) : keys_(keys), forms_(forms) {}

  bool Object(std::string_view className, std::string_view name, int, int depth) override {
    className_ = className;
    name_ = name;
    root_ = depth == 0;
    for (const auto& r : forms_.byObject)
      if (FormRuleScopeHolds(*r.rule, className, name, root_)) return reach.Matched(false);
    return true;
  }

  bool Property(std::string_view name, bool inItem, bool plain) override {
    if (name.size() > 255) return reach.Matched(false);
    if (!keys_.Empty()) {
      const int hit = KeyRuleOfProperty(keys_, name);
      // A deleted property whose value is no list or collection takes exactly its lines.
      if (hit >= 0 && !reach.Matched(plain && keys_.Deletes(hit))) return false;
    }
    // Form rules reach the objects' own properties, not those of collection items.
    if (inItem) return true;
    for (const auto& r : forms_.byProperty)
      if (FormRuleScopeHolds(*r.rule, className_, name_, root_) && FormRulePathMatches(*r.rule, name) &&
          !reach.Matched(r.certain))
        return false;
    return true;
  }

  Reach reach;

 private:
  const TKeyRules& keys_;
  const FormRuleSet& forms_;
  std::string_view className_, name_;
  bool root_ = false;
};

TRuleReach BinaryReach(const streaming::TFormClass& c, const TCharactersList& rules,
                       streaming::TextEncoding encoding) {
  if (c.stream.empty()) return TRuleReach::Maybe;
  const TKeyRules keys(rules);
  const FormRuleSet forms(rules);
  BinaryNames names(keys, forms);
  // The text the rules see of a binary form: the designer's layout, in the form's encoding.
  const streaming::TextStyle style{streaming::TextLayout::Designer, encoding, "\r\n"};
  if (streaming::WalkFormNames(c.stream, names, style) != streaming::TFormWalk::Whole)
    return TRuleReach::Maybe;
  return names.reach.value;
}

TRuleReach TextReach(const streaming::TFormClass& c, const TCharactersList& rules,
                     streaming::TextEncoding encoding) {
  const std::string_view body = c.body;
  {
    const TKeyRules keys(rules);
    if (!keys.Empty() && keys.AnyLineMatches(body)) return TRuleReach::Maybe;
  }
  // The rewrite parses the text as each run of rules needs it; a text one of those parsers
  // refuses goes to the rewrite, which raises that parser's error.
  bool lineRuns = !HasFormRules(rules);
  for (const TRuleRange& run : RuleRuns(rules)) lineRuns = lineRuns || !run.form;
  const FormRuleSet forms(rules);
  std::vector<TFormObjectInfo> objects;
  try {
    if (lineRuns) (void)streaming::TextPropertyExtents(body, encoding);
    if (forms.any) objects = ReadFormObjects(body);
  } catch (const rtl::EReadError&) {
    return TRuleReach::Maybe;
  }
  for (std::size_t k = 0; k < objects.size(); ++k) {
    const TFormObjectInfo& o = objects[k];
    const bool root = k == 0;
    for (const auto& r : forms.byObject)
      if (FormRuleScopeHolds(*r.rule, o.className, o.name, root)) return TRuleReach::Maybe;
    for (const auto& r : forms.byProperty) {
      if (!FormRuleScopeHolds(*r.rule, o.className, o.name, root)) continue;
      for (const auto& p : o.properties)
        if (FormRulePathMatches(*r.rule, p.name)) return TRuleReach::Maybe;
    }
  }
  return TRuleReach::Nothing;
}

}  // namespace

TRuleReach RuleReachOf(std::string_view bytes, const TCharactersList& rules, const std::string& fileName) {
  const streaming::TFormClass c = streaming::ClassifyForm(bytes);
  if (c.IsBinary()) return BinaryReach(c, rules, streaming::FormEncodingOf(fileName));
  if (c.kind == streaming::TFormFileKind::Text)
    return TextReach(c, rules, streaming::FormTextStyle(fileName, bytes).encoding);
  return TRuleReach::Maybe;
}
