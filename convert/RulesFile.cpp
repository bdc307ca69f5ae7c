/*
 * Turns the text of a rules file into items of a rule list, and such a list back into text.
 * ParseRulesFile gives each line its own LineReader, whose cursor advances as parts are
 * recognised, so the order of the calls is the grammar: "off", a title, the verb, then what that
 * verb takes. Form rules pass through ParsePath and ParseConditions into a TFormRule, while key
 * rules fill the list item directly. A line that does not fit stops the reading with an
 * ERulesFileError. RuleLine and WriteRulesFile go the other way.
 */
#include "convert/RulesFile.h"

#include <memory>
#include <utility>

#include "convert/ConvertEngine.h"
#include "convert/FormRules.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/TextLexer.h"

const char* const kRulesFileName = "formwright.rules";

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsUpperAZ(char c) {
  return c >= 'A' && c <= 'Z';
}

// A cursor over one rule line; errors name the file and the line.
class LineReader {
 public:
  LineReader(std::string_view text, const std::string& file, int line)
      : text_(text), file_(file), line_(line) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw ERulesFileError(file_ + ":" + std::to_string(line_) + ": " + what);
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  // A word of letters, digits, "-", "_".
  std::string PeekWord() {
    SkipBlanks();
    std::size_t q = pos_;
    while (q < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[q])) || text_[q] == '-' || text_[q] == '_'))
      ++q;
    return std::string(text_.substr(pos_, q - pos_));
  }
  // Compares the whole word without regard to case, so "rooted" is not taken for "root". On false
  // the word stays unread, which lets callers try one keyword after another.
  bool TakeWord(std::string_view word) {
    const std::string w = PeekWord();
    if (!rtl::SameAsciiText(w, std::string(word))) return false;
    // PeekWord has already moved pos_ past the blanks, so adding the word's length gives its end.
    const std::size_t after = pos_ + w.size();
    if (after < text_.size() && !IsBlank(text_[after]) &&
        std::isalnum(static_cast<unsigned char>(text_[after])))
      return false;
    pos_ = after;
    return true;
  }
  // Matches exact characters with no word boundary, so a longer operator has to be tried before
  // one that is its beginning.
  bool Take(std::string_view s) {
    SkipBlanks();
    if (text_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
  }
  // A double-quoted text ("" for a quote inside), or nothing when none starts here.
  bool Quoted(std::string& out) {
    SkipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != '"') return false;
    out.clear();
    for (std::size_t q = pos_ + 1; q < text_.size(); ++q) {
      if (text_[q] != '"') {
        out += text_[q];
        continue;
      }
      // A doubled quote adds one quote and skips the second, so "a""b" reads as a"b; a single
      // quote ends the text and leaves the cursor just after it.
      if (q + 1 < text_.size() && text_[q + 1] == '"') {
        out += '"';
        ++q;
        continue;
      }
      pos_ = q + 1;
      return true;
    }
    Fail("a quoted text has no closing quote");
  }
  // A run of characters up to a blank, "=" or the end.
  std::string Token() {
    SkipBlanks();
    std::size_t q = pos_;
    while (q < text_.size() && !IsBlank(text_[q]) && text_[q] != '=') ++q;
    std::string t(text_.substr(pos_, q - pos_));
    pos_ = q;
    return t;
  }
  // What is left of the line, not consumed.
  std::string Remaining() {
    SkipBlanks();
    std::string r(text_.substr(pos_));
    while (!r.empty() && IsBlank(r.back())) r.pop_back();
    return r;
  }
  std::string Rest() {
    SkipBlanks();
    std::string r(text_.substr(pos_));
    while (!r.empty() && IsBlank(r.back())) r.pop_back();
    pos_ = text_.size();
    return r;
  }
  // A value in the form's syntax; its text as written.
  TFormValue Value(std::string* written = nullptr) {
    SkipBlanks();
    if (pos_ >= text_.size()) Fail("a value is missing");
    std::size_t end = 0;
    TFormValue v;
    try {
      // The reader sees only the rest of the line and sets `end` relative to pos_. Whatever
      // follows the value, such as a "where", stays for the next call.
      v = ReadFormValue(text_.substr(pos_), end);
    } catch (const rtl::EReadError& e) {
      std::string why = e.what();
      if (why.rfind("Line 1: ", 0) == 0) why = why.substr(8);
      Fail("the value does not read: " + why);
    }
    if (written) *written = std::string(text_.substr(pos_, end));
    pos_ += end;
    return v;
  }

 private:
  // Both the text and the file name are only referred to, so they must outlive the reader.
  std::string_view text_;
  const std::string& file_;
  int line_;
  // Must not pass text_.size(): at the size substr gives an empty view, beyond it substr throws
  // std::out_of_range.
  std::size_t pos_ = 0;
};

