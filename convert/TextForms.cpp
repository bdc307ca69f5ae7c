#include "convert/TextForms.h"

#include "platform/streaming/FormKind.h"

#include <algorithm>
#include <map>
#include <utility>

#include "convert/ConvertEngine.h"
#include "convert/FormRules.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/FormEncoding.h"
#include "platform/streaming/ObjectText.h"

namespace {

// What the text parser skips between tokens.
bool IsBlank(char c) {
  return c != 0 && static_cast<unsigned char>(c) <= ' ';
}

// One line of the body: where its text and its line break lie.
struct BodyLine {
  std::size_t begin = 0;
  std::size_t end = 0;       // end of the text, start of the line break
  std::size_t breakEnd = 0;  // end of the line break
};

// Split as SplitLines splits (CR, LF or CR LF; a break at the very end adds no line).
std::vector<BodyLine> LinesOf(std::string_view body) {
  std::vector<BodyLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\r' && body[i] != '\n') continue;
    const std::size_t textEnd = i;
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
    lines.push_back({start, textEnd, i + 1});
    start = i + 1;
  }
  if (start < body.size()) lines.push_back({start, body.size(), body.size()});
  return lines;
}

// Where each property the parser read can be taken out as whole lines.
class Extents {
 public:
  Extents(std::string_view body, const std::vector<BodyLine>& lines, streaming::TextEncoding encoding)
      : body_(body), lines_(lines) {
    for (const auto& e : streaming::TextPropertyExtents(body, encoding)) {
      const int first = LineOf(e.begin), last = LineOf(e.end - 1);
      // A later property beginning on the same line lies inside the first one (a collection
      // item's) or beside it, which makes the first one share its line.
      byFirstLine_.emplace(first, Span{last, Alone(e, first, last)});
    }
  }

  // The number of lines the property beginning at this line takes.
  int operator()(int line) const {
    auto it = byFirstLine_.find(line);
    if (it == byFirstLine_.end())
      throw EFormRewriteError("Line " + std::to_string(line + 1) +
                              ": no property assignment begins this line, so a rule cannot take it out");
    if (!it->second.alone)
      throw EFormRewriteError("Line " + std::to_string(line + 1) +
                              ": the property shares its lines with other text, so a rule cannot take it "
                              "out alone");
    return it->second.last - line + 1;
  }

 private:
  struct Span {
    int last;
    bool alone;  // nothing but the property on its lines
  };

  int LineOf(std::size_t offset) const {
    auto it = std::upper_bound(lines_.begin(), lines_.end(), offset,
                               [](std::size_t o, const BodyLine& l) { return o < l.begin; });
    return static_cast<int>(it - lines_.begin()) - 1;
  }

  bool Alone(const streaming::TextPropertyExtent& e, int first, int last) const {
    const BodyLine& head = lines_[static_cast<std::size_t>(first)];
    for (std::size_t p = head.begin; p < e.begin; ++p)
      if (!IsBlank(body_[p])) return false;
    const BodyLine& tail = lines_[static_cast<std::size_t>(last)];
    for (std::size_t p = e.end; p < tail.end; ++p)
      if (!IsBlank(body_[p])) return false;
    return true;
  }

  std::string_view body_;
  const std::vector<BodyLine>& lines_;
  std::map<int, Span> byFirstLine_;
};

std::string Joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    text += lines[i];
    text += "\r\n";
  }
  return text;
}

// The lines that replace a property, as the text writer writes them one level below the
// root, moved to the replaced property's indent. Lines that do not read as property
// assignments are kept as they are; the check of the whole result then gives the reason.
std::vector<std::string> WrittenAt(const std::vector<std::string>& replacement, std::string_view indent,
                                   const streaming::TextStyle& style) {
  std::vector<std::string> lines;
  try {
    const std::string wrapped = "object A: TA\r\n" + Joined(replacement, 0, replacement.size()) + "end\r\n";
    const streaming::TextStyle written{style.layout, style.encoding, "\r\n"};
    lines = SplitLines(
        streaming::ObjectBinaryToText(streaming::ObjectTextToBinary(wrapped, style.encoding), written));
  } catch (const rtl::EReadError&) {
    std::vector<std::string> raw = replacement;
    raw.front().insert(0, indent);
    return raw;
  }
  std::vector<std::string> moved;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i)
    moved.push_back(std::string(indent) + lines[i].substr(2));
  return moved;
}

}  // namespace

TFormKind FormKindOf(std::string_view bytes) {
  const streaming::TFormClass c = streaming::ClassifyForm(bytes);
  if (c.IsBinary()) return TFormKind::Binary;
  return c.kind == streaming::TFormFileKind::Text ? TFormKind::Text : TFormKind::Neither;
}

void RaiseNotAFormFile() {
  throw rtl::EReadError(
      "Stream read error at byte 0: not a form file of either kind (a binary form begins with the resource "
      "header FF 0A 00, a text form with 'object', 'inherited' or 'inline')");
}

std::string_view TextFormBody(std::string_view bytes) {
  return bytes.substr(0, streaming::kUtf8ByteOrderMark.size()) == streaming::kUtf8ByteOrderMark
             ? bytes.substr(streaming::kUtf8ByteOrderMark.size())
             : bytes;
}

