// The texts of a form file of any content (binary, bare stream or text), as dict extract
// reads them.
#include "fuzz/FuzzSupport.h"
#include "localiser/FormTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TExtractRules rules;
  fuzz::expectOwnErrors([&] {
    for (const TFormText& t : ExtractFormTexts(fuzz::bytes(data, size), rules))
      if (t.Text.empty()) fuzz::fail("an empty text was extracted");
  });
  return 0;
}
