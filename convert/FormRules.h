#pragma once
// Rules that address a property where it stands: by the class or name of its object (or any
// object, or the root), by its value and the values beside it, and that delete it, set its
// value, rename it, add it where it is missing, or change an object's class. They live in the
// project rules file (formwright.rules) beside the settings file's two kinds, which keep their
// own line scan (ConvertEngine.h).
//
// The text is parsed with the form stream's own lexer, so a value compares as the stream reads
// it (quotes, #nnn characters, identifier case, number spelling), the same in a text form and in
// the text of a binary form. Every rule is applied to a model of the parsed objects in list
// order, each seeing what the rules before it did; the text is then written once, every byte
// that no rule touched kept as it was.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/CharLo.h"

#include "platform/streaming/ObjectText.h"

// One change a rule made to a form, for the reports.
struct TRuleChange {
  int rule = -1;           // the rule's position in its list
  std::string title;       // the rule's title
  std::string objectPath;  // the object's names from the root, parted by "."
  std::string property;    // the property as the form names it (or the class for a class change)
  int line = 0;            // the line (from 1) of the text the rules read
  std::string what;        // "deleted", "set", "renamed to X", "added", "class changed to X"
};

// A value as the form stream reads it, for comparisons.
struct TFormValue {
  enum class Kind { Number, String, Ident, Other };
  Kind kind = Kind::Other;
  long double number = 0;
  std::string key;  // strings: UTF-16 units as bytes; identifiers: upper case; others: a canonical text
  bool operator==(const TFormValue& o) const;
};

struct TFormCondition {
  enum class Op { Eq, Ne, Lt, Le, Gt, Ge, In };
  std::string property;  // a property of the same object; empty: the matched property
  bool all = false;      // every property the rule's path matches in the object
  Op op = Op::Eq;
  std::vector<TFormValue> values;  // one, or several for In
};

struct TFormRule {
  enum class Action { Delete, Set, Rename, ChangeClass, Add };
  enum class Scope { Any, Root, Class, Name };
  Action action = Action::Delete;
  Scope scope = Scope::Any;
  std::string qualifier;  // the class (Class, ChangeClass) or the object's name (Name)
  std::string property;   // the property path as written, "*" and "?" allowed; empty for ChangeClass
  std::string
      value;  // Set, Add: the value in the form's syntax; Rename: the new name; ChangeClass: the new class
  TFormValue parsed;  // Set, Add: the value as the stream reads it
  std::vector<TFormCondition> conditions;
  std::string text;  // the rule as written, for messages
};

// A rule in a rule list: the settings file's kinds have no Form.
inline const TFormRule* FormRuleOf(const TCharacterItem& item) {
  return item.Form.get();
}

// Reads a value written in the form's syntax. Raises rtl::EReadError when it does not read.
TFormValue ParseFormValue(std::string_view text);
// Reads the value at the start of `text` (after blanks) and sets `end` to the offset just
// after it; what follows is left alone.
TFormValue ReadFormValue(std::string_view text, std::size_t& end);

// Applies the ticked form rules of `rules` (positions first..last-1, all form rules) to the
// text body of a form (no byte order mark) whose strings are in `encoding` (a value the rules
// set or add is laid out in it). Raises EFormRewriteError (naming the rule) for a change that
// would make an invalid form, rtl::EReadError when the text does not read.
std::string ApplyFormRules(std::string_view body, const TCharactersList& rules, int first, int last,
                           std::vector<TRuleChange>* changes = nullptr,
                           streaming::TextEncoding encoding = streaming::TextEncoding::Ansi);

// The objects of a form's text as the rules see them, for reports: each object's path, class
// and line, and its properties with their values as written (blanks and line breaks between
// the tokens of a value made one blank). Raises rtl::EReadError when the text does not read.
struct TFormObjectInfo {
  struct Property {
    std::string name;
    std::string written;
    TFormValue value;
    int line = 0;
  };
  std::string path, name, className;
  int line = 0;
  std::vector<Property> properties;
};
std::vector<TFormObjectInfo> ReadFormObjects(std::string_view body);

// What a rule addresses, as the form stands before any rule changed it (for telling from a
// form's names whether a rule can touch it): an object of this class and name (`root` for
// the root object), a property of this name.
bool FormRuleScopeHolds(const TFormRule& rule, std::string_view className, std::string_view name, bool root);
bool FormRulePathMatches(const TFormRule& rule, std::string_view property);

// Whether any rule of the list is a form rule.
bool HasFormRules(const TCharactersList& rules);
