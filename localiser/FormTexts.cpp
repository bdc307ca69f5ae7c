/*
 * Pulls the translatable texts out of a form file, binary or text. ExtractFormTexts first gets one
 * binary component stream from either kind, then a Walker goes through it object by object,
 * gathering text properties and keeping those that the extraction rules list for the object's
 * class. The stream is read forwards once, so values that are not wanted still have to be consumed
 * in their exact place. For a text form, a further pass over the source finds the line of each
 * text. The rules start from the built-in tables here, and ReadExtractRules adds to or replaces
 * them from an ini file.
 */
#include "localiser/FormTexts.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>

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
#include "platform/streaming/Unicode.h"

namespace {

// Exact match by name, letter case aside. The result points into rules.Classes, so it holds only
// while that vector is left unchanged.
const TTranslatableClassName* Registration(const TExtractRules& rules, const std::string& className) {
  for (const TTranslatableClassName& c : rules.Classes)
    if (rtl::SameText(c.ClassName, className)) return &c;
  return nullptr;
}

// The registration of the class whose name (without its "T") the class's name ends with,
// the longest such; the catch-all TControl and TForm aside.
const TTranslatableClassName* AncestorRegistration(const TExtractRules& rules, const std::string& className) {
  // Guesses the ancestor from the name, as a form file does not tell what a class derives from.
  // "TMySpeedButton" ends with both "Button" (6) and "SpeedButton" (11), and the longer one picks
  // TSpeedButton.
  const TTranslatableClassName* best = nullptr;
  std::size_t length = 0;
  for (const TTranslatableClassName& c : rules.Classes) {
    // Names under three characters would leave a stem of at most one letter, which far too many
    // class names end with.
    if (c.ClassName.size() < 3 || rtl::SameText(c.ClassName, "TControl") ||
        rtl::SameText(c.ClassName, "TForm"))
      continue;
    const std::string_view stem = std::string_view(c.ClassName).substr(1);
    if (className.size() > stem.size() && stem.size() > length &&
        rtl::SameText(std::string_view(className).substr(className.size() - stem.size()), stem)) {
      best = &c;
      length = stem.size();
    }
  }
  return best;
}

// In the collection rules ClassName holds the name of the collection property, such as "Columns",
// not that of a class.
const TTranslatableClassName* CollectionOf(const TExtractRules& rules, std::string_view name) {
  for (const TTranslatableClassName& c : rules.Collections)
    if (rtl::SameText(c.ClassName, name)) return &c;
  return nullptr;
}

// A null registration is allowed and lists nothing; Walker::Object relies on that for classes
// without rules.
bool Lists(const TTranslatableClassName* reg, std::string_view prop) {
  if (!reg) return false;
  for (const std::string& p : reg->PropNames)
    if (rtl::SameText(p, prop)) return true;
  return false;
}

std::string Trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Decides which values ReadText may be called for; the other kinds must be skipped by the caller.
bool IsTextValue(streaming::TValueType t) {
  return t == streaming::vaString || t == streaming::vaLString || t == streaming::vaWString ||
         t == streaming::vaUTF8String;
}

// One property with its texts: a single one for a plain string, one per line for a string list.
// Texts and Unheld run in parallel, and ReadText adds to both at once.
struct Property {
  std::string Name;
  bool IsList = false;
  std::vector<std::string> Texts;
  std::vector<std::string> Unheld;  // per text: its UTF-8 when the code page cannot hold it
  bool Collected = false;           // an item's text of a collection ("Columns.Caption")
};

// A text of the form in the code page of the dictionaries; the property's `Unheld` keeps its
// UTF-8 where the page cannot hold it (the command refuses it, or takes it with "?" under
// --lossy). A UTF-8 form's 8-bit strings are UTF-8; one that is not valid fails the form.
void ReadText(streaming::TReader& r, Property& p, streaming::TextEncoding encoding,
              const std::string& objectName) {
  // Taken before the value is read, so that an error points at its start and not behind it.
  const std::int64_t at = r.Position();
  const streaming::TValueType t = r.NextValue();
  const bool narrow = t == streaming::vaString || t == streaming::vaLString;
  std::string unheld;
  if (encoding == streaming::TextEncoding::Ansi) {
    // In an Ansi form an 8-bit string already holds code page bytes and is taken as it is. Only a
    // wide string is converted and so can lose characters, which the way back to UTF-16 shows.
    if (narrow) {
      p.Texts.push_back(r.ReadString());
    } else {
      const std::u16string wide = r.ReadWideString();
      std::string ansi = rtl::Utf16ToAnsi(wide);
      if (rtl::AnsiToUtf16(ansi) != wide) unheld = streaming::Utf16ToUtf8(wide);
      p.Texts.push_back(std::move(ansi));
    }
  } else {
    const std::string utf8 = narrow ? r.ReadString() : streaming::Utf16ToUtf8(r.ReadWideString());
    // Validity is checked before converting, because a malformed text would also fail the round
    // trip below and pass for one the code page merely cannot hold.
    if (streaming::FindInvalidUtf8(utf8) != std::string::npos)
      r.Error(at, objectName + "." + p.Name + " is not valid UTF-8");
    std::string ansi = rtl::Utf8ToAnsi(utf8);
    if (rtl::AnsiToUtf8(ansi) != utf8) unheld = utf8;
    p.Texts.push_back(std::move(ansi));
  }
  // Added even when empty, to keep Unheld at the same length as Texts; Object reads both with one
  // index.
  p.Unheld.push_back(std::move(unheld));
}

// Holds what stays the same over the whole walk, while Object calls itself for child objects. The
// rules and the output list are references and must outlive it; root is set by the outermost
// object and goes into the texts of every object below.
struct Walker {
  const TExtractRules& rules;
  std::vector<TFormText>& out;
  std::string root;
  streaming::TextEncoding encoding = streaming::TextEncoding::Ansi;

