/*
 * Applies form rules to the text of a form and gives back the new text, with what no rule touches
 * copied byte for byte. Parser turns the text into a flat list of objects whose properties carry
 * offsets into that text; ApplyFormRules lets the ticked rules work on this list, then turns the
 * marks they leave into edits by offset and splices them in. The text must therefore outlive the
 * parsed list and stay unaltered while offsets are in use. Values are reduced to a kind and a
 * comparable key by ReadValue, which the form's values share with those given to ParseFormValue
 * and ReadFormValue. The rules of a range are indexed by property name once, and each thread keeps
 * its last index.
 */
#include "convert/FormRules.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "convert/ConvertEngine.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/TextLexer.h"

namespace {

using streaming::TextLexer;
using Kind = TextLexer::Kind;

// Folds the letters a to z and leaves other bytes alone, whatever the locale. Index keys and
// identifier values go through it, so it must fold exactly as SameAZ does, or a rule found by one
// would be missed by the other.
std::string UpperAZ(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool SameAZ(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "*" any run, "?" one character, letters in either case.
bool Wildcard(std::string_view pattern, std::string_view name) {
  // Greedy matching that goes back only to the last "*": `star` is its place in the pattern,
  // `mark` the place in the name where its run now ends. With "Ex*Left" and "ExplicitLeft" the "l"
  // at 3 matches "L", the "i" at 4 fails against "e", so the run grows to 4 and the rest is tried
  // again, until "Left" fits at 8.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || SameAZ(pattern.substr(p, 1), name.substr(n, 1)))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// Holds only while the lexer's token is a view into `base`, so `base` must be the very buffer the
// lexer was built on, not a copy. At the end of the text there may be no such token, which is why
// callers look at the kind first.
std::size_t Offset(const TextLexer& lex, std::string_view base) {
  return static_cast<std::size_t>(lex.text().data() - base.data());
}

// Both kinds of string give two bytes a character, low byte first, so that an ASCII text has one
// key however the lexer delivers it: "A" becomes 41 00 from a wide and from a narrow string.
void AppendString(const TextLexer& lex, std::string& key) {
  if (lex.wide()) {
    for (char16_t c : lex.chars()) {
      key += static_cast<char>(c & 0xFF);
      key += static_cast<char>(c >> 8);
    }
  } else {
    for (unsigned char c : lex.bytes()) {
      key += static_cast<char>(c);
      key += '\0';
    }
  }
}

// Reads one value from the lexer's token on; `end` is where its last token ends.
TFormValue ReadValue(TextLexer& lex, std::string_view base, std::size_t& end, int depth = 0) {
  // Lists call ReadValue for their items, so the depth bounds the recursion on a deeply nested
  // text.
  if (depth > streaming::kMaxNesting) lex.Error("nested too deeply");
  TFormValue v;
  // The end is taken before moving on: after Next the lexer's text is that of the following token,
  // and blanks or line breaks in between would count as part of the value.
  const auto consume = [&] {
    end = Offset(lex, base) + lex.text().size();
    lex.Next();
  };
  switch (lex.kind()) {
    // Integers and floats share one kind, so 1 in a form equals 1.0 in a rule.
    case Kind::Integer:
      v.kind = TFormValue::Kind::Number;
      v.number = static_cast<long double>(lex.integer());
      consume();
      return v;
    case Kind::Float:
      v.kind = TFormValue::Kind::Number;
      v.number = std::strtold(
          std::string(lex.number()[0] == '+' ? lex.number().substr(1) : lex.number()).c_str(), nullptr);
      // The suffix goes into the key, which the equality of two numbers does not look at; it
      // counts where the number is an item of a list, whose key takes in those of its items.
      if (lex.suffix()) v.key = std::string(1, lex.suffix());
      consume();
      return v;
    case Kind::String:
      v.kind = TFormValue::Kind::String;
      AppendString(lex, v.key);
      consume();
      // Pieces joined by "+" make one key, so 'ab' + 'cd' equals 'abcd'. The end moves with each
      // piece, and a value broken over several lines is covered up to its last one.
      while (lex.Is('+')) {
        lex.Next();
        if (lex.kind() != Kind::String) lex.Expected("a string");
        AppendString(lex, v.key);
        consume();
      }
      return v;
    case Kind::Ident:
      // A keyword such as "end" here means that the value is absent; "item" has a meaning only
      // inside a collection and passes as an identifier.
      if (lex.keyword() != TextLexer::Keyword::None && lex.keyword() != TextLexer::Keyword::Item)
        lex.Expected("a value");
      v.kind = TFormValue::Kind::Ident;
      // Identifiers compare without regard to case: clRed and CLRED have the same key.
      v.key = UpperAZ(lex.text());
      consume();
      return v;
    case Kind::End:
      lex.Expected("a value");
    case Kind::Char:
      break;
  }
  // The remaining forms share the kind Other; the opening bracket at the start of the key keeps a
  // set, a list, binary data and a collection from being equal to one another.
  v.kind = TFormValue::Kind::Other;
  switch (lex.ch()) {
    case '[': {
      lex.Next();
      std::vector<std::string> items;
      while (!lex.Is(']')) {
        if (lex.kind() != Kind::Ident) lex.Expected("a set element");
        items.push_back(UpperAZ(lex.text()));
        lex.Next();
        if (lex.Is(','))
          lex.Next();
        else if (!lex.Is(']'))
          lex.Expected("']'");
      }
      // The order of a set's elements has no meaning, so they are sorted: [akTop, akLeft] and
      // [akLeft, akTop] both give "[AKLEFT,AKTOP,". An empty set gives "[".
      std::sort(items.begin(), items.end());
      v.key = "[";
      for (const auto& i : items) v.key += i + ",";
      consume();
      return v;
    }
    case '(': {
      lex.Next();
      v.key = "(";
      while (!lex.Is(')')) {
        if (lex.kind() == Kind::End) lex.Expected("')'");
        const TFormValue item = ReadValue(lex, base, end, depth + 1);
        // The item's kind is part of the key, so a string never passes for an identifier with the
        // same bytes. Items stay in their written order, which counts in a list. Reading an item
        // moves `end`, and the closing bracket sets it for the whole list.
        v.key += std::to_string(static_cast<int>(item.kind)) + ":" + item.key + ":" +
                 std::to_string(static_cast<double>(item.number)) + ";";
      }
      consume();
      return v;
    }
    case '{': {
      const std::size_t open = Offset(lex, base);
      v.key = "{" + lex.ReadBinary();
      // ReadBinary leaves the lexer on the token after the "}".
      const std::size_t next = lex.kind() == Kind::End ? base.size() : Offset(lex, base);
      // The closing brace has been passed by now, so it is looked for backwards from the next
      // token. For "{00FF}", a line break and "end", the next token is at 8, the brace at 5, and
      // the value ends at 6.
      const std::size_t close = base.rfind('}', next);
      end = close == std::string_view::npos || close < open ? next : close + 1;
      return v;
    }
    case '<': {
      // A collection: compared by its text without blanks.
      const std::size_t open = Offset(lex, base);
      // The opening "<" raises the count to 1 on the first pass, so a ">" of a nested collection
      // does not end the outer one. Binary data is passed by ReadBinary, which already stands on
      // the following token; another Next would skip that one.
      int nesting = 0;
      for (;;) {
        if (lex.kind() == Kind::End) lex.Expected("'>'");
        if (lex.Is('<')) ++nesting;
        if (lex.Is('>') && --nesting == 0) break;
        if (lex.Is('{')) {
          lex.ReadBinary();
          continue;
        }
        lex.Next();
      }
      end = Offset(lex, base) + 1;
      // Layout is dropped, letter case is not: "<", "item", "Width = 50", "end>" on four lines
      // give "<itemWidth=50end>", and "WIDTH" would make another key.
      for (std::size_t i = open; i < end; ++i)
        if (static_cast<unsigned char>(base[i]) > ' ') v.key += base[i];
      lex.Next();
      return v;
    }
    default:
      lex.Expected("a value");
  }
}

// The parsed form: objects with their properties, and where each lies in the text.
struct Property {
  std::string name;  // as written
  // Half-open ranges in the parsed text; they stay those of the original whatever the rules do,
  // and mean nothing for an added property.
  std::size_t nameBegin = 0, nameEnd = 0, valueBegin = 0, valueEnd = 0;
  int line = 0;
  // Kept in step with `newValue` when a rule sets it, so the conditions of later rules see the new
  // value.
  TFormValue value;
  // What the rules made of it.
  bool deleted = false;
  std::string newName;   // empty: unchanged
  std::string newValue;  // empty: unchanged (the value text to write)
  bool added = false;    // a property a rule added (no place in the text)
  std::string currentName() const { return newName.empty() ? name : newName; }
};

// One object of the form. The parsed fields describe the text as it was; `newClass` and the marks
// in `properties` hold what the rules want, and currentClass gives later rules the combined view.
struct Object {
  std::string name, className;
  std::size_t classBegin = 0, classEnd = 0;
  std::size_t insertAt = 0;  // where an added property goes: after the last property, or the header
  std::string indent;        // of the header line
  std::string propertyIndent;
  std::string lineBreak = "\r\n";
  int line = 0;
  int depth = 0;
  std::string path;
  std::string newClass;
  std::vector<Property> properties;
  std::string currentClass() const { return newClass.empty() ? className : newClass; }
};

// A recursive descent over the form text that yields the objects in the order of their headers, a
// parent before its children. It serves for one Parse, which moves the result out.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text), lex_(text) {}

  std::vector<Object> Parse() {
    ParseObject(0, "");
    if (lex_.kind() != Kind::End) lex_.Error("text after the end of the root object: " + lex_.Describe());
    return std::move(objects_);
  }

 private:
  std::size_t LineStart(std::size_t at) const {
    while (at > 0 && text_[at - 1] != '\n' && text_[at - 1] != '\r') --at;
    return at;
  }
  std::size_t LineEnd(std::size_t at) const {
    while (at < text_.size() && text_[at] != '\n' && text_[at] != '\r') ++at;
    return at;
  }

  // Steps over a single break, be it CR, LF or CR LF, so that a blank line after it is left in
  // place.
  std::size_t AfterBreak(std::size_t at) const {
    if (at < text_.size() && text_[at] == '\r') ++at;
    if (at < text_.size() && text_[at] == '\n') ++at;
    return at;
  }

  // A keyword followed by "=" is a property that happens to bear that name, so "End = 5" does not
  // close the object.
  bool AtObjectOrEnd() const {
    const auto k = lex_.keyword();
    return k != TextLexer::Keyword::None && k != TextLexer::Keyword::Item && !lex_.NextIsEquals();
  }

  void ParseObject(int depth, const std::string& parentPath) {
    if (depth > streaming::kMaxNesting) lex_.Error("nested too deeply");
    if (!lex_.IsKeyword("object") && !lex_.IsKeyword("inherited") && !lex_.IsKeyword("inline"))
      lex_.Expected("'object', 'inherited' or 'inline'");
    const std::size_t header = Offset(lex_, text_);
    const std::size_t start = LineStart(header);
    // The object is kept by index because children append to the same vector while it is being
    // read, and a reference would dangle once the vector grows.
    const std::size_t index = objects_.size();
    objects_.emplace_back();
    {
      Object& o = objects_.back();
      o.indent = std::string(text_.substr(start, header - start));
      o.line = lex_.line();
      o.depth = depth;
    }
    lex_.Next();
    if (lex_.kind() != Kind::Ident) lex_.Expected("an object name or class name");
    std::string first(lex_.text());
    std::size_t firstBegin = Offset(lex_, text_);
    lex_.Next();
    // "object Button1: TButton" gives a name and a class. With a single identifier, as in "object
    // TButton", that one is the class and the name stays empty.
    std::string name, className = first;
    std::size_t classBegin = firstBegin;
    if (lex_.Is(':')) {
      lex_.Next();
      if (lex_.kind() != Kind::Ident) lex_.Expected("a class name");
      name = first;
      className = std::string(lex_.text());
      classBegin = Offset(lex_, text_);
      lex_.Next();
    }
    std::size_t headerEnd = classBegin + className.size();
    // The bracketed part of a header is passed over and stays in the text as written; the header
    // then ends after the "]".
    if (lex_.Is('[')) {
      lex_.Next();
      lex_.Next();
      if (!lex_.Is(']')) lex_.Expected("']'");
      headerEnd = Offset(lex_, text_) + 1;
      lex_.Next();
    }
    {
      Object& o = objects_[index];
      o.name = name;
      o.className = className;
      o.classBegin = classBegin;
      o.classEnd = classBegin + className.size();
      // An object without a name appears in the path by its class: an unnamed TLabel in Panel1 of
      // Form1 is "Form1.Panel1.TLabel".
      o.path = parentPath.empty() ? (name.empty() ? className : name)
                                  : parentPath + "." + (name.empty() ? className : name);
      const std::size_t lineEnd = LineEnd(headerEnd);
      const std::size_t breakEnd = AfterBreak(lineEnd);
      // The place for additions while the object has no property; each property read below moves
      // it on. The header's own line break is taken over for added lines, and the default stays
      // when the text ends without one.
      o.insertAt = breakEnd;
      if (breakEnd > lineEnd) o.lineBreak = std::string(text_.substr(lineEnd, breakEnd - lineEnd));
      o.propertyIndent = o.indent + "  ";
    }
    bool firstProperty = true;
    while (!AtObjectOrEnd()) {
      if (lex_.kind() != Kind::Ident) lex_.Expected("a property name, 'object' or 'end'");
      Property p;
      p.name = std::string(lex_.text());
      p.nameBegin = Offset(lex_, text_);
      p.nameEnd = p.nameBegin + p.name.size();
      p.line = lex_.line();
      lex_.Next();
      if (!lex_.Is('=')) lex_.Expected("'='");
      lex_.Next();
      if (lex_.kind() == Kind::End) lex_.Expected("a value");
      p.valueBegin = Offset(lex_, text_);
      p.value = ReadValue(lex_, text_, p.valueEnd);
      Object& o = objects_[index];
      // Added properties follow the indentation of the object's first one; without any, it is the
      // header's plus two blanks.
      if (firstProperty) {
        const std::size_t ls = LineStart(p.nameBegin);
        o.propertyIndent = std::string(text_.substr(ls, p.nameBegin - ls));
        firstProperty = false;
      }
      // Counted from the end of the value, not of the name, so that an addition lands after a
      // value of several lines.
      o.insertAt = AfterBreak(LineEnd(p.valueEnd));
      o.properties.push_back(std::move(p));
    }
    // A copy, since the recursion takes the path by reference and the vector holding the original
    // may move meanwhile.
    const std::string path = objects_[index].path;
    while (!(lex_.keyword() == TextLexer::Keyword::End && !lex_.NextIsEquals())) ParseObject(depth + 1, path);
    lex_.Next();
  }

  std::string_view text_;
  TextLexer lex_;
  std::vector<Object> objects_;
};

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// Tests the class as earlier rules left it: once a rule has made TFoo into TBar, a later rule for
// TFoo passes the object by and one for TBar takes it. FormRuleScopeHolds is the same test on bare
// names; a new scope must go into both.
bool ObjectInScope(const TFormRule& r, const Object& o) {
  switch (r.scope) {
    case TFormRule::Scope::Any:
      return true;
    case TFormRule::Scope::Root:
      return o.depth == 0;
    case TFormRule::Scope::Class:
      return SameAZ(o.currentClass(), r.qualifier);
    case TFormRule::Scope::Name:
      return !o.name.empty() && SameAZ(o.name, r.qualifier);
  }
  return false;
}

// A deleted property is gone for later rules, and a renamed one answers to its new name only.
bool PropertyMatches(const TFormRule& r, const Property& p) {
  if (p.deleted) return false;
  const std::string name = p.currentName();
  return HasWildcard(r.property) ? Wildcard(r.property, name) : SameAZ(r.property, name);
}

// Equality works on all kinds, and values of different kinds are unequal, so Ne holds between 5
// and '5'. The ordering operators need two numbers and fail on anything else.
bool Compare(const TFormValue& v, TFormCondition::Op op, const TFormValue& w) {
  using Op = TFormCondition::Op;
  switch (op) {
    case Op::Eq:
    case Op::In:
      return v == w;
    case Op::Ne:
      return !(v == w);
    default:
      break;
  }
  if (v.kind != TFormValue::Kind::Number || w.kind != TFormValue::Kind::Number) return false;
  switch (op) {
    case Op::Lt:
      return v.number < w.number;
    case Op::Le:
      return v.number <= w.number;
    case Op::Gt:
      return v.number > w.number;
    case Op::Ge:
      return v.number >= w.number;
    default:
      return false;
  }
}

bool Holds(const TFormCondition& c, const TFormValue& v) {
  return std::any_of(c.values.begin(), c.values.end(),
                     [&](const TFormValue& w) { return Compare(v, c.op, w); });
}

// The current value of a property (a Set by an earlier rule replaces it).
TFormValue CurrentValue(const Property& p) {
  return p.value;
}

// The conditions must all hold; a rule without any passes. An `all` condition looks at every live
// property the rule's pattern matches and fails when there is none. One that names a property
// looks at that one, and the rest look at `subject`. A missing property or a null subject makes
// the condition fail.
bool ConditionsHold(const TFormRule& r, const Object& o, const Property* subject) {
  for (const TFormCondition& c : r.conditions) {
    if (c.all) {
      bool any = false;
      for (const Property& p : o.properties)
        if (PropertyMatches(r, p)) {
          any = true;
          if (!Holds(c, CurrentValue(p))) return false;
        }
      if (!any) return false;
      continue;
    }
    const Property* target = subject;
    if (!c.property.empty()) {
      target = nullptr;
      for (const Property& p : o.properties)
        if (!p.deleted && SameAZ(p.currentName(), c.property)) target = &p;
    }
    if (!target || !Holds(c, CurrentValue(*target))) return false;
  }
  return true;
}

// The value written as the text writer lays it out after "key = " at `indent`.
std::string LaidOut(const std::string& key, const std::string& value, const std::string& indent,
                    const std::string& lineBreak, streaming::TextEncoding encoding) {
  // The value is sent through the codec inside a tiny form, text to binary and back, so it comes
  // out in the writer's own layout. The lines between header and "end" are the result, less their
  // two blanks. The first gets no indent, as the caller's text already has it; the others get
  // `indent` in front of whatever deeper indentation remains.
  const std::string wrapped = "object A: TA\r\n  " + key + " = " + value + "\r\nend\r\n";
  const streaming::TextStyle style{streaming::TextLayout::Designer, encoding, "\r\n"};
  const std::vector<std::string> lines =
      SplitLines(streaming::ObjectBinaryToText(streaming::ObjectTextToBinary(wrapped, encoding), style));
  std::string out;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    if (i > 1) out += lineBreak + indent;
    out += lines[i].substr(2);
  }
  return out;
}

struct Index {
  std::unordered_map<std::string, std::vector<int>> byName;  // upper-cased property path
  std::vector<int> others;                                   // wildcards, class changes, additions
};

// A batch rewrites many forms with one list: each thread keeps the last index while the
// list's form rules in the range are the same ones, ticked the same (the rules are held, so
// no other rule can take an address of theirs).
struct CachedIndex {
  std::vector<std::pair<std::shared_ptr<const TFormRule>, bool>> seen;
  int first = -1, last = -1;
  Index index;

  bool Same(const TCharactersList& rules, int from, int to) const {
    if (first != from || last != to) return false;
    size_t k = 0;
    for (int i = from; i < to; ++i) {
      const TCharacterItem& item = *rules.Items(i);
      if (!item.Form) continue;
      if (k == seen.size() || seen[k].first != item.Form || seen[k].second != item.Checked) return false;
      ++k;
    }
    return k == seen.size();
  }
};

// The reference points into this thread's cache and is good until the next call here that builds
// another index. A new index is completed before it replaces the old one, so an exception on the
// way leaves the cache whole.
const Index& IndexFor(const TCharactersList& rules, int from, int to) {
  FW_THREAD_LOCAL_OBJECT(CachedIndex, cached);
  if (cached.Same(rules, from, to)) return cached.index;
  CachedIndex fresh;
  fresh.first = from;
  fresh.last = to;
  for (int i = from; i < to; ++i) {
    const TCharacterItem& item = *rules.Items(i);
    if (!item.Form) continue;
    // Noted before the tick is looked at: an unticked rule is not indexed, but ticking it later
    // must make the cached index stale.
    fresh.seen.emplace_back(item.Form, item.Checked);
    if (!item.Checked) continue;
    const TFormRule& r = *item.Form;
    // These cannot be found by the name of a property the object has: a class change concerns
    // none, an addition is wanted just when the property is absent, and a pattern fits many names.
    // They are tried on each object.
    if (r.action == TFormRule::Action::ChangeClass || r.action == TFormRule::Action::Add ||
        HasWildcard(r.property))
      fresh.index.others.push_back(i);
    else
      fresh.index.byName[UpperAZ(r.property)].push_back(i);
  }
  cached = std::move(fresh);
  return cached.index;
}

}  // namespace

bool TFormValue::operator==(const TFormValue& o) const {
  if (kind != o.kind) return false;
  if (kind == Kind::Number) return number == o.number;
  return key == o.key;
}

// The text must be one value and nothing more; ReadFormValue accepts a rest and reports where the
// value ends.
TFormValue ParseFormValue(std::string_view text) {
  TextLexer lex(text);
  std::size_t end = 0;
  TFormValue v = ReadValue(lex, text, end);
  if (lex.kind() != Kind::End) lex.Error("text after the value: " + lex.Describe());
  return v;
}

// The lexer reads one token beyond the value, so what follows must begin with something it can
// read.
TFormValue ReadFormValue(std::string_view text, std::size_t& end) {
  TextLexer lex(text);
  end = 0;
  return ReadValue(lex, text, end);
}

std::vector<TFormObjectInfo> ReadFormObjects(std::string_view body) {
  std::vector<TFormObjectInfo> out;
  for (Object& o : Parser(body).Parse()) {
    TFormObjectInfo info;
    info.path = std::move(o.path);
    info.name = std::move(o.name);
    info.className = std::move(o.className);
    info.line = o.line;
    for (Property& p : o.properties) {
      std::string written;
      bool blank = false;
      // Each run of blanks and line breaks within the value becomes one blank, so a list over
      // three lines reads "( 'a' 'b')" in a report.
      for (std::size_t i = p.valueBegin; i < p.valueEnd; ++i) {
        const char c = body[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
          blank = true;
          continue;
        }
        if (blank && !written.empty()) written += ' ';
        blank = false;
        written += c;
      }
      info.properties.push_back({std::move(p.name), std::move(written), std::move(p.value), p.line});
    }
    out.push_back(std::move(info));
  }
  return out;
}

bool FormRuleScopeHolds(const TFormRule& rule, std::string_view className, std::string_view name, bool root) {
  switch (rule.scope) {
    case TFormRule::Scope::Any:
      return true;
    case TFormRule::Scope::Root:
      return root;
    case TFormRule::Scope::Class:
      return SameAZ(className, rule.qualifier);
    case TFormRule::Scope::Name:
      return !name.empty() && SameAZ(name, rule.qualifier);
  }
  return false;
}

bool FormRulePathMatches(const TFormRule& rule, std::string_view property) {
  return HasWildcard(rule.property) ? Wildcard(rule.property, property) : SameAZ(rule.property, property);
}

// Unticked form rules count too.
bool HasFormRules(const TCharactersList& rules) {
  for (int i = 0; i < rules.Count(); ++i)
    if (rules.Items(i)->Form) return true;
  return false;
}

std::string ApplyFormRules(std::string_view body, const TCharactersList& rules, int first, int last,
                           std::vector<TRuleChange>* changes, streaming::TextEncoding encoding) {
  // `last` may lie beyond the list and is cut to its length. With no ticked form rule in the range
  // the text goes back unparsed, so a malformed one raises nothing here.
  const Index& index = IndexFor(rules, first, std::min(last, rules.Count()));
  if (index.byName.empty() && index.others.empty()) return std::string(body);

  std::vector<Object> objects = Parser(body).Parse();
  bool changed = false;
  // Must be called for each change made: without it `changed` stays false and the old text is
  // returned. The list of changes is optional.
  const auto note = [&](int rule, const Object& o, const std::string& property, int line,
                        const std::string& what) {
    changed = true;
    if (changes) changes->push_back({rule, rules.Items(rule)->Title, o.path, property, line, what});
  };
  const auto fail = [&](int rule, const Object& o, const std::string& why) {
    throw EFormRewriteError("Rule " + Quoted(rules.Items(rule)->Title) + ": " + o.path + ": " + why);
  };

  for (Object& o : objects) {
    // The rules that may apply here, in list order; a rename adds those of the new name.
    std::set<int> pending(index.others.begin(), index.others.end());
    // Takes only rules after the one at work, so the rule numbers run strictly upwards, none runs
    // twice on an object and the loop ends. If rule 3 renames Foo to Bar and rules 1 and 5 are for
    // Bar, only 5 joins.
    const auto addFor = [&](const std::string& name, int after) {
      auto it = index.byName.find(UpperAZ(name));
      if (it == index.byName.end()) return;
      for (int r : it->second)
        if (r > after) pending.insert(r);
    };
    for (const Property& p : o.properties) addFor(p.name, -1);
    while (!pending.empty()) {
      const int ri = *pending.begin();
      pending.erase(pending.begin());
      const TFormRule& r = *rules.Items(ri)->Form;
      if (!ObjectInScope(r, o)) continue;
      switch (r.action) {
        case TFormRule::Action::ChangeClass:
          if (!ConditionsHold(r, o, nullptr) || o.currentClass() == r.value) break;
          o.newClass = r.value;
          note(ri, o, o.className, o.line, "class changed to " + r.value);
          break;
        case TFormRule::Action::Add: {
          // A property deleted by an earlier rule does not count as present, so a Delete followed
          // by an Add replaces it.
          const bool has = std::any_of(o.properties.begin(), o.properties.end(),
                                       [&](const Property& p) { return PropertyMatches(r, p); });
          if (has || !ConditionsHold(r, o, nullptr)) break;
          Property p;
          p.name = r.property;
          p.added = true;
          p.newValue = r.value;
          // The addition becomes a full property of the object: later rules can test, set, rename
          // or delete it.
          p.value = r.parsed;
          p.line = o.line;
          o.properties.push_back(std::move(p));
          note(ri, o, r.property, o.line, "added");
          addFor(r.property, ri);
          break;
        }
        default: {
          // The conditions are those of the object before this rule: deleting the first of
          // the Explicit sizes must not change what the others are compared with.
          std::vector<std::size_t> chosen;
          for (std::size_t k = 0; k < o.properties.size(); ++k)
            if (PropertyMatches(r, o.properties[k]) && ConditionsHold(r, o, &o.properties[k]))
              chosen.push_back(k);
          for (std::size_t k : chosen) {
            Property& p = o.properties[k];
            if (r.action == TFormRule::Action::Delete) {
              p.deleted = true;
              note(ri, o, p.currentName(), p.line, "deleted");
            } else if (r.action == TFormRule::Action::Set) {
              // An equal value keeps the form's own spelling: setting 1.0 where the text has 1
              // changes nothing and reports nothing.
              if (CurrentValue(p) == r.parsed) continue;
              p.newValue = r.value;
              p.value = r.parsed;
              note(ri, o, p.currentName(), p.line, "set");
            } else if (r.action == TFormRule::Action::Rename) {
              if (p.currentName() == r.value) continue;
              // Names are compared without case, leaving out the property itself, so a rename that
              // alters only the case goes through. Deleted properties do not clash. A clash raises
              // and ends the whole rewrite, with no text produced.
              for (const Property& q : o.properties)
                if (&q != &p && !q.deleted && SameAZ(q.currentName(), r.value))
                  fail(ri, o,
                       "renaming " + p.currentName() + " to " + r.value + " would give the object two of it");
              const std::string old = p.currentName();
              p.newName = r.value;
              note(ri, o, old, p.line, "renamed to " + r.value);
              addFor(r.value, ri);
            }
          }
        }
      }
    }
  }
  if (!changed) return std::string(body);

  // The edits, by offset: each replaces [begin, end) of the text.
  struct Edit {
    std::size_t begin, end;
    std::string text;
    // Settles edits that begin at the same offset: std::sort does not keep equal elements in
    // order, so without it the outcome would be undefined.
    int order;
  };
  std::vector<Edit> edits;
  int order = 0;
  const auto lineStart = [&](std::size_t at) {
    while (at > 0 && body[at - 1] != '\n' && body[at - 1] != '\r') --at;
    return at;
  };
  for (const Object& o : objects) {
    if (!o.newClass.empty()) edits.push_back({o.classBegin, o.classEnd, o.newClass, order++});
    std::string additions;
    for (const Property& p : o.properties) {
      if (p.added) {
        // Added by one rule and deleted by a later one: it was never in the text, so there is
        // nothing to take out.
        if (p.deleted) continue;
        additions += o.propertyIndent +
                     LaidOut(p.currentName(), p.newValue, o.propertyIndent, o.lineBreak, encoding) +
                     o.lineBreak;
        continue;
      }
      // Deletion comes before a new value or name, which are then moot. The edit runs from the
      // start of the property's first line through the break after its last, so no empty line
      // remains. That is possible only if nothing but blanks and tabs shares those lines, which is
      // checked first.
      if (p.deleted) {
        const std::size_t from = lineStart(p.nameBegin);
        std::size_t to = p.valueEnd;
        while (to < body.size() && (body[to] == ' ' || body[to] == '\t')) ++to;
        const bool aloneBefore = std::all_of(body.begin() + static_cast<std::ptrdiff_t>(from),
                                             body.begin() + static_cast<std::ptrdiff_t>(p.nameBegin),
                                             [](char c) { return c == ' ' || c == '\t'; });
        const bool aloneAfter = to == body.size() || body[to] == '\r' || body[to] == '\n';
        if (!aloneBefore || !aloneAfter)
          throw EFormRewriteError(
              "Line " + std::to_string(p.line) +
              ": the property shares its lines with other text, so a rule cannot take it out alone");
        if (to < body.size() && body[to] == '\r') ++to;
        if (to < body.size() && body[to] == '\n') ++to;
        edits.push_back({from, to, "", order++});
        continue;
      }
      if (!p.newValue.empty()) {
        const std::size_t ls = lineStart(p.nameBegin);
        const std::string indent(body.substr(ls, p.nameBegin - ls));
        const std::string key(p.currentName());
        // Written as the designer lays the value out; the key keeps the form's spelling.
        std::string written = LaidOut(key, p.newValue, indent, o.lineBreak, encoding);
        // Covers name and value together, so a property both renamed and set needs one edit. A
        // rename alone, below, replaces just the name and keeps the value's text as it was.
        edits.push_back({p.nameBegin, p.valueEnd, std::move(written), order++});
      } else if (!p.newName.empty()) {
        edits.push_back({p.nameBegin, p.nameEnd, p.newName, order++});
      }
    }
    // An empty range, so it inserts. An object's additions go in as one piece and keep the order
    // in which the rules made them.
    if (!additions.empty()) edits.push_back({o.insertAt, o.insertAt, additions, order++});
  }
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.order < b.order;
  });
  std::string out;
  out.reserve(body.size() + 256);
  // The first byte of the old text not yet dealt with. Renaming Left in "  Left = 8" to Top is the
  // edit [2, 6): two blanks are copied, "Top" is written, and copying resumes at 6 with " = 8".
  std::size_t at = 0;
  for (const Edit& e : edits) {
    if (e.begin < at) continue;  // inside a deleted property
    out.append(body.substr(at, e.begin - at));
    out += e.text;
    at = e.end;
  }
  out.append(body.substr(at));
  return out;
}
