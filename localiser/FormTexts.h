#pragma once
// The texts a localiser translates on a window, read straight from its form file (binary
// or text) without creating the window: the extraction of `dict extract`. No controls
// are made; the registry of translatable classes is used by class name.
//
// Which properties count: the class's registration (the default table below, in the
// registry's order, plus what a configuration adds). A form file names classes the
// program has no code for, so a class is matched by name: its own registration when it
// has one; else, when it is a control, the TControl registration ("Caption", "Hint").
// A class without a registration of its own counts as a control when the object stores
// Width or Height, or sits inside another component than the root; that leaves out the
// non-visual components (menus, timers, lists of images or actions), which stand at
// the root's level and store only Left and Top. The root object is the window and uses
// the TForm registration. A string-list property ("Items", "Lines") gives one text per
// item.

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/streaming/ObjectText.h"

// The default registrations of the localiser, by class name, in registration order
// (RegisterDefaultClasses makes the same calls with the classes themselves).
struct TTranslatableClassName {
  std::string ClassName;
  std::vector<std::string> PropNames;
};
const std::vector<TTranslatableClassName>& DefaultTranslatableClassNames();

struct TExtractRules {
  std::vector<TTranslatableClassName> Classes = DefaultTranslatableClassNames();
  // Texts never taken (compared ignoring letter case), as a NotTranslateList holds them.
  std::vector<std::string> NotTranslate;
};

// Adds what an lredit.ini-style file says: section "Not translate" (the text after the
// first "=" of each line is never taken) and section "Translatable classes" (each line
// "ClassName=Prop1,Prop2,..." registers the class or replaces its properties, as
// RegisterTranslatable does). A file that cannot be read raises rtl::EFOpenError.
void ReadExtractRules(const std::string& FileName, TExtractRules& Rules);

// One text found, with where the debug log would say it was met.
struct TFormText {
  std::string Text;  // ANSI code page, CR LF inside a text
  std::string ParentObject;  // the window's name
  std::string ClassObject;
  std::string ObjectName;
  std::string PropertyName;  // "Items" for every item of a list
};

// Every translatable text of the form in stream order (empty texts, numbers and the
// NotTranslate texts left out; a text may come more than once). Bytes: a form file
// (resource header and stream), a bare stream ("TPF0") or a text form. Encoding: the form's
// (streaming::FormEncodingOf its name); a UTF-8 form's texts come in the code page of the
// dictionaries. Raises rtl::EReadError for a damaged form, for a UTF-8 form's string that is
// no UTF-8 (a text form's names its line) and for a UTF-8 text it would take that the code
// page cannot hold (naming object and property).
std::vector<TFormText> ExtractFormTexts(std::string_view FormBytes, const TExtractRules& Rules,
                                        streaming::TextEncoding Encoding = streaming::TextEncoding::Ansi);
