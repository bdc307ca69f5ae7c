#include "convert/ConvertEngine.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>

#include "convert/FormRules.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr char kBlank = ' ';

// A line still to be scanned. Lines a replacement inserted remember which rules led to
// them, so a rule that would meet its own lines again is caught. `Line` is std::string
// (lines of their own) or std::string_view (views into one text and into the rules).
template <class Line>
struct PendingLine {
  Line text;
  std::vector<int> origin;  // positions of the rules that produced this line
  int sourceLine = 0;       // the original line (from 0) whose property it replaces
};

template <class Line>
struct ScannedLine {
  Line text;
  int source = -1;
  int replaces = -1;
};

// The lines from the scan position on: inserted lines first (a stack, next on top), then
// the rest of the original text.
template <class Line>
class Remaining {
 public:
  explicit Remaining(std::vector<Line>&& input) : input_(std::move(input)) {}

  size_t size() const { return pending_.size() + (input_.size() - next_); }
  bool empty() const { return size() == 0; }
  const Line& front() const { return pending_.empty() ? input_[next_] : pending_.back().text; }
  const std::vector<int>& frontOrigin() const {
    return pending_.empty() ? noOrigin_ : pending_.back().origin;
  }
  // The original line the front line is, or -1 for an inserted one.
  int frontOriginal() const { return pending_.empty() ? static_cast<int>(next_) : -1; }
  // The original line the front line stems from.
  int frontSourceLine() const {
    return pending_.empty() ? static_cast<int>(next_) : pending_.back().sourceLine;
  }
  ScannedLine<Line> take() {
    if (!pending_.empty()) {
      ScannedLine<Line> line{std::move(pending_.back().text), -1, pending_.back().sourceLine};
      pending_.pop_back();
      return line;
    }
    const int source = static_cast<int>(next_);
    return {std::move(input_[next_++]), source, -1};
  }
  void drop() {
    if (!pending_.empty())
      pending_.pop_back();
    else
      ++next_;
  }
  // Puts lines in front of the rest, in their own order.
  void insertFront(const std::vector<std::string>& lines, const std::vector<int>& origin, int sourceLine) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      pending_.push_back({Line(*it), origin, sourceLine});
  }

 private:
  std::vector<Line> input_;
  size_t next_ = 0;
  std::vector<PendingLine<Line>> pending_;
  const std::vector<int> noOrigin_;
};

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

}  // namespace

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

bool IsValueContinuation(std::string_view line) {
  size_t p = line.find_first_not_of(kBlank);
  return p != std::string_view::npos && (line[p] == '\'' || line[p] == '#');
}

std::string_view LineKeyView(std::string_view line) {
  if (IsValueContinuation(line)) return {};
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view key = line.substr(0, eq + 1);
  const size_t first = key.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  key.remove_prefix(first);
  return key.substr(0, key.find_last_not_of(kBlank) + 1);
}

std::string LineKey(std::string_view line) {
  return rtl::UpperCase(LineKeyView(line));
}

namespace {

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `upperNeedle` (upper case) stands in `text` in any letter case, a to z as
// UpperCase folds them; no upper-cased copy of the text is made.
bool ContainsIgnoringCase(std::string_view text, std::string_view upperNeedle) {
  if (upperNeedle.size() > text.size()) return false;
  const size_t last = text.size() - upperNeedle.size();
  for (size_t i = 0; i <= last; ++i) {
    size_t k = 0;
    while (k < upperNeedle.size() && AsciiUpper(text[i + k]) == upperNeedle[k]) ++k;
    if (k == upperNeedle.size()) return true;
  }
  return false;
}

}  // namespace

bool IsStopLine(std::string_view line) {
  if (IsValueContinuation(line)) return false;
  static constexpr std::string_view kStops[] = {" = ", " OBJECT ", " INHERITED ", " INLINE ", " END"};
  return std::any_of(std::begin(kStops), std::end(kStops),
                     [&](std::string_view stop) { return ContainsIgnoringCase(line, stop); });
}

bool RuleMatchesKey(const TCharacterItem& rule, std::string_view key) {
  if (rule.PropertyName.empty()) return false;
  size_t p = key.find(rule.PropertyName);
  if (p == std::string_view::npos) return false;
  return rule.IncludeSubString || p == 0;
}

