#pragma once
// formwright-cli rules list|add|remove|tick|untick: the window's rule list kept in its
// settings file (or in the file --config names), changed through the same settings store
// the window reads, so the window shows a rule added here exactly as if it had been typed
// into its rule editor.
//
// A settings file the window has not written yet (or one without rules) holds, for the
// window, the four default rules of a first start: they are listed, and a change starts
// from them. A file named with --config must exist (`add --create` starts a new, empty
// one) and hold only the sections of the layout.
//
// `rules list|add|remove|tick|untick --rules FILE` read and change a project rules file line by
// line (comments and layout kept); `rules convert FROM TO`
// turns a settings file into a rules file and back (a rules file's form rules have no place in
// a settings file: such a file is refused, naming the rule).
//
// Exit codes: 0 done, 1 the file could not be written, 2 usage error (a bad position, a
// rule the settings file cannot keep, a missing or misspelt --config file).

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

struct RulesOptions {
  enum class Action { List, Add, Remove, Tick, Untick, Convert };
  Action action = Action::List;
  std::string config;  // empty: the window's settings file
  // add:
  std::string title;       // empty: "Delete property NAME" / "Replace property NAME"
  std::string deleteName;  // --delete NAME
  std::string replace;     // --replace NAME=LINE[\nLINE...]
  bool substring = false;  // the pattern may stand anywhere in the key
  bool unticked = false;   // added without its tick
  bool create = false;     // --config names a file that does not exist yet
  // remove, tick, untick: positions as `list` shows them
  std::vector<int> positions;
  // a project rules file (formwright.rules) instead of a settings file; add appends one line to
  // it, `rule` (in the rules file's syntax) or the --delete / --replace rule.
  std::string rulesFile;
  std::string rule;
  // convert: FROM to TO, each a rules file when its name ends in ".rules", else a settings file.
  std::string from, to;
};

int RunRules(const RulesOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
