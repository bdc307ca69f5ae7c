// A form file as the converter handles it: ResourceToText, then TextToResource of that
// text. When the text converts back, the written file must read as the same text (a text
// that does not convert back fails with an error, and the converter leaves the file).

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/streaming/ObjectText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text;
  if (!fuzz::expectOwnErrors([&] { text = streaming::ResourceToText(fuzz::bytes(data, size)); })) return 0;
  std::string file;
  if (!fuzz::expectOwnErrors([&] { file = streaming::TextToResource(text); })) return 0;
  if (streaming::ResourceToText(file) != text) fuzz::fail("the text changed on a round trip:\n" + text);
  return 0;
}
