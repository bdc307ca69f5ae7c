// The binary component stream reader on any bytes. When the text of a stream converts
// back, the text of the stream made from it must be the same text: nothing can change
// silently on a pass through the converter. (A text that does not convert back is
// refused with an error, and the converter then leaves the file alone: names that are no
// identifiers read from a binary but not from a text.) The same holds in the .lfm
// designer's terms (UTF-8, its layout, LF). A buffer kept from input to input gives the
// text of a new one, or the same error and an empty buffer.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/streaming/ObjectText.h"

namespace {

std::string kept;

void roundTrip(std::string_view input, const streaming::TextStyle& style) {
  std::string text, error;
  try {
    text = streaming::ObjectBinaryToText(input, style);
  } catch (const rtl::Exception& e) {
    error = e.what();
  }
  try {
    streaming::ObjectBinaryToText(input, kept, style);
    if (!error.empty() || kept != text) fuzz::fail("a kept buffer gave another text");
  } catch (const rtl::Exception& e) {
    if (e.what() != error || !kept.empty())
      fuzz::fail("a kept buffer gave another error: " + std::string(e.what()));
  }
  if (!error.empty()) return;
  std::string binary;
  if (!fuzz::expectOwnErrors([&] { binary = streaming::ObjectTextToBinary(text, style.encoding); })) return;
  if (streaming::ObjectBinaryToText(binary, style) != text)
    fuzz::fail("the text changed on a round trip:\n" + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  roundTrip(input, {});
  roundTrip(input, {streaming::TextLayout::Lfm, streaming::TextEncoding::Utf8, "\n"});
  return 0;
}
