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
// Exit codes: 0 done, 1 the file could not be written, 2 usage error (a bad position, a
// rule the settings file cannot keep, a missing or misspelt --config file).

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

struct RulesOptions {
  enum class Action { List, Add, Remove, Tick, Untick };
  Action action = Action::List;
  std::string config;  // empty: the window's settings file
  // add:
  std::string title;        // empty: "Delete property NAME" / "Replace property NAME"
  std::string deleteName;   // --delete NAME
  std::string replace;      // --replace NAME=LINE[\nLINE...]
  bool substring = false;   // the pattern may stand anywhere in the key
  bool unticked = false;    // added without its tick
  bool create = false;      // --config names a file that does not exist yet
  // remove, tick, untick: positions as `list` shows them
  std::vector<int> positions;
};

int RunRules(const RulesOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
