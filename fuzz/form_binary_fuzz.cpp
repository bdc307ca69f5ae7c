// The binary component stream reader on any bytes. When the text of a stream converts
// back, the text of the stream made from it must be the same text: nothing can change
// silently on a pass through the converter. (A text that does not convert back is
// refused with an error, and the converter then leaves the file alone: names that are no
// identifiers read from a binary but not from a text.)

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/streaming/ObjectText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text;
  if (!fuzz::expectOwnErrors([&] { text = streaming::ObjectBinaryToText(fuzz::bytes(data, size)); }))
    return 0;
  std::string binary;
  if (!fuzz::expectOwnErrors([&] { binary = streaming::ObjectTextToBinary(text); })) return 0;
  if (streaming::ObjectBinaryToText(binary) != text) fuzz::fail("the text changed on a round trip:\n" + text);
  return 0;
}
