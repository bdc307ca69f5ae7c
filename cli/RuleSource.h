#pragma once
// Where a command-line run gets its rules: a settings file named on the command line
// (checked, so that a misspelt or empty file is an error and not a silent fall-back to the
// default rules), or rules given as options, built into one ordered list with the same
// records, keys, matching and replacement as the window's rules.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "convert/CharLo.h"

namespace cli {

// A settings file or a rule given on the command line that cannot be used; the message is
// "<file>: <problem>" (or "<option>: <problem>"), the exit code that of a usage error.
class ERuleSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One rule option of the command line, in the order given.
struct RuleArgument {
  enum class Kind { Delete, Replace, Substring, NoSubstring, RulesFrom, Rules };
  Kind kind;
  std::string text;  // Delete: the pattern; Replace: NAME=LINES; RulesFrom, Rules: the file
};

// Reads the rules of a settings file named on the command line and appends them. Raises
// ERuleSourceError when the file is missing or unreadable, holds a section its layout does
// not know, or, with `requireRules`, holds no rule.
void AppendRulesFromFile(const std::string& fileName, TCharactersList& rules, bool requireRules);

// Reads a project rules file (formwright.rules) once and appends its rules. Raises
// ERuleSourceError when it cannot be read or does not read ("<file>:<line>: <problem>").
// Returns whether it says "root".
bool AppendProjectRules(const std::string& fileName, TCharactersList& rules);

// The project rules files that apply to the forms of a folder: formwright.rules in it and in
// every folder above it, up to one that says "root", farthest first (so the nearer file's
// rules come after). Each folder is searched and each file read once per finder.
class TRulesFinder {
 public:
  // Raises ERuleSourceError for a found file that cannot be read or does not read.
  std::vector<std::string> For(const std::string& folder);
  // Appends copies of the rules of a file that For gave.
  void AppendRules(const std::string& file, TCharactersList& rules) const;

 private:
  struct Loaded {
    std::shared_ptr<TCharactersList> rules;
    bool root = false;
  };
  const Loaded& Load(const std::string& file);
  std::map<std::string, std::vector<std::string>> folders_;
  std::map<std::string, Loaded> files_;
};

// The rules of the options, in order: --delete and --replace each append a ticked rule,
// --substring / --no-substring set the matching of the rules given after them, --rules-from
// appends the rules of its file as they stand there, --rules those of a project rules file.
void BuildRules(const std::vector<RuleArgument>& arguments, TCharactersList& rules);

// Replacement lines as given on the command line: split at line breaks and at the two
// characters "\n"; and the same lines joined that way, as `rules list` shows them.
std::vector<std::string> SplitRuleLines(std::string_view text);
std::string JoinRuleLines(const std::vector<std::string>& lines);

// A rule as the rule editor stores what is typed into it: title and pattern without the
// blanks at their ends, the pattern upper-cased, ticked. An empty title gives "Delete
// property <pattern>" or "Replace property <pattern>". Raises ERuleSourceError (naming
// `what`) for an empty pattern.
std::unique_ptr<TCharacterItem> MakeRule(const std::string& what, const std::string& title,
                                         const std::string& pattern, bool substring, bool deletes,
                                         std::vector<std::string> lines);
// What the rule editor refuses before a rule goes into the settings file: a "|" in the
// title, a pattern the file cannot keep as a section name. Raises ERuleSourceError.
void CheckStorable(const std::string& what, const TCharacterItem& rule);

// NAME=LINES of --replace split at its first "=".
void SplitReplaceArgument(const std::string& argument, std::string& name, std::vector<std::string>& lines);

}  // namespace cli