  // Texts not worth translating: blank ones, whole numbers, "-" as a menu separator if the rules
  // say so, and those on the NotTranslate list, letter case aside.
  bool Skipped(const std::string& text) const {
    if (TrimBlanks(text).empty() || IsWholeNumber(text)) return true;
    if (rules.SkipSeparators && text == "-") return true;
    for (const std::string& n : rules.NotTranslate)
      if (rtl::AnsiCompareText(n, text) == 0) return true;
    return false;
  }

  // Reads one object: an optional prefix, class name, object name, the properties up to an end
  // mark, then the child objects up to another. Which properties count depends on the class and on
  // whether a size was seen, so they are gathered first and judged after the last one. An object's
  // own texts thus come out before those of its children.
  void Object(streaming::TReader& r, int depth, bool isRoot, bool insideComponent) {
    // The recursion follows the nesting in the file, so its depth is bounded here before a deeply
    // nested file can use up the stack.
    if (depth > streaming::kMaxNesting) r.Error(r.Position(), "objects nested too deeply");
    // A byte from 0xF0 up is a prefix with flags in its low bits; anything else is already the
    // start of the class name, hence the peek. With 0xF2 the bit 2 is set and a number follows,
    // with 0xF1 none does. Leaving the number unread would shift everything after it.
    if ((r.PeekByte() & 0xF0) == 0xF0) {
      const std::uint8_t flags = r.ReadByte();
      if (flags & 2) r.ReadInteger();
    }
    const std::string className = r.ReadStr();
    const std::string objectName = r.ReadStr();
    if (isRoot) root = objectName;
    std::vector<Property> props;
    // Collection texts wait here until the class is known, since they count only for an object
    // that has a registration.
    std::vector<Property> collected;
    // A stored Width or Height is taken as the sign of a visual control, which may fall back to
    // the TControl rules below.
    bool sized = false;
    while (!r.EndOfList()) {
      Property p;
      p.Name = r.ReadStr();
      if (rtl::SameText(p.Name, "Width") || rtl::SameText(p.Name, "Height")) sized = true;
      const streaming::TValueType t = r.NextValue();
      if (IsTextValue(t)) {
        ReadText(r, p, encoding, objectName);
        props.push_back(std::move(p));
      } else if (t == streaming::vaList) {
        // A string list: "Items.Strings" = ( ... ); anything else in it is not text.
        r.ReadValue();
        // A list with something else among its strings is read to its end all the same, to keep
        // the stream in step, and then dropped as a whole.
        bool allText = true;
        while (!r.EndOfList()) {
          if (IsTextValue(r.NextValue()))
            ReadText(r, p, encoding, objectName);
          else {
            allText = false;
            r.SkipValue();
          }
        }
        r.ReadListEnd();
        // "Items.Strings" becomes "Items", the form in which the rules name string lists. A list
        // property with another ending is left out.
        const std::size_t dot = p.Name.rfind('.');
        if (allText && dot != std::string::npos && rtl::SameText(p.Name.substr(dot + 1), "Strings")) {
          p.Name = p.Name.substr(0, dot);
          p.IsList = true;
          props.push_back(std::move(p));
        }
      } else if (t == streaming::vaCollection && CollectionOf(rules, p.Name) != nullptr) {
        // Items of a collection: an optional order number, then the item's properties.
        const TTranslatableClassName* collection = CollectionOf(rules, p.Name);
        // Consumes the collection's opening mark, which NextValue only looked at.
        r.ReadValue();
        while (!r.EndOfList()) {
          const streaming::TValueType n = r.NextValue();
          // The order number carries no text, but it has to be read for the item's list to begin
          // where ReadListBegin expects it.
          if (n == streaming::vaInt8 || n == streaming::vaInt16 || n == streaming::vaInt32) r.ReadInteger();
          r.ReadListBegin();
          while (!r.EndOfList()) {
            Property item;
            item.Name = r.ReadStr();
            // The item is filtered here by the collection's own property list, so its texts need
            // no second check against the class rules later.
            if (IsTextValue(r.NextValue()) && Lists(collection, item.Name)) {
              ReadText(r, item, encoding, objectName);
              // Prefixed with the collection's name, as in "Columns.Title.Caption"; FindLines cuts
              // at the first dot to get the collection back.
              item.Name = p.Name + "." + item.Name;
              item.Collected = true;
              collected.push_back(std::move(item));
            } else {
              r.SkipValue();
            }
          }
          r.ReadListEnd();
        }
        r.ReadListEnd();
      } else {
        r.SkipValue();
      }
    }
    r.ReadListEnd();

    // The root is looked up as TForm whatever its class is called, since a form usually has a
    // class of its own. Other objects try their exact class, then a class name they end with, then
    // TControl if they have a size or sit inside another component. A "TFancyEdit" with a Width
    // thus ends up with TControl's properties under the default tables.
    const TTranslatableClassName* reg =
        isRoot ? Registration(rules, "TForm") : Registration(rules, className);
    if (!reg && !isRoot) reg = AncestorRegistration(rules, className);
    if (!reg && (sized || insideComponent)) reg = Registration(rules, "TControl");
    const auto common = [&](const std::string& name) {
      for (const std::string& c : rules.CommonProperties)
        if (rtl::SameText(c, name)) return true;
      return false;
    };
    // Without a registration the collected texts are dropped here, together with the object's
    // other texts.
    if (reg)
      props.insert(props.end(), std::make_move_iterator(collected.begin()),
                   std::make_move_iterator(collected.end()));
    for (const Property& p : props) {
      // Kept are properties listed for the class and, for an object with a registration, also the
      // common ones and the collection items already filtered above.
      if (!Lists(reg, p.Name) && !(reg && (common(p.Name) || p.Collected))) continue;
      for (std::size_t k = 0; k < p.Texts.size(); ++k) {
        if (Skipped(p.Texts[k])) continue;
        // One result per string, so a list of three lines gives three results under one property
        // name. The closing 0 is the line number, which FindLines fills in for a text form.
        out.push_back({p.Texts[k], root, className, objectName, p.Name, p.Unheld[k], 0});
      }
    }
    while (!r.EndOfList()) Object(r, depth + 1, false, !isRoot);
    // Closes the list of child objects, whose end mark is read even for an object without
    // children.
    r.ReadListEnd();
  }
};

// The component stream inside the form file's bytes: a view into them for a binary form,
// else the stream made from the text, kept in `made`.
std::string_view StreamOf(std::string_view bytes, std::string& made, streaming::TextEncoding encoding) {
  // The view returned points either into bytes or into made, so both must live as long as the
  // stream is read. For a binary form made stays empty, which the caller uses to tell the two
  // kinds apart.
  const streaming::TFormClass form = streaming::ClassifyForm(bytes);
  if (form.kind == streaming::TFormFileKind::Resource) {
    if (!form.status.empty()) throw rtl::EReadError("Not a form file: " + form.status);
    return form.stream;
  }
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF)
    throw rtl::EReadError("Not a form file: the resource header is not of a form");
  if (form.kind == streaming::TFormFileKind::RawStream) return form.stream;
  // Whatever is neither a resource nor a bare stream is taken as form text, and the conversion has
  // to make sense of it.
  made = streaming::ObjectTextToBinary(bytes, encoding);
  return made;
}

}  // namespace