namespace {

// The rewritten form must still read: whole, mark included (a form marked as UTF-8 must hold
// UTF-8, as the binary conversion checks), in the form's encoding.
void CheckReads(std::string_view bytes, streaming::TextEncoding encoding) {
  try {
    (void)streaming::ObjectTextToBinary(bytes, encoding);
  } catch (const rtl::EReadError& e) {
    throw EFormRewriteError(std::string("The rewritten form does not read: ") + e.what());
  }
}

TTextFormRewrite RewriteByScan(std::string_view bytes, const TCharactersList& rules, TRuleRange range,
                               const streaming::TextStyle& style, std::vector<TRuleChange>* changes) {
  // The parser reads the text after the byte order mark; the mark goes back unchanged.
  const std::string_view body = TextFormBody(bytes);
  const std::string_view mark = bytes.substr(0, bytes.size() - body.size());
  const std::vector<BodyLine> lines = LinesOf(body);
  const Extents extents(body, lines, style.encoding);

  TTextFormRewrite rewrite;
  rewrite.before.reserve(lines.size());
  for (const auto& l : lines) rewrite.before.emplace_back(body.substr(l.begin, l.end - l.begin));
  std::vector<TScannedLine> scanned = ScanRules(rewrite.before, rules, std::cref(extents), range, changes);

  // No rule touched a line: the file stays as it is, and it has been read once already.
  const bool untouched = scanned.size() == lines.size() &&
                         std::all_of(scanned.begin(), scanned.end(),
                                     [n = 0](const TScannedLine& l) mutable { return l.source == n++; });
  if (untouched) {
    rewrite.after = rewrite.before;
    rewrite.bytes = std::string(bytes);
    return rewrite;
  }

  std::string out(mark);
  out.reserve(bytes.size() + 64);
  for (std::size_t i = 0; i < scanned.size();) {
    const TScannedLine& line = scanned[i];
    if (line.source >= 0) {
      const BodyLine& l = lines[static_cast<std::size_t>(line.source)];
      out.append(body.substr(l.begin, l.breakEnd - l.begin));
      rewrite.after.push_back(std::move(scanned[i].text));
      ++i;
      continue;
    }
    // The lines one replacement put there, from its key line on.
    std::size_t j = i;
    std::vector<std::string> replacement;
    while (j < scanned.size() && scanned[j].source < 0 && scanned[j].replaces == line.replaces)
      replacement.push_back(std::move(scanned[j++].text));
    const BodyLine& replaced = lines[static_cast<std::size_t>(line.replaces)];
    const std::string_view text = body.substr(replaced.begin, replaced.end - replaced.begin);
    const std::string_view indent = text.substr(0, text.find_first_not_of(" \t"));
    std::string_view lineBreak = body.substr(replaced.end, replaced.breakEnd - replaced.end);
    if (lineBreak.empty()) lineBreak = streaming::LineEndOf(body);  // the form's own
    for (auto& written : WrittenAt(replacement, indent, style)) {
      out += written;
      out += lineBreak;
      rewrite.after.push_back(std::move(written));
    }
    i = j;
  }

  CheckReads(out, style.encoding);
  rewrite.bytes = std::move(out);
  return rewrite;
}

}  // namespace

const TCharactersList& RulesInEncoding(const TCharactersList& rules, streaming::TextEncoding encoding,
                                       TCharactersList& storage) {
  auto plain = [](const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  // What a rule writes into the form: the lines of a replace rule, the value a form rule sets
  // or adds.
  auto writes = [](const TCharacterItem& rule) {
    return rule.Form &&
           (rule.Form->action == TFormRule::Action::Set || rule.Form->action == TFormRule::Action::Add);
  };
  bool allPlain = true;
  for (int i = 0; i < rules.Count() && allPlain; ++i) {
    const TCharacterItem& rule = *rules.Items(i);
    for (const std::string& line : rule.Lines) allPlain = allPlain && plain(line);
    if (writes(rule)) allPlain = allPlain && plain(rule.Form->value);
  }
  if (allPlain) return rules;
  storage.Clear();
  for (int i = 0; i < rules.Count(); ++i) {
    auto copy = std::make_unique<TCharacterItem>(*rules.Items(i));
    // The lines at once, so that a string joined across them by "+" is one string.
    std::string joined;
    for (std::size_t k = 0; k < copy->Lines.size(); ++k) joined += (k ? "\n" : "") + copy->Lines[k];
    std::string converted = streaming::RuleTextForForm(joined, encoding);
    for (std::string& line : copy->Lines) {
      const std::size_t end = std::min(converted.find('\n'), converted.size());
      line = converted.substr(0, end);
      converted.erase(0, end + 1);
    }
    if (writes(*copy) && !plain(copy->Form->value)) {
      auto form = std::make_shared<TFormRule>(*copy->Form);
      form->value = streaming::RuleTextForForm(form->value, encoding);
      copy->Form = std::move(form);
    }
    storage.Add(std::move(copy));
  }
  return storage;
}

TTextFormRewrite RewriteTextForm(std::string_view bytes, const TCharactersList& rules,
                                 const streaming::TextStyle& style, std::vector<TRuleChange>* changes) {
  if (!HasFormRules(rules)) return RewriteByScan(bytes, rules, {}, style, changes);
  TTextFormRewrite rewrite;
  rewrite.before = SplitLines(TextFormBody(bytes));
  std::string current(bytes);
  for (const TRuleRange& run : RuleRuns(rules)) {
    if (!run.form) {
      current = RewriteByScan(current, rules, run, style, changes).bytes;
      continue;
    }
    const std::string_view body = TextFormBody(current);
    const std::string mark(current.substr(0, current.size() - body.size()));
    current = mark + ApplyFormRules(body, rules, run.first, run.last, changes, style.encoding);
  }
  if (current != bytes) CheckReads(current, style.encoding);
  rewrite.after = SplitLines(TextFormBody(current));
  rewrite.bytes = std::move(current);
  return rewrite;
}