// Splits a path at its first dot when the part before it is a qualifier. TButton.Font.Name gives
// class TButton and property Font.Name. In Font.Name the head is no qualifier, because a class
// needs "T" and a second capital, so the whole path is the property and the scope stays Any.
void ParsePath(LineReader& in, const std::string& path, TFormRule& rule, bool needQualifier) {
  if (path.empty()) in.Fail("a property path is missing");
  std::string rest = path;
  const std::size_t dot = path.find('.');
  const std::string head = dot == std::string::npos ? "" : path.substr(0, dot);
  if (dot != std::string::npos) {
    if (head == "*") {
      rule.scope = TFormRule::Scope::Any;
      rest = path.substr(dot + 1);
    } else if (head == "^") {
      rule.scope = TFormRule::Scope::Root;
      rest = path.substr(dot + 1);
    } else if (head.size() > 1 && head[0] == '@') {
      rule.scope = TFormRule::Scope::Name;
      rule.qualifier = head.substr(1);
      rest = path.substr(dot + 1);
    } else if (head.size() > 1 && head[0] == 'T' && IsUpperAZ(head[1])) {
      rule.scope = TFormRule::Scope::Class;
      rule.qualifier = head;
      rest = path.substr(dot + 1);
    }
  }
  if (needQualifier && dot == std::string::npos)
    in.Fail("\"" + path + "\" needs a qualifier (TClass., @Name., ^. or *.)");
  if (!rule.qualifier.empty() && !streaming::IsTextIdentifier(rule.qualifier))
    in.Fail("\"" + rule.qualifier + "\" is no class or object name");
  // Wildcards are replaced by a letter in a copy, so that Font.* is checked as Font.x; the rule
  // keeps the path as written.
  std::string plain = rest;
  for (char& c : plain)
    if (c == '*' || c == '?') c = 'x';
  if (rest.empty() || !streaming::IsTextIdentifier(plain)) in.Fail("\"" + rest + "\" is no property path");
  rule.property = rest;
}

void ParseConditions(LineReader& in, TFormRule& rule) {
  if (in.AtEnd()) return;
  if (!in.TakeWord("where")) in.Fail("\"where\" or the end of the line expected");
  do {
    TFormCondition c;
    if (in.TakeWord("all")) {
      c.all = true;
    } else {
      // A condition may start with its operator, as in "where = 5" or "where in (1, 2)". The
      // property then stays empty, which means the property the rule matched. That is why "in" is
      // not taken as a name here.
      const std::string w = in.PeekWord();
      if (!w.empty() && !rtl::SameAsciiText(w, "in")) {
        std::string name = in.Token();
        if (!streaming::IsTextIdentifier(name)) in.Fail("\"" + name + "\" is no property name");
        c.property = name;
      }
    }
    using Op = TFormCondition::Op;
    // The two-character operators come first: if "<" were tried before "<>", it would match and
    // leave ">" to be read as part of the value.
    if (in.Take("<>"))
      c.op = Op::Ne;
    else if (in.Take("<="))
      c.op = Op::Le;
    else if (in.Take(">="))
      c.op = Op::Ge;
    else if (in.Take("="))
      c.op = Op::Eq;
    else if (in.Take("<"))
      c.op = Op::Lt;
    else if (in.Take(">"))
      c.op = Op::Gt;
    else if (in.TakeWord("in"))
      c.op = Op::In;
    else
      in.Fail("a comparison (= <> < <= > >= in) expected");
    if (c.op == Op::In) {
      if (!in.Take("(")) in.Fail("\"(\" expected after \"in\"");
      // Reads one value before looking for a comma, so "in (1, 2)" stores two values and the list
      // holds at least one.
      do c.values.push_back(in.Value());
      while (in.Take(","));
      if (!in.Take(")")) in.Fail("\")\" expected");
    } else {
      c.values.push_back(in.Value());
    }
    rule.conditions.push_back(std::move(c));
  } while (in.TakeWord("and"));
  if (!in.AtEnd()) in.Fail("\"and\" or the end of the line expected");
}

