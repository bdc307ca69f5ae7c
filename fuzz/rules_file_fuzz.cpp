// The project rules file's reader on any text: it reads the rules or names the line it cannot
// read; rules it read apply to a form without any other error, and come back the same when
// written out and read again.

#include <stdexcept>
#include <string>

#include "convert/ConvertEngine.h"
#include "convert/RulesFile.h"
#include "convert/TextForms.h"
#include "fuzz/FuzzSupport.h"

namespace {

const char* const kForm =
    "object Form1: TForm1\r\n  Caption = 'Main'\r\n  Font.Name = 'MS Sans Serif'\r\n"
    "  object Button1: TButton\r\n    Tag = 3\r\n    Flat = True\r\n  end\r\n"
    "  object Panel1: TPanel\r\n    ExplicitLeft = 0\r\n    Items.Strings = (\r\n      'a')\r\n  "
    "end\r\nend\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TCharactersList rules;
  try {
    ParseRulesFile(fuzz::bytes(data, size), "fuzz.rules", rules);
  } catch (const ERulesFileError&) {
    return 0;
  }
  (void)fuzz::expectOwnErrors([&] { (void)RewriteTextForm(kForm, rules); });
  TCharactersList again;
  try {
    ParseRulesFile(WriteRulesFile(rules), "again.rules", again);
  } catch (const ERulesFileError& e) {
    fuzz::fail(std::string("the rules written out do not read: ") + e.what());
  }
  if (again.Count() != rules.Count()) fuzz::fail("the rules written out read as another number of rules");
  return 0;
}
