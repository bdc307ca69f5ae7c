#pragma once
// Which designer's form a file holds, told by its name, and so how its strings are encoded
// and how its text is laid out.
//
// A ".lfm" file (any letter case) is the .lfm designer's: UTF-8 strings, that designer's
// layout, LF line ends for a text that has none of its own. Any other name is the form
// designer's: ANSI strings (UTF-8 after a byte order mark, which the text parser reads as
// always), its layout, CR LF. A run may say that the form designer's files of its tree hold
// UTF-8 too (SetDesignerFormsEncoding), and which line ends a text made from a binary gets
// (SetNewTextLineEnd); a text form that is rewritten keeps its own line ends always.

#include <optional>
#include <string>
#include <string_view>

#include "platform/streaming/ObjectText.h"

namespace streaming {

// True for a name ending in ".lfm", compared without regard to letter case.
bool IsLfmFormName(std::string_view fileName);

// The encoding of the form designer's files in this process (Ansi unless set); .lfm files
// are always UTF-8. Meant for start-up, not to race with conversions on other threads.
void SetDesignerFormsEncoding(TextEncoding encoding);
// The line end of a text made where there is no original text ("\r\n" or "\n"); nothing
// gives each designer its own (CR LF, LF for .lfm).
void SetNewTextLineEnd(std::optional<std::string> lineEnd);

TextEncoding FormEncodingOf(std::string_view fileName);

// The style of the text of the form named fileName: its designer's layout and encoding, and
// the line ends of `original` (the file's text before, when it was a text form), else those
// set for new texts, else its designer's.
TextStyle FormTextStyle(std::string_view fileName, std::optional<std::string_view> original = std::nullopt);

// A rule's text (its lines, UTF-8 as the command line and the rules files give them) as a
// form of this encoding holds it, inside every quoted run: for a UTF-8 form the text as it
// is; for an ANSI form each string's characters in the code page, and a string that holds a
// character the page cannot hold with every character from 128 as "#n" (so the string reads
// as a wide string, as the designer writes it). Text outside quotes is left alone. A text
// that is no UTF-8 is taken as the code page's (the rules a desktop program saved): as it is
// for an ANSI form, in UTF-8 for a UTF-8 one. Raises rtl::EConvertError for a string whose
// only characters the page cannot hold lie between 128 and 255 (no text form can make it wide).
std::string RuleTextForForm(std::string_view utf8, TextEncoding encoding);

// A UTF-8 form's object stream ("TPF0" first) with its strings in the code page of the
// program's 8-bit texts: each 8-bit string the page holds becomes its bytes, a string with a
// character the page lacks a wide string; everything else stays. This is how a component
// tree of 8-bit texts (and the dictionaries matched against it) reads such a form. Raises
// rtl::EReadError for a string that is no UTF-8, rtl::EConvertError as RuleTextForForm does.
std::string AnsiStreamOfUtf8Form(std::string_view stream);

}  // namespace streaming