namespace {

// RuleMatchesKey for a key in any letter case: a to z compared as upper case, no copy made.
bool MatchesIgnoringCase(const TCharacterItem& rule, std::string_view key) {
  const std::string& pattern = rule.PropertyName;
  if (pattern.empty()) return false;
  if (pattern.size() > key.size()) return false;
  if (rule.IncludeSubString) {
    // A line's key holds one "=", its last character (LineKeyView): there a pattern with an
    // "=" can stand only at the key's end, and one with an "=" before its end nowhere.
    const size_t eq = pattern.find('=');
    if (eq == std::string::npos || key.find('=') + 1 != key.size()) return ContainsIgnoringCase(key, pattern);
    if (eq + 1 != pattern.size()) return false;
    const std::string_view end = key.substr(key.size() - pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i)
      if (AsciiUpper(end[i]) != pattern[i]) return false;
    return true;
  }
  for (size_t i = 0; i < pattern.size(); ++i)
    if (AsciiUpper(key[i]) != pattern[i]) return false;
  return true;
}

bool StartsWithWord(std::string_view line, std::string_view upperWord) {
  if (line.size() <= upperWord.size()) return false;
  for (size_t i = 0; i < upperWord.size(); ++i)
    if (AsciiUpper(line[i]) != upperWord[i]) return false;
  return line[upperWord.size()] == ' ' || line[upperWord.size()] == '\t';
}

// The object each line belongs to, as the names from the root parted by ".", for reports.
template <class Line>
std::vector<std::string> ObjectPaths(const std::vector<Line>& lines) {
  std::vector<std::string> paths;
  paths.reserve(lines.size());
  std::vector<std::string> stack;
  const auto joined = [&] {
    std::string p;
    for (const auto& s : stack) p += (p.empty() ? "" : ".") + s;
    return p;
  };
  for (const auto& raw : lines) {
    const std::string_view line(raw);
    const size_t b = line.find_first_not_of(" \t");
    const std::string_view t = b == std::string_view::npos ? std::string_view() : line.substr(b);
    if (!IsValueContinuation(line) &&
        (StartsWithWord(t, "OBJECT") || StartsWithWord(t, "INHERITED") || StartsWithWord(t, "INLINE"))) {
      std::string_view rest = t.substr(t.find_first_of(" \t"));
      rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
      const size_t end = rest.find_first_of(" \t:[");
      stack.emplace_back(rest.substr(0, end));
      paths.push_back(joined());
      continue;
    }
    paths.push_back(joined());
    std::string_view e = t;
    while (!e.empty() && (e.back() == ' ' || e.back() == '\t')) e.remove_suffix(1);
    if (e.size() == 3 && AsciiUpper(e[0]) == 'E' && AsciiUpper(e[1]) == 'N' && AsciiUpper(e[2]) == 'D' &&
        !stack.empty())
      stack.pop_back();
  }
  return paths;
}

// The property's name as the line writes it.
template <class Line>
std::string WrittenName(const Line& raw) {
  const std::string_view line(raw);
  return rtl::TrimBlanks(line.substr(0, line.find('=')));
}

// The ticked rules of the settings file's kinds in a range, ready for matching. Many rules:
// those that match at the start of the key are looked up by the key's prefixes (the first
// rule of each pattern), and only the substring rules before the best so far are tried in
// turn, so the time per line does not grow with the start-of-key rules. A batch converts
// many forms with one list, so the last index of each thread is kept while the list's rules
// are the same (same rules, same fields, compared in full: the window edits rules in place).
}  // namespace

struct KeyRuleIndex {
  struct Seen {
    const TCharacterItem* item;
    bool checked, substring, deletes;
    std::string pattern;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  TRuleRange range;
  std::vector<const TCharacterItem*> ticked;
  std::vector<int> positions;
  bool indexed = false;
  std::vector<std::string> patterns;  // the keys' storage
  // Patterns are upper case, keys in any: both hashed and compared as upper case.
  struct FoldedHash {
    size_t operator()(std::string_view s) const {
      std::uint64_t h = 1469598103934665603ULL;
      for (char c : s) h = (h ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ULL;
      return static_cast<size_t>(h);
    }
  };
  struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
      return true;
    }
  };
  std::unordered_map<std::string_view, size_t, FoldedHash, FoldedEqual> prefixRules;
  std::vector<size_t> substringRules;
  size_t longestPrefix = 0;

