// The form rules on any text form: the rules of every kind either rewrite it into a form that
// reads, or refuse it with one of the program's own errors.

#include <string>

#include "convert/ConvertEngine.h"
#include "convert/RulesFile.h"
#include "convert/TextForms.h"
#include "fuzz/FuzzSupport.h"
#include "platform/streaming/ObjectText.h"

namespace {

const TCharactersList& Rules() {
  static const TCharactersList* rules = [] {
    auto* list = new TCharactersList;
    ParseRulesFile(
        "delete *.Explicit* where all = 0\n"
        "set *.Font.Name = 'Tahoma' where in ('MS Sans Serif', 'Arial')\n"
        "rename @Button1.Caption to Hint where Tag > 1\n"
        "class TButton to TBitBtn\n"
        "add TPanel.Caption = ('a' 'b')\n"
        "delete ^.Left\n"
        "key-replace anywhere \"TOP\"\n  | 1\n",
        "fuzz", *list);
    return list;
  }();
  return *rules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::bytes(data, size);
  TTextFormRewrite rewrite;
  if (!fuzz::expectOwnErrors([&] { rewrite = RewriteTextForm(text, Rules()); })) return 0;
  if (!fuzz::expectOwnErrors([&] { (void)streaming::ObjectTextToBinary(TextFormBody(rewrite.bytes)); }))
    fuzz::fail("the rewritten form does not read:\n" + rewrite.bytes);
  return 0;
}
