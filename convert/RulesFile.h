#pragma once
// The project rules file, "formwright.rules": one rule per line (a replacement of the
// settings file's kind takes the lines after it that begin with "|"), comments, no numbers,
// so that a rule is added, moved or removed by editing one line, and a diff shows one rule.
//
//   # a comment (a line whose first non-blank is "#"); blank lines are skipped
//   root                                  no rules file above this one is read
//   [off] ["Title"] RULE
//
//   delete PATH [where CONDITION]
//   set PATH = VALUE [where CONDITION]
//   rename PATH to NAME [where CONDITION]
//   class CLASS to NEWCLASS
//   add QUALIFIER.PROPERTY = VALUE
//   key-delete [anywhere] "PATTERN"       the settings file's delete rule
//   key-replace [anywhere] "PATTERN"      the settings file's replace rule, its lines after it:
//     | LINE
//
// PATH is a property path (Font.Name; "*" and "?" match any run and any one character),
// optionally after a qualifier: "*." any object, "^." the root only, "@Name." the object
// of that name, "TClass." the objects of that class (a first part of "T" and a capital
// letter). CONDITION is TERM [and TERM]...: [PROPERTY|all] OP VALUE, OP one of = <> < <= > >=,
// or "in (VALUE, VALUE...)"; without a property the term is about the matched property, with
// "all" about every property the path matches in the object. Values are written as in a
// form ('MS Sans Serif', 0, clBtnFace, [akLeft, akTop]).

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/CharLo.h"

// A rules file that does not read; the message names the file and the line.
class ERulesFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const kRulesFileName;  // "formwright.rules"

struct TRulesFileRead {
  bool root = false;  // the file says "root": the search for rules files above it stops here
};

// Appends the rules of the file's text; `fileName` names it in messages. `lines`, when given,
// gets for each rule read the first and last line (from 0) it takes in the text.
TRulesFileRead ParseRulesFile(std::string_view text, const std::string& fileName, TCharactersList& rules,
                              std::vector<std::pair<int, int>>* lines = nullptr);

// The rules as a rules file, one line each (the settings file's kinds with their lines).
std::string WriteRulesFile(const TCharactersList& rules);

// One rule as its line in a rules file (without the replacement lines).
std::string RuleLine(const TCharacterItem& rule);
