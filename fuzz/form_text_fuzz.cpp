// The text form parser on any text. A text that parses gives a stream whose text parses
// back to the very same stream bytes: in the form designer's terms (ANSI, its layout) and in
// the .lfm designer's (UTF-8, its layout, LF). A buffer kept from input to input gives the
// stream of a new one, or the same error and an empty buffer.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/streaming/ObjectText.h"

namespace {

std::string kept;

void roundTrip(std::string_view input, const streaming::TextStyle& style) {
  std::string binary, error;
  try {
    binary = streaming::ObjectTextToBinary(input, style.encoding);
  } catch (const rtl::Exception& e) {
    error = e.what();
  }
  try {
    streaming::ObjectTextToBinary(input, kept, style.encoding);
    if (!error.empty() || kept != binary) fuzz::fail("a kept buffer gave another stream");
  } catch (const rtl::Exception& e) {
    if (e.what() != error || !kept.empty())
      fuzz::fail("a kept buffer gave another error: " + std::string(e.what()));
  }
  if (!error.empty()) return;
  std::string text;
  if (!fuzz::expectOwnErrors([&] { text = streaming::ObjectBinaryToText(binary, style); }))
    fuzz::fail("a stream the parser wrote does not read");
  if (streaming::ObjectTextToBinary(text, style.encoding) != binary)
    fuzz::fail("the stream changed on a round trip:\n" + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  roundTrip(input, {});
  roundTrip(input, {streaming::TextLayout::Lfm, streaming::TextEncoding::Utf8, "\n"});
  return 0;
}
