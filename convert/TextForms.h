#pragma once
// Form files of both kinds, told apart by their content, and the rules applied to a text
// form as a text form.
//
// A text form is rewritten line by line with the scan of ApplyRules (same keys, matching,
// order, re-scanning of replacement lines and loop bound), but it is never laid out anew:
// - a deleted property takes exactly the lines the text parser reads it from (its first
//   line to its last), whatever the layout around it;
// - a replaced property is written as our text writer writes a property at that place:
//   the indent of its first line, the key as the rule gives it, the new value;
// - every other line keeps its bytes: its line break (CR LF, LF or CR), the byte order
//   mark, the final line break or its absence, the encoding.
// The result must read as a form, or the file fails with the reason the parser gives.

#include <string>
#include <string_view>
#include <vector>

#include "convert/CharLo.h"
#include "platform/streaming/ObjectText.h"

// By the one classifier of the codec (platform/streaming/FormKind.h).
enum class TFormKind {
  Binary,  // the resource header FF 0A 00, or a bare stream ("TPF0")
  Text,    // an optional UTF-8 byte order mark and blanks, then object, inherited or inline
  Neither,
};

TFormKind FormKindOf(std::string_view bytes);

// Raises the read error of a file that is no form file of either kind.
[[noreturn]] void RaiseNotAFormFile();

// A text form's bytes without the UTF-8 byte order mark, when it has one.
std::string_view TextFormBody(std::string_view bytes);

struct TTextFormRewrite {
  std::string bytes;                // the new file, byte order mark included
  std::vector<std::string> before;  // the lines as read (without their line breaks)
  std::vector<std::string> after;   // the lines as they will be written
};

// The text form's bytes rewritten by the ticked rules. Raises EFormRewriteError or the
// parser's rtl::EReadError when the form cannot be rewritten into a form that reads.
// `style` is the form's (streaming/FormEncoding.h): its encoding reads the strings, its
// layout writes a replaced property; its line end is not used (every line keeps its own).
// Form rules (FormRules.h) run in their place in the list; `changes` gets what the rules did.
struct TRuleChange;
TTextFormRewrite RewriteTextForm(std::string_view bytes, const TCharactersList& rules,
                                 const streaming::TextStyle& style = {},
                                 std::vector<TRuleChange>* changes = nullptr);

// The rules with the texts of their lines as a form of this encoding holds them
// (streaming::RuleTextForForm): `rules` itself when no line holds a byte from 128, else a
// copy made in `storage`.
const TCharactersList& RulesInEncoding(const TCharactersList& rules, streaming::TextEncoding encoding,
                                       TCharactersList& storage);
