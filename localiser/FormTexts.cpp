#include "localiser/FormTexts.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "localiser/WordText.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/FormKind.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Streams.h"

namespace {

const TTranslatableClassName* Registration(const TExtractRules& rules, const std::string& className) {
  for (const TTranslatableClassName& c : rules.Classes)
    if (rtl::SameText(c.ClassName, className)) return &c;
  return nullptr;
}

bool Lists(const TTranslatableClassName* reg, std::string_view prop) {
  if (!reg) return false;
  for (const std::string& p : reg->PropNames)
    if (rtl::SameText(p, prop)) return true;
  return false;
}

std::string Trimmed(std::string s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool IsTextValue(streaming::TValueType t) {
  return t == streaming::vaString || t == streaming::vaLString || t == streaming::vaWString ||
         t == streaming::vaUTF8String;
}

std::string ReadText(streaming::TReader& r) {
  const streaming::TValueType t = r.NextValue();
  if (t == streaming::vaString || t == streaming::vaLString) return r.ReadString();
  return rtl::Utf16ToAnsi(r.ReadWideString());
}

struct Property {
  std::string Name;
  bool IsList = false;
  std::vector<std::string> Texts;
};

struct Walker {
  const TExtractRules& rules;
  std::vector<TFormText>& out;
  std::string root;

  bool Skipped(const std::string& text) const {
    if (TrimBlanks(text).empty() || IsWholeNumber(text)) return true;
    for (const std::string& n : rules.NotTranslate)
      if (rtl::AnsiCompareText(n, text) == 0) return true;
    return false;
  }

  void Object(streaming::TReader& r, int depth, bool isRoot, bool insideComponent) {
    if (depth > streaming::kMaxNesting) r.Error(r.Position(), "objects nested too deeply");
    if ((r.PeekByte() & 0xF0) == 0xF0) {
      const std::uint8_t flags = r.ReadByte();
      if (flags & 2) r.ReadInteger();
    }
    const std::string className = r.ReadStr();
    const std::string objectName = r.ReadStr();
    if (isRoot) root = objectName;
    std::vector<Property> props;
    bool sized = false;
    while (!r.EndOfList()) {
      Property p;
      p.Name = r.ReadStr();
      if (rtl::SameText(p.Name, "Width") || rtl::SameText(p.Name, "Height")) sized = true;
      const streaming::TValueType t = r.NextValue();
      if (IsTextValue(t)) {
        p.Texts.push_back(ReadText(r));
        props.push_back(std::move(p));
      } else if (t == streaming::vaList) {
        // A string list: "Items.Strings" = ( ... ); anything else in it is not text.
        r.ReadValue();
        bool allText = true;
        while (!r.EndOfList()) {
          if (IsTextValue(r.NextValue()))
            p.Texts.push_back(ReadText(r));
          else {
            allText = false;
            r.SkipValue();
          }
        }
        r.ReadListEnd();
        const std::size_t dot = p.Name.rfind('.');
        if (allText && dot != std::string::npos && rtl::SameText(p.Name.substr(dot + 1), "Strings")) {
          p.Name = p.Name.substr(0, dot);
          p.IsList = true;
          props.push_back(std::move(p));
        }
      } else {
        r.SkipValue();
      }
    }
    r.ReadListEnd();

    const TTranslatableClassName* reg = isRoot ? Registration(rules, "TForm") : Registration(rules, className);
    if (!reg && (sized || insideComponent)) reg = Registration(rules, "TControl");
    for (const Property& p : props) {
      if (!Lists(reg, p.Name)) continue;
      for (const std::string& text : p.Texts) {
        if (Skipped(text)) continue;
        out.push_back({text, root, className, objectName, p.Name});
      }
    }
    while (!r.EndOfList()) Object(r, depth + 1, false, !isRoot);
    r.ReadListEnd();
  }
};

// The component stream inside the form file's bytes: a view into them for a binary form,
// else the stream made from the text, kept in `made`.
std::string_view StreamOf(std::string_view bytes, std::string& made) {
  const streaming::TFormClass form = streaming::ClassifyForm(bytes);
  if (form.kind == streaming::TFormFileKind::Resource) {
    if (!form.status.empty()) throw rtl::EReadError("Not a form file: " + form.status);
    return form.stream;
  }
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF)
    throw rtl::EReadError("Not a form file: the resource header is not of a form");
  if (form.kind == streaming::TFormFileKind::RawStream) return form.stream;
  made = streaming::ObjectTextToBinary(bytes);
  return made;
}

}  // namespace