const std::vector<TTranslatableClassName>& DefaultTranslatableCollections() {
  // List view and grid columns, status bar panels, header sections.
  static const std::vector<TTranslatableClassName> table = {
      {"Columns", {"Caption", "Title.Caption"}},
      {"Panels", {"Text"}},
      {"Sections", {"Text"}},
  };
  return table;
}

// TControl has to stay the last row: ReadExtractRules puts new classes in front of the last one to
// keep the catch-all at the end. String lists appear as "Items" or "Lines", without ".Strings", as
// the Walker shortens them.
const std::vector<TTranslatableClassName>& DefaultTranslatableClassNames() {
  static const std::vector<TTranslatableClassName> table = {
      {"TForm", {"Caption", "Hint"}},
      {"TMenuItem", {"Caption", "Hint"}},
      {"TLabel", {"Caption", "Hint"}},
      {"TMemo", {"Hint", "Lines"}},
      {"TButton", {"Caption", "Hint"}},
      {"TCheckBox", {"Caption", "Hint"}},
      {"TRadioButton", {"Caption", "Hint"}},
      {"TListBox", {"Items", "Hint"}},
      {"TComboBox", {"Caption", "Hint", "Items"}},
      {"TGroupBox", {"Caption", "Hint"}},
      {"TRadioGroup", {"Caption", "Hint", "Items"}},
      {"TPanel", {"Caption", "Hint"}},
      {"TBitBtn", {"Caption", "Hint"}},
      {"TSpeedButton", {"Caption", "Hint"}},
      {"TStringGrid", {"Hint"}},
      {"TDrawGrid", {"Hint"}},
      {"TImage", {"Hint"}},
      {"TScrollBox", {"Hint"}},
      {"TSaveDialog", {"Hint", "Title", "Filter"}},
      {"TOpenDialog", {"Hint", "Title", "Filter"}},
      {"TControl", {"Caption", "Hint"}},
  };
  return table;
}

