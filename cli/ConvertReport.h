#pragma once
// What convert tells about each form beyond its name: the changes a rule makes, as compiler
// diagnostics (--check) or in a JSON document (--format json), and the class changes carried
// into the unit file beside the form (--units).
//
// JSON (version 1), one document on standard output:
//   {"format": "formwright-convert", "version": 1, "mode": "check" | "dry-run" | "run",
//    "files": [{"file": NAME, "kind": "binary" | "text" | null,
//               "status": "changed" | "unchanged" | "failed", "error": REASON (failed only),
//               "changes": [{"rule": POSITION, "title": TITLE, "object": PATH, "property": NAME,
//                            "line": N (text forms only), "action": WHAT}],
//               "units": [{"unit": FILE, "object": NAME, "from": CLASS, "to": CLASS}]}],
//    "unlisted": [{"folder": NAME, "reason": REASON}],
//    "counts": {"found": N, "changed": N, "unchanged": N, "failed": N, "binary": N, "text": N}}
// Strings are UTF-8; a byte of a name that is not UTF-8 is written as the character of that
// number (\u00XX), control characters as \u00XX.

#include <iosfwd>
#include <string>
#include <vector>

#include "convert/FormRules.h"

namespace cli {

// "\"...\"" with JSON's escapes.
std::string JsonString(std::string_view s);

// One diagnostic line: "<file>:<line>: rule "<title>": <object>: <property> <what>" (no
// ":<line>" for a binary form).
std::string Diagnostic(const std::string& shownFile, const TRuleChange& change);

// A class change carried into the unit beside a form.
struct TUnitChange {
  std::string unit;
  std::string object;
  std::string from, to;
};

// The unit file that goes with a form: the same name with ".pas" (or ".PAS") beside it; empty
// when there is none.
std::string UnitOf(const std::string& form);

// The unit's text with the field declaration "Object: From;" of each class change made
// "Object: To;", nothing else touched (letter case ignored as Pascal ignores it). A change
// whose declaration the unit lacks is added to `missing`.
std::string ChangeUnitDeclarations(std::string_view unit, const std::vector<TUnitChange>& changes,
                                   std::vector<TUnitChange>& missing);

// The class changes (object names from the root path, old and new class) among the changes.
std::vector<TUnitChange> ClassChanges(const std::vector<TRuleChange>& changes);

}  // namespace cli
