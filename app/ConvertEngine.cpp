/*
 * Rewrites a form's text lines by the ticked rules. ApplyRules scans from the top, takes a line's
 * key with LineKey, and lets the first matching rule delete that property up to the next stop line
 * and, when it replaces, insert its own lines. Inserted lines go back to the front of Remaining
 * and are scanned too; the rules recorded with them stop endless loops. SplitLines and JoinLines
 * convert between text and lines.
 */
#include "app/ConvertEngine.h"

#include <algorithm>
#include <utility>

#include "localiser/WordText.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr char kBlank = ' ';

// A line still to be scanned. Lines a replacement inserted remember which rules led to
// them, so a rule that would meet its own lines again is caught.
struct PendingLine {
  std::string text;
  std::vector<int> origin;  // positions of the rules that produced this line
  int sourceLine = 0;       // 1-based line of the original text it stems from
};

// The lines from the scan position on: inserted lines first (a stack, next on top), then
// the rest of the original text.
class Remaining {
 public:
  explicit Remaining(std::vector<std::string>&& input) : input_(std::move(input)) {}

  size_t size() const { return pending_.size() + (input_.size() - next_); }
  bool empty() const { return size() == 0; }
  const std::string& front() const { return pending_.empty() ? input_[next_] : pending_.back().text; }
  const std::vector<int>& frontOrigin() const {
    return pending_.empty() ? noOrigin_ : pending_.back().origin;
  }
  int frontSourceLine() const {
    return pending_.empty() ? static_cast<int>(next_) + 1 : pending_.back().sourceLine;
  }
  std::string take() {
    if (!pending_.empty()) {
      std::string s = std::move(pending_.back().text);
      pending_.pop_back();
      return s;
    }
    return std::move(input_[next_++]);
  }
  void drop() { (void)take(); }
  // Puts lines in front of the rest, in their own order.
  void insertFront(const std::vector<std::string>& lines, const std::vector<int>& origin, int sourceLine) {
    // Pushed last line first, so that the first one ends on top of the stack and is taken next.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) pending_.push_back({*it, origin, sourceLine});
  }

 private:
  std::vector<std::string> input_;
  size_t next_ = 0;
  std::vector<PendingLine> pending_;
  const std::vector<int> noOrigin_;
};

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

}  // namespace

// CR LF, a lone CR and a lone LF each end a line. A terminator at the very end adds no empty line:
// "a\r\n" gives one line, "a\r\n\r\n" gives two.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  size_t total = 0;
  for (const auto& l : lines) total += l.size() + 2;
  std::string text;
  text.reserve(total);
  for (const auto& l : lines) {
    text += l;
    text += "\r\n";
  }
  return text;
}

// A line that starts with a quote or # carries on a string value, so an equals sign inside its
// text must not be taken for a property.
bool IsValueContinuation(std::string_view line) {
  size_t p = line.find_first_not_of(kBlank);
  return p != std::string_view::npos && (line[p] == '\'' || line[p] == '#');
}

// The key keeps its equals sign: "  Caption = 'Old'" gives "CAPTION =". An empty key tells
// ApplyRules to copy the line unchanged.
std::string LineKey(std::string_view line) {
  if (IsValueContinuation(line)) return {};
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return rtl::UpperCase(TrimBlanks(line.substr(0, eq + 1)));
}

// The blank before END matters: an indented, nested end stops a deletion, while a root end in the
// first column does not, so ApplyRules runs out of lines and raises.
bool IsStopLine(std::string_view line) {
  if (IsValueContinuation(line)) return false;
  static constexpr std::string_view kStops[] = {" = ", " OBJECT ", " INHERITED ", " INLINE ", " END"};
  const std::string upper = rtl::UpperCase(line);
  return std::any_of(std::begin(kStops), std::end(kStops),
                     [&](std::string_view stop) { return upper.find(stop) != std::string::npos; });
}

// The comparison is case-sensitive and the key is upper case, so PropertyName must be too. CAPTION
// matches "CAPTION =" at position 0, but "FONT.CAPTION =" only with IncludeSubString.
bool RuleMatchesKey(const TCharacterItem& rule, std::string_view key) {
  if (rule.PropertyName.empty()) return false;
  size_t p = key.find(rule.PropertyName);
  if (p == std::string_view::npos) return false;
  return rule.IncludeSubString || p == 0;
}

void ApplyRules(std::vector<std::string>& lines, const TCharactersList& rules) {
  std::vector<const TCharacterItem*> ticked;
  std::vector<int> tickedPos;
  for (int r = 0; r < rules.Count(); ++r)
    if (rules.Items(r)->Checked) {
      ticked.push_back(rules.Items(r));
      tickedPos.push_back(r);
    }

  std::vector<std::string> out;
  out.reserve(lines.size());
  Remaining rest(std::move(lines));
  // From here the caller's list is empty, and it stays empty if a rule raises below.
  lines.clear();

  // The last line (the root's "end") is never examined.
  while (rest.size() > 1) {
    const std::string key = LineKey(rest.front());
    size_t hit = ticked.size();
    if (!key.empty())
      for (size_t t = 0; t < ticked.size() && hit == ticked.size(); ++t)
        if (RuleMatchesKey(*ticked[t], key)) hit = t;
    if (hit == ticked.size()) {
      out.push_back(rest.take());
      continue;
    }

    const TCharacterItem& rule = *ticked[hit];
    const int rulePos = tickedPos[hit];
    const int sourceLine = rest.frontSourceLine();
    // A copy, since dropping the line frees its record. If rule 0 inserts a line that rule 1
    // matches, and rule 1 inserts one that rule 0 matches, the list grows to 0, 1 and the third
    // hit raises.
    std::vector<int> origin = rest.frontOrigin();
    if (std::find(origin.begin(), origin.end(), rulePos) != origin.end())
      throw EFormRewriteError("Rule " + Quoted(rule.Title) +
                              " would replace a line it inserted itself (line " + std::to_string(sourceLine) +
                              "): the replacements repeat without end");
    origin.push_back(rulePos);

    rest.drop();
    while (!rest.empty() && !IsStopLine(rest.front())) rest.drop();
    if (rest.empty())
      throw EFormRewriteError(
          "Deleting the property at line " + std::to_string(sourceLine) +
          " reaches the end of the form: no property, object or nested \"end\" follows it");

    if (!rule.Action) {
      // The key goes straight to the output, trimmed, upper-cased and without its old value, and
      // is not scanned again; the rule's lines that follow it are.
      out.push_back(key);
      rest.insertFront(rule.Lines, origin, sourceLine);
    }
  }
  while (!rest.empty()) out.push_back(rest.take());
  lines = std::move(out);
}
