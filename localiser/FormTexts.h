#pragma once
// The texts a localiser translates on a window, read straight from its form file (binary
// or text) without creating the window: the extraction of `dict extract`. No controls
// are made; the registry of translatable classes is used by class name.
//
// Which properties count: the class's registration (the default table below, in the
// registry's order, plus what a configuration adds). A form file names classes the
// program has no code for, so a class is matched by name: its own registration when it
// has one; else that of the registered class its name ends with (TCheckListBox and
// TDBListBox are list boxes, TDBComboBox a combo box: a derived class keeps its
// ancestor's name, which is all the form tells); else, when it is a control, the TControl
// registration ("Caption", "Hint").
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

// Collection properties whose items hold texts ("Columns = <item Caption = ... end>"): the
// collection's property name and its items' text properties.
const std::vector<TTranslatableClassName>& DefaultTranslatableCollections();

struct TExtractRules {
  std::vector<TTranslatableClassName> Classes = DefaultTranslatableClassNames();
  // Texts never taken (compared ignoring letter case), as a NotTranslateList holds them.
  std::vector<std::string> NotTranslate;
  // Taken from every object that has a registration (its own, an ancestor's or the
  // control's), beside the registered properties: a labelled edit's label and the grey
  // hint of an edit or a combo box.
  std::vector<std::string> CommonProperties = {"EditLabel.Caption", "TextHint"};
  // Collections taken from every object that has a registration; the texts are named
  // "Collection.Property" (PropertyName "Columns.Caption").
  std::vector<TTranslatableClassName> Collections = DefaultTranslatableCollections();
  // A menu separator ("-") is no text to translate.
  bool SkipSeparators = true;
};

// Adds what an lredit.ini-style file says: section "Not translate" (the text after the
// first "=" of each line is never taken) and section "Translatable classes" (each line
// "ClassName=Prop1,Prop2,..." registers the class or replaces its properties, as
// RegisterTranslatable does) and section "Translatable collections" (each line
// "Collection=Prop1,..." takes those properties of the items of every collection of that
// name, or replaces the properties of a known one). A file that cannot be read raises
// rtl::EFOpenError.
void ReadExtractRules(const std::string& FileName, TExtractRules& Rules);

// One text found, with where the debug log would say it was met.
struct TFormText {
  std::string Text;          // ANSI code page, CR LF inside a text
  std::string ParentObject;  // the window's name
  std::string ClassObject;
  std::string ObjectName;
  std::string PropertyName;  // "Items" for every item of a list
  // The text as the form has it (UTF-8) when the code page cannot hold it (Text then has
  // "?" for what it lacks); empty otherwise.
  std::string Unheld;
  // A text form's line (1-based) that sets the property (the list's or collection's first
  // line for their items); 0 for a binary form, or where it was not found.
  int Line = 0;
};

// Every translatable text of the form in stream order (empty texts, numbers and the
// NotTranslate texts left out; a text may come more than once). Bytes: a form file
// (resource header and stream), a bare stream ("TPF0") or a text form. Encoding: the form's
// (streaming::FormEncodingOf its name); a UTF-8 form's texts come in the code page of the
// dictionaries (`Unheld` keeps the UTF-8 of a text the page cannot hold). Raises
// rtl::EReadError for a damaged form and for a UTF-8 form's string that is no UTF-8 (a text
// form's names its line).
std::vector<TFormText> ExtractFormTexts(std::string_view FormBytes, const TExtractRules& Rules,
                                        streaming::TextEncoding Encoding = streaming::TextEncoding::Ansi);