// The value must be one a form can hold: written once as the designer would write it.
void CheckValue(LineReader& in, const std::string& property, const std::string& value) {
  // The value is placed in a one-object form and converted; the binary result is dropped, since
  // only the error matters. This catches a bad value when the rules are read, before any form is
  // rewritten.
  try {
    (void)streaming::ObjectTextToBinary("object A: TA\r\n  " + property + " = " + value + "\r\nend\r\n");
  } catch (const rtl::EReadError& e) {
    in.Fail(std::string("the value cannot stand in a form: ") + e.what());
  }
}

// The inverse of LineReader::Quoted: each quote inside is doubled, so a"b becomes "a""b".
std::string QuoteText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Rules are appended as their lines are read, so when a line raises an error, those before it are
// already in `rules`. `spans`, when given, gets one pair per added rule in the same order: its
// first and last line, counted from 0, while messages count from 1.
TRulesFileRead ParseRulesFile(std::string_view text, const std::string& fileName, TCharactersList& rules,
                              std::vector<std::pair<int, int>>* spans) {
  TRulesFileRead read;
  const std::vector<std::string> lines = SplitLines(text);
  // The key-replace rule that "|" lines add to, or null. Moving the unique_ptr into the list
  // leaves the item at its address. Blank and "#" lines leave this pointer set, so they may stand
  // between the rule and its "|" lines.
  TCharacterItem* lastReplace = nullptr;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int lineNo = static_cast<int>(n) + 1;
    std::string_view line = lines[n];
    // A UTF-8 byte order mark can only open the file; left in place, it would hide the first word
    // of the line.
    if (n == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    LineReader in(line, fileName, lineNo);
    if (in.AtEnd()) continue;
    if (in.Take("#")) continue;
    if (in.Take("|")) {
      if (!lastReplace) in.Fail("a \"|\" line belongs after a key-replace rule");
      // Cut from the line itself, because Rest would strip blanks. Just one blank after the bar is
      // dropped, so "|   Left = 1" keeps two blanks of indentation.
      std::string rest(line.substr(line.find('|') + 1));
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      lastReplace->Lines.push_back(rest);
      // The last span belongs to lastReplace, as any other rule would have cleared the pointer.
      // With the rule at index 4 and "|" lines at 5 and 6, the span ends as (4, 6).
      if (spans) spans->back().second = static_cast<int>(n);
      continue;
    }
    lastReplace = nullptr;
    if (in.TakeWord("root")) {
      if (!in.AtEnd()) in.Fail("\"root\" stands alone on its line");
      read.root = true;
      continue;
    }
    auto item = std::make_unique<TCharacterItem>();
    // A rule that is off is still parsed in full, so a mistake in it raises an error too.
    item->Checked = !in.TakeWord("off");
    std::string title;
    const bool titled = in.Quoted(title);
    // Must be taken after "off" and the title are consumed and before the verb is, since RuleLine
    // later writes this text back as the rule.
    const std::string ruleText = in.Remaining();  // the rule without "off" and its title
    const std::string action = in.PeekWord();
    if (action.empty()) in.Fail("a rule (delete, set, rename, class, add, key-delete, key-replace) expected");
    in.TakeWord(action);
    const std::string verb = rtl::UpperCase(action);
    if (verb == "KEY-DELETE" || verb == "KEY-REPLACE") {
      item->IncludeSubString = in.TakeWord("anywhere");
      std::string pattern;
      if (!in.Quoted(pattern)) pattern = in.Rest();
      // Can only fail after a quoted pattern, because Rest takes the line to its end.
      if (!in.AtEnd()) in.Fail("text after the pattern");
      item->PropertyName = rtl::UpperCase(rtl::TrimBlanks(pattern));
      if (item->PropertyName.empty()) in.Fail("the property name is empty");
      item->Action = verb == "KEY-DELETE";
      item->Title =
          titled ? title
                 : (item->Action ? "Delete property " : "Replace property ") + rtl::TrimBlanks(pattern);
      if (!item->Action) lastReplace = item.get();
      rules.Add(std::move(item));
      if (spans) spans->emplace_back(static_cast<int>(n), static_cast<int>(n));
      continue;
    }
    auto rule = std::make_shared<TFormRule>();
    rule->text = ruleText;
    if (verb == "DELETE" || verb == "SET" || verb == "RENAME" || verb == "ADD") {
      rule->action = verb == "DELETE" ? TFormRule::Action::Delete
                     : verb == "SET"  ? TFormRule::Action::Set
                     : verb == "ADD"  ? TFormRule::Action::Add
                                      : TFormRule::Action::Rename;
      ParsePath(in, in.Token(), *rule, rule->action == TFormRule::Action::Add);
      if (rule->action == TFormRule::Action::Set || rule->action == TFormRule::Action::Add) {
        // An added property is created under this name, so a wildcard would leave nothing definite
        // to add; Set only looks for existing properties and may use one.
        if (rule->property.find_first_of("*?") != std::string::npos && rule->action == TFormRule::Action::Add)
          in.Fail("an added property needs its whole name");
        if (!in.Take("=")) in.Fail("\"= VALUE\" expected after the property");
        rule->parsed = in.Value(&rule->value);
        // Checked under the name X, because the rule's own property may hold wildcards, which no
        // form property can.
        CheckValue(in, "X", rule->value);
      } else if (rule->action == TFormRule::Action::Rename) {
        if (!in.TakeWord("to")) in.Fail("\"to NAME\" expected");
        rule->value = in.Token();
        if (!streaming::IsTextIdentifier(rule->value)) in.Fail("\"" + rule->value + "\" is no property name");
      }
      ParseConditions(in, *rule);
    } else if (verb == "CLASS") {
      rule->action = TFormRule::Action::ChangeClass;
      rule->scope = TFormRule::Scope::Class;
      rule->qualifier = in.Token();
      // IsTextIdentifier accepts dotted names, as property paths need, so a dot has to be refused
      // separately for a class.
      if (!streaming::IsTextIdentifier(rule->qualifier) || rule->qualifier.find('.') != std::string::npos)
        in.Fail("\"" + rule->qualifier + "\" is no class name");
      if (!in.TakeWord("to")) in.Fail("\"to NEWCLASS\" expected");
      rule->value = in.Token();
      if (!streaming::IsTextIdentifier(rule->value) || rule->value.find('.') != std::string::npos)
        in.Fail("\"" + rule->value + "\" is no class name");
      ParseConditions(in, *rule);
    } else {
      in.Fail("\"" + action + "\" is no rule (delete, set, rename, class, add, key-delete, key-replace)");
    }
    item->Title = titled ? title : rule->text;
    item->Form = std::move(rule);
    rules.Add(std::move(item));
    if (spans) spans->emplace_back(static_cast<int>(n), static_cast<int>(n));
  }
  return read;
}

