#pragma once
// The rewriting of a form's text by the ticked rules. The text is a list of lines
// without their line breaks; the scan runs from the top, deletes each property line
// whose key a ticked rule matches together with the lines that continue its value, or
// replaces it by the key and the rule's own lines.
//
// Two guards keep a rule from corrupting a form:
// - A line whose first non-blank character is a quote or "#" continues a string value.
//   It is never taken for a property line nor for a line that ends a value, so a rule
//   cannot cut pieces out of a long string, and deleting a long string does not stop
//   at an equals sign inside it.
// - A rule never applies to a line that it inserted itself, directly or through the
//   replacements of other rules: such a chain would repeat without end (the same lines
//   come back each time), so the form fails instead.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/CharLo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/ObjectText.h"

// A form whose text the rules cannot rewrite into something whole.
class EFormRewriteError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Splits at CR, LF or CR LF; a line break at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// Every line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// True when the line continues a string value: its first non-blank is "'" or "#".
bool IsValueContinuation(std::string_view line);
// The upper-cased text up to and including the first "=", blanks trimmed at both ends;
// empty for a line without "=" and for a line that continues a string value.
std::string LineKey(std::string_view line);
// The same key as a view into the line, in the line's own letter case (LineKey upper-cases it).
std::string_view LineKeyView(std::string_view line);
// A line that ends the continuation lines of a deleted value: a property, an object
// header (object, inherited, inline) or the "end" of a nested object.
bool IsStopLine(std::string_view line);

// Whether a rule's pattern matches a key: at the start of it, or anywhere when the rule
// includes substrings. An empty pattern matches nothing.
bool RuleMatchesKey(const TCharacterItem& rule, std::string_view key);

struct TRuleChange;

// Positions first..last-1 of a rule list; `form`: they are all form rules (FormRules.h),
// else none is.
struct TRuleRange {
  int first = 0;
  int last = 1 << 30;
  bool form = false;
};
// The list cut into runs of rules of one family, in order: each run is applied as a whole,
// the settings file's kinds by the line scan, the form rules by ApplyFormRules.
std::vector<TRuleRange> RuleRuns(const TCharactersList& rules);

// The ticked rules of the settings file's kinds in a range, as the scan matches them: keys in
// any letter case (a to z compared as upper case), looked up by their prefixes where there are
// many rules. It uses the index its thread keeps for the list, so it holds while the list's
// rules stay the same and no other list is matched on the same thread.
struct KeyRuleIndex;
class TKeyRules {
 public:
  explicit TKeyRules(const TCharactersList& rules, TRuleRange range = {});
  bool Empty() const;
  // The position in the list of the first ticked rule that matches the key, or -1.
  int FirstMatch(std::string_view key) const;
  // Whether a rule matches a line of the text that the scan examines (all but the last).
  bool AnyLineMatches(std::string_view text) const;
  // Whether the rule at that position deletes (else it replaces).
  bool Deletes(int position) const;

 private:
  const TCharactersList& rules_;
  const KeyRuleIndex& index_;
};

// One line of a rewritten text and where it came from.
struct TScannedLine {
  std::string text;
  int source = -1;    // the original line (from 0) it is; -1 for a line a replacement put there
  int replaces = -1;  // for a line a replacement put there: the original line of the property it replaces
};

// For an original line that a rule matched: how many original lines, from it on, the
// property takes; 0 leaves it to the continuation scan (up to the next stop line).
using TPropertyExtent = std::function<int(int line)>;

// The scan of ApplyRules, telling where each resulting line came from. Without `extent`
// a deleted property reaches up to the next stop line, as in the binary form's text.
// Only the settings file's kinds within `range` take part; form rules are passed over.
// `changes` gets each property a rule matched (its line is the original line, from 1).
std::vector<TScannedLine> ScanRules(std::vector<std::string> lines, const TCharactersList& rules,
                                    const TPropertyExtent& extent = {}, TRuleRange range = {},
                                    std::vector<TRuleChange>* changes = nullptr);

// Rewrites the lines by the ticked rules, in list order, first match wins. A deleted
// property takes its continuation lines with it, up to the next stop line or the last line
// (the root's "end"). Raises EFormRewriteError when a replacement would repeat without end;
// the lines are then left in an unspecified state.
void ApplyRules(std::vector<std::string>& lines, const TCharactersList& rules,
                streaming::TextEncoding encoding = streaming::TextEncoding::Ansi);

// The same over a whole text, split as SplitLines splits, without a string per line: the
// scan runs over views into the text and into the rules' lines, and the result is every
// line followed by CR LF (JoinLines of ApplyRules' lines, byte for byte).
// Form rules in the list run in their place (RuleRuns), and `changes` gets what they did;
// `encoding` is that of the text's strings, in which a form rule lays out what it writes.
std::string ApplyRulesToText(std::string_view text, const TCharactersList& rules,
                             std::vector<TRuleChange>* changes = nullptr,
                             streaming::TextEncoding encoding = streaming::TextEncoding::Ansi);
