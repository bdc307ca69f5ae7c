// The text form parser on any text. A text that parses gives a stream whose text parses
// back to the very same stream bytes.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/streaming/ObjectText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string binary;
  if (!fuzz::expectOwnErrors([&] { binary = streaming::ObjectTextToBinary(fuzz::bytes(data, size)); }))
    return 0;
  std::string text;
  if (!fuzz::expectOwnErrors([&] { text = streaming::ObjectBinaryToText(binary); }))
    fuzz::fail("a stream the parser wrote does not read");
  if (streaming::ObjectTextToBinary(text) != binary)
    fuzz::fail("the stream changed on a round trip:\n" + text);
  return 0;
}