// A form rule is written from its stored text, not from its fields, so a change to the fields
// alone does not reach the file. A title is written only where it differs from the default that
// reading would give.
std::string RuleLine(const TCharacterItem& rule) {
  std::string line = rule.Checked ? "" : "off ";
  if (rule.Form) {
    if (rule.Title != rule.Form->text) line += QuoteText(rule.Title) + " ";
    return line + rule.Form->text;
  }
  const std::string defaultTitle =
      (rule.Action ? "Delete property " : "Replace property ") + rule.PropertyName;
  // PropertyName is upper case but a title read from "key-delete Foo" keeps its spelling, so the
  // two differ and the line becomes "Delete property Foo" key-delete "FOO".
  if (rule.Title != defaultTitle) line += QuoteText(rule.Title) + " ";
  line += rule.Action ? "key-delete " : "key-replace ";
  if (rule.IncludeSubString) line += "anywhere ";
  // Always quoted, so that a property named ANYWHERE is not read back as the keyword.
  return line + QuoteText(rule.PropertyName);
}

// Only what the list holds is written: a "root" line, "#" comments and blank lines of a file that
// was read are not part of it.
std::string WriteRulesFile(const TCharactersList& rules) {
  std::string out;
  for (int i = 0; i < rules.Count(); ++i) {
    const TCharacterItem& rule = *rules.Items(i);
    out += RuleLine(rule) + "\n";
    // Only key-replace rules carry "|" lines. The blank written after the bar is the one that
    // reading drops, so the indentation of a line survives the round trip.
    if (!rule.Form && !rule.Action)
      for (const std::string& l : rule.Lines) out += "  | " + l + "\n";
  }
  return out;
}