void ReadExtractRules(const std::string& FileName, TExtractRules& Rules) {
  // The bytes serve just to find out whether the file can be read, so that an unreadable one
  // raises an error; the values themselves come through the ini object.
  std::string bytes;
  if (!rtl::ReadFileBytes(FileName, bytes))
    throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  rtl::TIniFile ini(FileName);
  rtl::TStringList lines;
  ini.ReadSectionValues("Not translate", lines);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Strings(i);
    const std::size_t eq = line.find('=');
    // The part after the first "=" is the text, so one holding a "=" itself stays whole: "1=a=b"
    // gives "a=b". A line without "=" is the text as it stands.
    Rules.NotTranslate.push_back(eq == std::string::npos ? line : line.substr(eq + 1));
  }
  // "Class=Prop1, Prop2" lines; a class named again takes the later line's properties.
  const auto readNames = [&](const char* section, std::vector<TTranslatableClassName>& into,
                             bool beforeLast) {
    ini.ReadSectionValues(section, lines);
    for (int i = 0; i < lines.Count(); ++i) {
      const std::string line = lines.Strings(i);
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      TTranslatableClassName c{Trimmed(line.substr(0, eq)), {}};
      const std::string rest = line.substr(eq + 1);
      // For "Caption, Hint" the first comma is at 7, giving "Caption" and from 8; no further comma
      // is found, so the rest gives "Hint" and from becomes 14, past the size of 13, which ends
      // the loop.
      for (std::size_t from = 0; from <= rest.size();) {
        std::size_t comma = rest.find(',', from);
        if (comma == std::string::npos) comma = rest.size();
        const std::string name = Trimmed(rest.substr(from, comma - from));
        // Empty names are left out, so "TFoo=" registers the class with no properties. That has an
        // effect: the class is then found by its own name and no longer falls back to a similar
        // class or TControl.
        if (!name.empty()) c.PropNames.push_back(name);
        from = comma + 1;
      }
      bool replaced = false;
      for (TTranslatableClassName& existing : into)
        if (rtl::SameText(existing.ClassName, c.ClassName)) {
          // The new list replaces the old one entirely, so a line for a built-in class must repeat
          // the properties it wants to keep.
          existing.PropNames = c.PropNames;
          replaced = true;
        }
      if (replaced) continue;
      if (beforeLast)
        into.insert(into.end() - (into.empty() ? 0 : 1), std::move(c));
      else
        into.push_back(std::move(c));
    }
  };
  // A new class goes in front of the catch-all, so that it is found first.
  readNames("Translatable classes", Rules.Classes, true);
  readNames("Translatable collections", Rules.Collections, false);
}