const std::vector<TTranslatableClassName>& DefaultTranslatableClassNames() {
  static const std::vector<TTranslatableClassName> table = {
      {"TForm", {"Caption", "Hint"}},        {"TMenuItem", {"Caption", "Hint"}},
      {"TLabel", {"Caption", "Hint"}},       {"TMemo", {"Hint", "Lines"}},
      {"TButton", {"Caption", "Hint"}},      {"TCheckBox", {"Caption", "Hint"}},
      {"TRadioButton", {"Caption", "Hint"}}, {"TListBox", {"Items", "Hint"}},
      {"TComboBox", {"Caption", "Hint", "Items"}}, {"TGroupBox", {"Caption", "Hint"}},
      {"TRadioGroup", {"Caption", "Hint", "Items"}}, {"TPanel", {"Caption", "Hint"}},
      {"TBitBtn", {"Caption", "Hint"}},      {"TSpeedButton", {"Caption", "Hint"}},
      {"TStringGrid", {"Hint"}},             {"TDrawGrid", {"Hint"}},
      {"TImage", {"Hint"}},                  {"TScrollBox", {"Hint"}},
      {"TSaveDialog", {"Hint", "Title", "Filter"}}, {"TOpenDialog", {"Hint", "Title", "Filter"}},
      {"TControl", {"Caption", "Hint"}},
  };
  return table;
}

void ReadExtractRules(const std::string& FileName, TExtractRules& Rules) {
  std::string bytes;
  if (!rtl::ReadFileBytes(FileName, bytes))
    throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  rtl::TIniFile ini(FileName);
  rtl::TStringList lines;
  ini.ReadSectionValues("Not translate", lines);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Strings(i);
    const std::size_t eq = line.find('=');
    Rules.NotTranslate.push_back(eq == std::string::npos ? line : line.substr(eq + 1));
  }
  ini.ReadSectionValues("Translatable classes", lines);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Strings(i);
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    TTranslatableClassName c{Trimmed(line.substr(0, eq)), {}};
    std::string rest = line.substr(eq + 1);
    std::size_t start = 0;
    while (start <= rest.size()) {
      std::size_t comma = rest.find(',', start);
      if (comma == std::string::npos) comma = rest.size();
      const std::string name = Trimmed(rest.substr(start, comma - start));
      if (!name.empty()) c.PropNames.push_back(name);
      start = comma + 1;
    }
    bool replaced = false;
    for (TTranslatableClassName& existing : Rules.Classes)
      if (rtl::SameText(existing.ClassName, c.ClassName)) {
        existing.PropNames = c.PropNames;
        replaced = true;
      }
    // A new class goes in front of the catch-all, so that it is found first.
    if (!replaced) Rules.Classes.insert(Rules.Classes.end() - (Rules.Classes.empty() ? 0 : 1), std::move(c));
  }
}

std::vector<TFormText> ExtractFormTexts(std::string_view FormBytes, const TExtractRules& Rules) {
  std::string made;
  streaming::TReadOnlyMemoryStream input(StreamOf(FormBytes, made));
  streaming::TReader reader(input);
  reader.ReadSignature();
  std::vector<TFormText> texts;
  Walker walker{Rules, texts, {}};
  walker.Object(reader, 0, true, false);
  return texts;
}
