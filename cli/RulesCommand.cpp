#include "cli/RulesCommand.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <ostream>
#include <set>

#include "convert/CharLo.h"
#include "convert/Settings.h"
#include "cli/FormFile.h"
#include "cli/RuleSource.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"

namespace cli {

namespace {

void List(const TCharactersList& rules, std::ostream& out) {
  out << "order\tticked\ttitle\tpattern\tsubstring\taction\tlines\n";
  for (int n = 0; n < rules.Count(); ++n) {
    const TCharacterItem& r = *rules.Items(n);
    out << n << '\t' << (r.Checked ? "yes" : "no") << '\t' << r.Title << '\t' << r.PropertyName << '\t'
        << (r.IncludeSubString ? "yes" : "no") << '\t' << (r.Action ? "delete" : "replace") << '\t'
        << (r.Action ? std::string() : JoinRuleLines(r.Lines)) << '\n';
  }
}

std::unique_ptr<TCharacterItem> NewRule(const RulesOptions& o) {
  if (o.deleteName.empty() == o.replace.empty())
    throw ERuleSourceError("formwright-cli rules add: give either --delete NAME or --replace NAME=LINE");
  std::unique_ptr<TCharacterItem> rule;
  if (!o.deleteName.empty()) {
    rule = MakeRule("--delete " + o.deleteName, o.title, o.deleteName, o.substring, true, {});
  } else {
    std::string name;
    std::vector<std::string> lines;
    SplitReplaceArgument(o.replace, name, lines);
    rule = MakeRule("--replace " + o.replace, o.title, name, o.substring, false, std::move(lines));
  }
  CheckStorable(o.deleteName.empty() ? "--replace " + o.replace : "--delete " + o.deleteName, *rule);
  rule->Checked = !o.unticked;
  return rule;
}

void CheckPositions(const RulesOptions& o, const TCharactersList& rules, const std::string& file) {
  if (o.positions.empty()) throw ERuleSourceError("formwright-cli rules: name the rule by its position");
  for (int p : o.positions)
    if (p < 0 || p >= rules.Count())
      throw ERuleSourceError(file + ": no rule at position " + std::to_string(p) + " (it holds " +
                             std::to_string(rules.Count()) + ", from 0)");
}

}  // namespace

int RunRules(const RulesOptions& options, std::ostream& out, std::ostream& err) {
  const bool named = !options.config.empty();
  const std::string file = named ? options.config : DefaultConfigFileName();
  TCharactersList rules;
  StoredSettings stored;
  // Read, changed and written under one lock: rules added at once all stay.
  std::optional<rtl::TUpdateLock> lock;
  if (options.action != RulesOptions::Action::List) lock.emplace(file);
  try {
    if (named && options.create && options.action == RulesOptions::Action::Add && !rtl::FileExists(file)) {
      // A new rule file of its own: no default rules in it.
    } else if (named) {
      AppendRulesFromFile(file, rules, false);
      stored = ReadConfig(file, rules);
    } else {
      if (rtl::FileExists(file)) stored = ReadConfig(file, rules);
      // What the window shows on a first start.
      if (rules.Count() == 0) AppendDefaultRules(rules);
    }
    switch (options.action) {
      case RulesOptions::Action::List:
        List(rules, out);
        return kExitOk;
      case RulesOptions::Action::Add:
        rules.Add(NewRule(options));
        break;
      case RulesOptions::Action::Tick:
      case RulesOptions::Action::Untick:
        CheckPositions(options, rules, file);
        for (int p : options.positions) rules.Items(p)->Checked = options.action == RulesOptions::Action::Tick;
        break;
      case RulesOptions::Action::Remove:
        CheckPositions(options, rules, file);
        break;
    }
  } catch (const ERuleSourceError& e) {
    err << OneLine(e.what()) << "\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    ReportError(err, file, e.what());
    return kExitFailure;
  }

  try {
    if (options.action == RulesOptions::Action::Remove) {
      // The window's Delete erases the rule's lines section; positions shift, so every
      // section named by a position is written again below.
      for (int n = rules.Count() - 1; n >= 0; --n) EraseRuleLines(file, *rules.Items(n), n);
      const std::set<int> gone(options.positions.begin(), options.positions.end());
      for (auto it = gone.rbegin(); it != gone.rend(); ++it) (void)rules.Delete(*it);
    }
    WriteConfig(file, rules, stored.directory, std::nullopt);
  } catch (const std::exception& e) {
    ReportError(err, file, e.what());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace cli
