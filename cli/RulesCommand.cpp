/*
 * Carries out the rules subcommands against one of two stores, a settings file or a project rules
 * file. RunRules is the way in: it hands a conversion to ConvertRules and a project rules file to
 * RunOnRulesFile, and deals with settings files itself. The settings path loads the rules into a
 * list, changes the list and writes it back whole, while the rules file path edits the text line
 * by line and uses the parsed list to check positions. Options and positions are checked before
 * the store is written, so a usage error leaves it as it was. A rule's position in the list,
 * counted from 0, ties the listing to the later commands.
 */
#include "cli/RulesCommand.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <ostream>
#include <set>

#include "cli/FormFile.h"
#include "cli/RuleSource.h"
#include "convert/CharLo.h"
#include "convert/ConvertEngine.h"
#include "convert/FormRules.h"
#include "convert/RulesFile.h"
#include "convert/Settings.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"

namespace cli {

namespace {

// An action that no case names gives an empty string, which leaves the column blank but keeps the
// row's shape.
const char* FormAction(const TFormRule& rule) {
  switch (rule.action) {
    case TFormRule::Action::Delete:
      return "delete";
    case TFormRule::Action::Set:
      return "set";
    case TFormRule::Action::Rename:
      return "rename";
    case TFormRule::Action::ChangeClass:
      return "class";
    case TFormRule::Action::Add:
      return "add";
  }
  return "";
}

// The order column is the number that CheckPositions accepts later, so it has to stay the plain
// list index, unticked rules included.
void List(const TCharactersList& rules, std::ostream& out) {
  out << "order\tticked\ttitle\tpattern\tsubstring\taction\tlines\n";
  for (int n = 0; n < rules.Count(); ++n) {
    const TCharacterItem& r = *rules.Items(n);
    // Form is set just for form rules, which have no substring matching or replacement lines to
    // show. The row still fills all seven columns, with "no" and an empty last one, so that a
    // reader splitting at tabs finds every field in its place.
    if (r.Form) {
      // A form rule: the rule as written stands in the pattern column.
      out << n << '\t' << (r.Checked ? "yes" : "no") << '\t' << r.Title << '\t' << r.Form->text << "\tno\t"
          << FormAction(*r.Form) << "\t\n";
      continue;
    }
    // Action true means delete, and the lines column then stays empty. A replacement of several
    // lines is joined with the two characters "\n", so the rule keeps to one row.
    out << n << '\t' << (r.Checked ? "yes" : "no") << '\t' << r.Title << '\t' << r.PropertyName << '\t'
        << (r.IncludeSubString ? "yes" : "no") << '\t' << (r.Action ? "delete" : "replace") << '\t'
        << (r.Action ? std::string() : JoinRuleLines(r.Lines)) << '\n';
  }
}

std::unique_ptr<TCharacterItem> NewRule(const RulesOptions& o) {
  // The two tests are equal when both options are given and when neither is, so this one
  // comparison refuses both mistakes.
  if (o.deleteName.empty() == o.replace.empty())
    throw ERuleSourceError("formwright-cli rules add: give either --delete NAME or --replace NAME=LINE");
  std::unique_ptr<TCharacterItem> rule;
  if (!o.deleteName.empty()) {
    rule = MakeRule("--delete " + o.deleteName, o.title, o.deleteName, o.substring, true, {});
  } else {
    std::string name;
    std::vector<std::string> lines;
    // The split is at the first "=", so "Hint=a=b" gives the name "Hint" and the single line
    // "a=b".
    SplitReplaceArgument(o.replace, name, lines);
    rule = MakeRule("--replace " + o.replace, o.title, name, o.substring, false, std::move(lines));
  }
  // RunOnRulesFile makes its --delete and --replace rules here too, so the limits of a settings
  // file also hold for a rule bound for a rules file.
  CheckStorable(o.deleteName.empty() ? "--replace " + o.replace : "--delete " + o.deleteName, *rule);
  // MakeRule returns a ticked rule, so the tick is set afterwards.
  rule->Checked = !o.unticked;
  return rule;
}

void CheckPositions(const RulesOptions& o, const TCharactersList& rules, const std::string& file) {
  // The callers index the list and the line spans with these positions without a further test, so
  // this has to run first. With three rules, 0 to 2 pass and 3 is refused. A position given twice
  // passes.
  if (o.positions.empty()) throw ERuleSourceError("formwright-cli rules: name the rule by its position");
  for (int p : o.positions)
    if (p < 0 || p >= rules.Count())
      throw ERuleSourceError(file + ": no rule at position " + std::to_string(p) + " (it holds " +
                             std::to_string(rules.Count()) + ", from 0)");
}

bool IsRulesFileName(const std::string& name) {
  // The length is tested first because size() - 6 would wrap around for a shorter name.
  return name.size() >= 6 && rtl::SameAsciiText(name.substr(name.size() - 6), ".rules");
}

// Reads either kind of rule file.
void ReadAnyRules(const std::string& file, TCharactersList& rules) {
  // A settings file without rules is accepted here and gives an empty list.
  if (IsRulesFileName(file))
    (void)AppendProjectRules(file, rules);
  else
    AppendRulesFromFile(file, rules, false);
}

// Works in two steps: everything is read and checked first, so a rule that the target cannot hold
// ends the run with a usage error before the target is touched.
int ConvertRules(const RulesOptions& o, std::ostream& err) {
  TCharactersList rules;
  try {
    ReadAnyRules(o.from, rules);
    if (!IsRulesFileName(o.to))
      for (int n = 0; n < rules.Count(); ++n) {
        const TCharacterItem& r = *rules.Items(n);
        if (r.Form)
          throw ERuleSourceError(
              ShownName(o.from) + ": rule " + std::to_string(n) + " (\"" + r.Title +
              "\") addresses properties by object or value, which a settings file cannot hold "
              "(it holds key-delete and key-replace rules)");
        CheckStorable(o.from + ": rule " + std::to_string(n), r);
      }
  } catch (const ERuleSourceError& e) {
    err << OneLine(e.what()) << "\n";
    return kExitUsage;
  }
  try {
    if (IsRulesFileName(o.to)) {
      rtl::ReplaceFile(o.to, WriteRulesFile(rules));
    } else {
      // The directory and language of a settings file written over are kept.
      std::string directory;
      if (rtl::FileExists(o.to)) {
        // ReadConfig also fills a rule list. It gets one that is thrown away, so the target's
        // former rules do not mix with the converted ones.
        TCharactersList old;
        directory = ReadConfig(o.to, old).directory;
      }
      WriteConfig(o.to, rules, directory, std::nullopt);
    }
  } catch (const std::exception& e) {
    ReportError(err, o.to, e.what());
    return kExitFailure;
  }
  return kExitOk;
}

// Tick or untick one rule line: "off " before the rule, after the line's blanks.
std::string Ticked(const std::string& line, bool tick) {
  // Ticking "  off  Caption" gives "  Caption", and unticking that gives "  off Caption": the
  // indent stays, the blanks after "off" go.
  const std::size_t start = line.find_first_not_of(" \t");
  const std::string rest = start == std::string::npos ? std::string() : line.substr(start);
  const bool off = rest.size() > 4 && rtl::SameAsciiText(rest.substr(0, 4), "off ");
  // The line already has the wanted state. Without this return, unticking twice would put a second
  // "off " before the rule.
  if (tick == !off) return line;
  const std::string indent = line.substr(0, start == std::string::npos ? line.size() : start);
  const std::size_t after = rest.find_first_not_of(" \t", 4);
  if (tick) return indent + (after == std::string::npos ? std::string() : rest.substr(after));
  return indent + "off " + rest;
}

// rules list|add|remove|tick|untick on a project rules file: add appends one line; remove,
// tick and untick change the rule's own lines; comments and the rest stay as they are.
int RunOnRulesFile(const RulesOptions& o, std::ostream& out, std::ostream& err) {
  const std::string& file = o.rulesFile;
  TCharactersList rules;
  std::string bytes;
  std::string line;
  // For the rule at position p, the indexes of its first and last line, both inclusive and counted
  // from 0.
  std::vector<std::pair<int, int>> spans;
  try {
    // For a new file nothing is read, so bytes stays empty and the added rule becomes the whole
    // content.
    const bool creating = o.action == RulesOptions::Action::Add && o.create && !rtl::FileExists(file);
    if (!creating) {
      (void)AppendProjectRules(file, rules);
      (void)rtl::ReadFileBytes(file, bytes);
      // This second parse is there for the spans; its list of rules is dropped.
      TCharactersList again;
      ParseRulesFile(bytes, file, again, &spans);
    }
    if (o.action == RulesOptions::Action::List) {
      List(rules, out);
      return kExitOk;
    }
    if (o.action == RulesOptions::Action::Add) {
      if (!o.rule.empty()) {
        if (!o.deleteName.empty() || !o.replace.empty() || !o.title.empty() || o.substring)
          throw ERuleSourceError(
              "formwright-cli rules add: --rule is the whole rule; give no --delete, --replace, "
              "--title or --substring with it");
        line = (o.unticked ? "off " : "") + o.rule;
        TCharactersList parsed;
        // The line is parsed before it is stored, so a syntax error is reported under the name
        // "--rule" and the file stays unchanged.
        ParseRulesFile(line, "--rule", parsed);
        if (parsed.Count() != 1) throw ERuleSourceError("--rule: gives no rule");
      } else {
        std::unique_ptr<TCharacterItem> made = NewRule(o);
        line = RuleLine(*made);
        // Replacement lines follow the rule as continuation lines: "a" and "b" become "  | a" and
        // "  | b" below it.
        for (const std::string& l : made->Lines) line += "\n  | " + l;
      }
    } else {
      CheckPositions(o, rules, file);
    }
  } catch (const ERulesFileError& e) {
    err << OneLine(e.what()) << "\n";
    return kExitUsage;
  } catch (const ERuleSourceError& e) {
    err << OneLine(e.what()) << "\n";
    return kExitUsage;
  }
  std::string text;
  if (o.action == RulesOptions::Action::Add) {
    text = bytes;
    // A last line without a line break would otherwise run together with the new rule.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += line + "\n";
  } else {
    // The file's own line breaks stay.
    const std::string lineBreak = bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines = SplitLines(bytes);
    // Removed lines are marked and not erased at once, because erasing would shift the indexes
    // that the remaining spans hold.
    std::vector<bool> gone(lines.size(), false);
    // The set drops repeated positions, so each chosen rule is handled once.
    const std::set<int> chosen(o.positions.begin(), o.positions.end());
    for (int p : chosen) {
      const auto [first, last] = spans[static_cast<size_t>(p)];
      if (o.action == RulesOptions::Action::Remove)
        for (int k = first; k <= last; ++k) gone[static_cast<size_t>(k)] = true;
      else
        lines[static_cast<size_t>(first)] =
            Ticked(lines[static_cast<size_t>(first)], o.action == RulesOptions::Action::Tick);
    }
    for (size_t k = 0; k < lines.size(); ++k)
      if (!gone[k]) text += lines[k] + lineBreak;
  }
  try {
    rtl::ReplaceFile(file, text);
  } catch (const std::exception& e) {
    ReportError(err, file, e.what());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

int RunRules(const RulesOptions& options, std::ostream& out, std::ostream& err) {
  // Conversion has its own two file names, so it leaves before the checks on the rules file and
  // --config.
  if (options.action == RulesOptions::Action::Convert) return ConvertRules(options, err);
  if (!options.rulesFile.empty()) {
    if (!options.config.empty()) {
      err << "formwright-cli rules: --rules and --config exclude each other\n";
      return kExitUsage;
    }
    return RunOnRulesFile(options, out, err);
  }
  if (!options.rule.empty()) {
    err << "formwright-cli rules add: --rule goes into a rules file (--rules FILE); a settings file holds "
           "the --delete and --replace kinds\n";
    return kExitUsage;
  }
  const bool named = !options.config.empty();
  const std::string file = named ? options.config : DefaultConfigFileName();
  TCharactersList rules;
  StoredSettings stored;
  // Read, changed and written under one lock: rules added at once all stay.
  std::optional<rtl::TUpdateLock> lock;
  // Listing takes no lock. For the other actions the lock is held until the function returns,
  // which covers both the reading and the WriteConfig call.
  if (options.action != RulesOptions::Action::List) lock.emplace(file);
  try {
    if (named && options.create && options.action == RulesOptions::Action::Add && !rtl::FileExists(file)) {
      // A new rule file of its own: no default rules in it.
    } else if (named) {
      // This call comes first for its checks: a missing file or an unknown section raises
      // ERuleSourceError. ReadConfig then supplies the stored settings, whose directory is written
      // back at the end.
      AppendRulesFromFile(file, rules, false);
      stored = ReadConfig(file, rules);
    } else {
      if (rtl::FileExists(file)) stored = ReadConfig(file, rules);
      // What the window shows on a first start.
      if (rules.Count() == 0) AppendDefaultRules(rules);
    }
    // Adding and ticking change the list in memory, and the file is written further down. Listing
    // returns from here and so never reaches the write.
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
        for (int p : options.positions)
          rules.Items(p)->Checked = options.action == RulesOptions::Action::Tick;
        break;
      case RulesOptions::Action::Remove:
        // Just the check happens here. The removal also erases sections in the file, so it waits
        // for the block that reports write failures.
        CheckPositions(options, rules, file);
        break;
      case RulesOptions::Action::Convert:
        return kExitUsage;  // handled above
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
      // Deletes from the highest position down. To remove 1 and 3, 3 goes first; the other way
      // round, deleting 1 would move the rule at 3 to 2 and the wrong one would go.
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