  static std::vector<Seen> Look(const TCharactersList& rules, TRuleRange range) {
    std::vector<Seen> seen;
    const int last = std::min(range.last, rules.Count());
    for (int r = std::max(range.first, 0); r < last; ++r) {
      const TCharacterItem* item = rules.Items(r);
      if (item->Form) continue;
      seen.push_back({item, item->Checked, item->IncludeSubString, item->Action,
                      item->Checked ? item->PropertyName : std::string()});
    }
    return seen;
  }

  // Whether the list's rules in the range are those this index was made of.
  bool Same(const TCharactersList& rules, TRuleRange r) const {
    if (seen.empty() || range.first != r.first || range.last != r.last) return false;
    size_t k = 0;
    const int last = std::min(r.last, rules.Count());
    for (int i = std::max(r.first, 0); i < last; ++i) {
      const TCharacterItem* item = rules.Items(i);
      if (item->Form) continue;
      if (k == seen.size()) return false;
      const Seen& s = seen[k++];
      if (s.item != item || s.checked != item->Checked || s.substring != item->IncludeSubString ||
          s.deletes != item->Action || (item->Checked && s.pattern != item->PropertyName))
        return false;
    }
    return k == seen.size();
  }

  static const KeyRuleIndex& For(const TCharactersList& rules, TRuleRange range) {
    FW_THREAD_LOCAL_OBJECT(KeyRuleIndex, cached);
    if (cached.Same(rules, range)) return cached;
    std::vector<Seen> seen = Look(rules, range);
    KeyRuleIndex fresh;
    fresh.range = range;
    const int last = std::min(range.last, rules.Count());
    for (int r = std::max(range.first, 0); r < last; ++r)
      if (rules.Items(r)->Checked && !rules.Items(r)->Form) {
        fresh.ticked.push_back(rules.Items(r));
        fresh.positions.push_back(r);
      }
    fresh.indexed = fresh.ticked.size() > 16;
    if (fresh.indexed) {
      fresh.patterns.reserve(fresh.ticked.size());
      for (size_t t = 0; t < fresh.ticked.size(); ++t) {
        const TCharacterItem& rule = *fresh.ticked[t];
        if (rule.IncludeSubString) {
          fresh.substringRules.push_back(t);
        } else if (!rule.PropertyName.empty() &&
                   std::none_of(rule.PropertyName.begin(), rule.PropertyName.end(),
                                [](char c) { return c >= 'a' && c <= 'z'; })) {
          // (A pattern with a small letter matches no key, which is upper case.)
          fresh.patterns.push_back(rule.PropertyName);
          fresh.prefixRules.emplace(fresh.patterns.back(), t);
          fresh.longestPrefix = std::max(fresh.longestPrefix, rule.PropertyName.size());
        }
      }
    }
    fresh.seen = std::move(seen);
    cached = std::move(fresh);
    return cached;
  }

  // The first ticked rule (its place among `ticked`) whose pattern matches the key, compared
  // ignoring the letter case of a to z; ticked.size() for none.
  size_t FirstMatch(std::string_view key) const {
    size_t hit = ticked.size();
    if (key.empty()) return hit;
    if (!indexed) {
      for (size_t t = 0; t < ticked.size(); ++t)
        if (MatchesIgnoringCase(*ticked[t], key)) return t;
      return hit;
    }
    for (size_t len = 1; len <= std::min(key.size(), longestPrefix); ++len) {
      auto it = prefixRules.find(key.substr(0, len));
      if (it != prefixRules.end() && it->second < hit) hit = it->second;
    }
    for (size_t t : substringRules) {
      if (t >= hit) break;
      if (MatchesIgnoringCase(*ticked[t], key)) return t;
    }
    return hit;
  }
};

