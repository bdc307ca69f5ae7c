/*
 * Turns rule changes into text for reports and into edits of the unit beside a form. ClassChanges
 * picks the class changes out of a form's rule changes, UnitOf finds the unit by probing the disk,
 * and ChangeUnitDeclarations applies those changes to a copy of the unit's text. Nothing here
 * writes a file: the edited text goes back to the caller. JsonString and Diagnostic stand apart
 * from that path and only build strings.
 */
#include "cli/ConvertReport.h"

#include <cstdio>

#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Files.h"

namespace cli {

namespace {

// The length of the UTF-8 sequence at `i`, or 0 when it is not one.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14,
  // so three. A continuation byte such as 0x80 fits no case and gives 0.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
  return n;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Folds ASCII letters only, whatever the locale; other bytes must be equal.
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

// Which bytes of a unit are code: not inside a comment ({...}, (*...*), //...) or a string.
std::vector<bool> CodeMask(std::string_view t) {
  std::vector<bool> code(t.size(), true);
  for (std::size_t i = 0; i < t.size();) {
    std::size_t end = i;
    if (t[i] == '{') {
      end = t.find('}', i);
      end = end == std::string_view::npos ? t.size() : end + 1;
    } else if (t.substr(i, 2) == "(*") {
      end = t.find("*)", i + 2);
      end = end == std::string_view::npos ? t.size() : end + 2;
    } else if (t.substr(i, 2) == "//") {
      // The line break itself stays code; an unclosed comment of the other two kinds masks
      // everything to the end.
      end = t.find_first_of("\r\n", i);
      end = end == std::string_view::npos ? t.size() : end;
    } else if (t[i] == '\'') {
      // A doubled quote needs no case of its own: 'it''s' is masked as two strings that touch. A
      // line break also ends a string, so an unclosed quote cannot mask the lines after it.
      end = t.find_first_of("'\r\n", i + 1);
      end = end == std::string_view::npos ? t.size() : end + 1;
    } else {
      ++i;
      continue;
    }
    for (std::size_t k = i; k < end; ++k) code[k] = false;
    i = end;
  }
  return code;
}

}  // namespace

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      ++i;
      continue;
    }
    if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
      ++i;
      continue;
    }
    const std::size_t n = Utf8Length(s, i);
    if (n == 0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
      ++i;
      continue;
    }
    out.append(s.substr(i, n));
    i += n;
  }
  return out + "\"";
}

FW_GCC12_BUG105329_BEGIN
std::string Diagnostic(const std::string& shownFile, const TRuleChange& change) {
  std::string line = shownFile;
  if (change.line > 0) line += ":" + std::to_string(change.line);
  line += ": rule \"" + change.title + "\": ";
  if (!change.objectPath.empty()) line += change.objectPath + ": ";
  return line + change.property + " " + change.what;
}
FW_GCC12_BUG105329_END

std::string UnitOf(const std::string& form) {
  const std::string name = rtl::ExtractFileName(form);
  const std::size_t dot = name.rfind('.');
  // Only the file name is searched, so a dot in a folder name does not count. A name without a
  // dot, or with its only dot in front, has no unit.
  if (dot == std::string::npos || dot == 0) return {};
  const std::string base = rtl::ExtractFilePath(form) + name.substr(0, dot);
  for (const char* ext : {".pas", ".PAS", ".Pas"})
    if (rtl::FileExists(base + ext)) return base + ext;
  return {};
}

std::vector<TUnitChange> ClassChanges(const std::vector<TRuleChange>& changes) {
  static const std::string kPrefix = "class changed to ";
  std::vector<TUnitChange> out;
  for (const TRuleChange& c : changes) {
    // The wording of the change is the only mark of a class change, so this prefix must stay in
    // step with the text the rules produce.
    if (c.what.rfind(kPrefix, 0) != 0) continue;
    const std::size_t dot = c.objectPath.rfind('.');
    // The root is the form's own class, declared as "TForm1 = class(TForm)": not a field.
    if (dot == std::string::npos) continue;
    // For such a change `property` holds the old class. "Form1.Panel1.Button1" gives the object
    // "Button1"; the unit name is left empty here.
    out.push_back({{}, c.objectPath.substr(dot + 1), c.property, c.what.substr(kPrefix.size())});
  }
  return out;
}

std::string ChangeUnitDeclarations(std::string_view unit, const std::vector<TUnitChange>& changes,
                                   std::vector<TUnitChange>& missing) {
  std::string text(unit);
  for (const TUnitChange& change : changes) {
    // Built anew for each change, since a replacement of another length shifts every offset after
    // it.
    const std::vector<bool> code = CodeMask(text);
    bool found = false;
    // "Name", blanks, ":", blanks, "Class", blanks, ";" with whole words at both ends.
    for (std::size_t at = 0; at + change.object.size() <= text.size(); ++at) {
      if (!code[at] || !SameAZ(std::string_view(text).substr(at, change.object.size()), change.object))
        continue;
      // Keeps "Button1" from matching the tail of "MyButton1"; the test at the class end likewise
      // leaves "TButtonEx" alone when "TButton" is sought.
      if (at > 0 && IsNameChar(text[at - 1])) continue;
      std::size_t p = at + change.object.size();
      while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
      if (p >= text.size() || text[p] != ':') continue;
      ++p;
      while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
      const std::size_t classAt = p;
      if (!SameAZ(std::string_view(text).substr(classAt, change.from.size()), change.from)) continue;
      p = classAt + change.from.size();
      if (p < text.size() && IsNameChar(text[p])) continue;
      while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
      if (p >= text.size() || text[p] != ';' || !code[classAt] || !code[p]) continue;
      text.replace(classAt, change.from.size(), change.to);
      found = true;
      // Only the first matching declaration is changed for each entry.
      break;
    }
    if (!found) missing.push_back(change);
  }
  return text;
}

}  // namespace cli