namespace {

// The lines of a text form where each text's property starts: from the line that declares
// its object ("object Name: ...", "inherited", "inline"), the first line before the next
// declaration that sets the property ("Caption =", "Items.Strings =", "Columns =" for the
// items of a collection). A text whose line is not found keeps 0.
void FindLines(std::string_view text, std::vector<TFormText>& texts) {
  // One element per source line, with indentation and a trailing CR removed. Blank lines stay as
  // empty elements, so that index + 1 is the line number an editor shows.
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    lines.push_back(first == std::string_view::npos ? std::string_view() : line.substr(first));
    at = end + 1;
  }
  // Returns the declared name, "Button1" for "object Button1: TButton", and an empty view for
  // other lines; callers use the emptiness as the test for a declaration.
  const auto declares = [](std::string_view line) {
    for (std::string_view word : {"object ", "inherited ", "inline "})
      if (line.size() > word.size() && rtl::SameText(line.substr(0, word.size()), word)) {
        std::string_view name = line.substr(word.size());
        return name.substr(0, name.find_first_of(": \t"));
      }
    return std::string_view();
  };
  std::unordered_map<std::string, std::size_t> declared;  // upper-cased object name -> line
  // emplace keeps the first declaration when a name occurs twice, so the texts of both objects are
  // looked for under the first.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (const std::string_view name = declares(lines[i]); !name.empty())
      declared.emplace(rtl::AnsiUpperCase(std::string(name)), i);
  for (TFormText& t : texts) {
    const auto at = declared.find(rtl::AnsiUpperCase(t.ObjectName));
    if (at == declared.end()) continue;
    const std::string property = t.PropertyName;
    // For "Columns.Title.Caption" this is "Columns"; for a name without a dot it equals the
    // property, and the extra comparison below is then left out.
    const std::string collection = property.substr(0, property.find('.'));
    // The search stops at the next declaration, because the lines from there on belong to another
    // object and may set a property of the same name.
    for (std::size_t i = at->second + 1; i < lines.size() && declares(lines[i]).empty(); ++i) {
      const std::string_view line = lines[i];
      const std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      std::string_view name = line.substr(0, eq);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
      // The Walker removed ".Strings" from list names, so both spellings are tried. Texts of
      // collection items get the line where the collection opens, not that of their own item.
      if (rtl::SameText(name, property) || rtl::SameText(name, property + ".Strings") ||
          (collection != property && rtl::SameText(name, collection))) {
        t.Line = static_cast<int>(i) + 1;
        break;
      }
    }
  }
}

}  // namespace

std::vector<TFormText> ExtractFormTexts(std::string_view FormBytes, const TExtractRules& Rules,
                                        streaming::TextEncoding Encoding) {
  // Declared ahead of the input stream because that stream may read from it; it must not be
  // changed or destroyed before the walk is over.
  std::string made;
  streaming::TReadOnlyMemoryStream input(StreamOf(FormBytes, made, Encoding));
  streaming::TReader reader(input);
  // The signature stands before the root object and has to be consumed first, as Object expects to
  // begin at a prefix or class name.
  reader.ReadSignature();
  std::vector<TFormText> texts;
  Walker walker{Rules, texts, {}, Encoding};
  // The walk starts at depth 0 with the root object and brings back the whole tree; a malformed
  // stream raises out of here, and no partial list is returned.
  walker.Object(reader, 0, true, false);
  if (!made.empty()) FindLines(FormBytes, texts);  // a text form: its lines are what people open
  return texts;
}