namespace {

// The scan of ApplyRules over lines of either kind. `keep` gives a line of the scan's kind
// for a key line that a replacement writes (views need the text kept somewhere).
template <class Line, class Keep>
std::vector<ScannedLine<Line>> Scan(std::vector<Line> lines, const TCharactersList& rules,
                                    const TPropertyExtent& extent, const Keep& keep, TRuleRange range,
                                    std::vector<TRuleChange>* changes = nullptr) {
  const KeyRuleIndex& index = KeyRuleIndex::For(rules, range);
  const std::vector<const TCharacterItem*>& ticked = index.ticked;
  const std::vector<int>& tickedPos = index.positions;

  std::vector<ScannedLine<Line>> out;
  out.reserve(lines.size());
  const std::vector<std::string> paths = changes ? ObjectPaths(lines) : std::vector<std::string>();
  Remaining<Line> rest(std::move(lines));

  // The last line (the root's "end") is never examined.
  while (rest.size() > 1) {
    const std::string_view key = LineKeyView(rest.front());
    const size_t hit = index.FirstMatch(key);
    if (hit == ticked.size()) {
      out.push_back(rest.take());
      continue;
    }

    const TCharacterItem& rule = *ticked[hit];
    const int rulePos = tickedPos[hit];
    const int sourceLine = rest.frontSourceLine();
    std::vector<int> origin = rest.frontOrigin();
    if (std::find(origin.begin(), origin.end(), rulePos) != origin.end())
      throw EFormRewriteError(
          "Rule " + Quoted(rule.Title) + " would replace a line it inserted itself (line " +
          std::to_string(sourceLine + 1) + "): the replacements repeat without end (see docs/rules.md)");
    origin.push_back(rulePos);
    // The key line a replacement writes, taken before the line goes.
    const std::string keyLine = rule.Action ? std::string() : rtl::UpperCase(key);
    if (changes)
      changes->push_back(
          {rulePos, rule.Title,
           static_cast<size_t>(sourceLine) < paths.size() ? paths[static_cast<size_t>(sourceLine)] : "",
           WrittenName(rest.front()), sourceLine + 1, rule.Action ? "deleted" : "replaced"});

    const int original = rest.frontOriginal();
    const int known = original >= 0 && extent ? extent(original) : 0;
    if (known > 0) {
      for (int n = 0; n < known && rest.size() > 1; ++n) rest.drop();
    } else {
      rest.drop();
      // The continuation lines of the value, up to the next property, object header or
      // nested "end". The root's closing "end" (the last line) ends them too: it is the
      // only line without indent, so no stop line, and the last property before it must
      // be deletable like any other. An original line met after inserted ones starts
      // something new: the property those lines replaced has gone as a whole.
      const bool inserted = original < 0;
      while (rest.size() > 1 && !IsStopLine(rest.front()) && !(inserted && rest.frontOriginal() >= 0))
        rest.drop();
    }

    if (!rule.Action) {
      out.push_back({keep(keyLine), -1, sourceLine});
      rest.insertFront(rule.Lines, origin, sourceLine);
    }
  }
  while (!rest.empty()) out.push_back(rest.take());
  return out;
}

}  // namespace

std::vector<TScannedLine> ScanRules(std::vector<std::string> lines, const TCharactersList& rules,
                                    const TPropertyExtent& extent, TRuleRange range,
                                    std::vector<TRuleChange>* changes) {
  auto scanned = Scan(
      std::move(lines), rules, extent, [](const std::string& key) { return key; }, range, changes);
  std::vector<TScannedLine> out;
  out.reserve(scanned.size());
  for (auto& l : scanned) out.push_back({std::move(l.text), l.source, l.replaces});
  return out;
}

namespace {

// Whether the text is already as the scan writes it: every line followed by CR LF, no other
// line break, none missing at the end (SplitLines then JoinLines give it back unchanged).
bool EveryLineEndsInCrLf(std::string_view text) {
  if (text.empty()) return true;
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* line = lf ? static_cast<const char*>(lf) : end;
    // No CR inside the line, and its LF preceded by one.
    const void* cr = std::memchr(p, '\r', static_cast<size_t>(line - p));
    if (!lf || cr != line - 1) return false;
    p = line + 1;
  }
  return true;
}

// The lines of a text as views, split as SplitLines splits them (CR LF, LF or CR alone ends
// a line); `crlfOnly`: every line of the text ends in CR LF (EveryLineEndsInCrLf).
std::vector<std::string_view> LineViews(std::string_view text, bool crlfOnly) {
  std::vector<std::string_view> lines;
  lines.reserve(text.size() / 24 + 1);
  if (crlfOnly) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      lines.emplace_back(p, static_cast<size_t>(lf - 1 - p));
      p = lf + 1;
    }
    return lines;
  }
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Whether a ticked rule matches one of the lines the scan examines (all but the last).
bool AnyLineMatched(const std::vector<std::string_view>& lines, const KeyRuleIndex& index) {
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (index.FirstMatch(LineKeyView(lines[i])) < index.ticked.size()) return true;
  return false;
}

std::string ScanText(std::string_view text, const TCharactersList& rules, TRuleRange range,
                     std::vector<TRuleChange>* changes) {
  const bool crlf = EveryLineEndsInCrLf(text);
  std::vector<std::string_view> lines = LineViews(text, crlf);
  // No rule matches: the text is left as it is, without a join.
  if (crlf && !AnyLineMatched(lines, KeyRuleIndex::For(rules, range))) return std::string(text);
  std::deque<std::string> keys;  // the key lines replacements write; a deque keeps them in place
  const auto scanned = Scan(
      std::move(lines), rules, {},
      [&](const std::string& key) {
        keys.push_back(key);
        return std::string_view(keys.back());
      },
      range, changes);
  size_t total = 0;
  for (const auto& l : scanned) total += l.text.size() + 2;
  std::string out;
  out.reserve(total);
  for (const auto& l : scanned) {
    out += l.text;
    out += "\r\n";
  }
  return out;
}

}  // namespace

TKeyRules::TKeyRules(const TCharactersList& rules, TRuleRange range)
    : rules_(rules), index_(KeyRuleIndex::For(rules, range)) {}

bool TKeyRules::Empty() const {
  return index_.ticked.empty();
}

int TKeyRules::FirstMatch(std::string_view key) const {
  const size_t hit = index_.FirstMatch(key);
  return hit < index_.ticked.size() ? index_.positions[hit] : -1;
}

bool TKeyRules::AnyLineMatches(std::string_view text) const {
  return AnyLineMatched(LineViews(text, EveryLineEndsInCrLf(text)), index_);
}

bool TKeyRules::Deletes(int position) const {
  return rules_.Items(position)->Action;
}

std::vector<TRuleRange> RuleRuns(const TCharactersList& rules) {
  std::vector<TRuleRange> runs;
  for (int i = 0; i < rules.Count(); ++i) {
    const bool form = rules.Items(i)->Form != nullptr;
    if (runs.empty() || runs.back().form != form) runs.push_back({i, i, form});
    runs.back().last = i + 1;
  }
  return runs;
}

std::string ApplyRulesToText(std::string_view text, const TCharactersList& rules,
                             std::vector<TRuleChange>* changes, streaming::TextEncoding encoding) {
  if (!HasFormRules(rules)) return ScanText(text, rules, {}, changes);
  std::string current(text);
  for (const TRuleRange& run : RuleRuns(rules))
    current = run.form ? ApplyFormRules(current, rules, run.first, run.last, changes, encoding)
                       : ScanText(current, rules, run, changes);
  // Every line followed by CR LF, as the scan gives it.
  if (EveryLineEndsInCrLf(current)) return current;
  return JoinLines(SplitLines(current));
}

void ApplyRules(std::vector<std::string>& lines, const TCharactersList& rules,
                streaming::TextEncoding encoding) {
  if (HasFormRules(rules)) {
    lines = SplitLines(ApplyRulesToText(JoinLines(lines), rules, nullptr, encoding));
    return;
  }
  std::vector<TScannedLine> scanned = ScanRules(std::move(lines), rules);
  lines.clear();
  lines.reserve(scanned.size());
  for (auto& l : scanned) lines.push_back(std::move(l.text));
}
