// A form file as the converter handles it: ResourceToText, then TextToResource of that
// text. When the text converts back, the written file must read as the same text (a text
// that does not convert back fails with an error, and the converter leaves the file). A
// buffer kept from input to input gives the bytes of a new one, or the same error and an
// empty buffer.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/streaming/ObjectText.h"

namespace {

std::string kept;

// `fresh` is set to what make() returns; into(kept) must give the same, or the same error.
template <class Make, class Into>
bool sameThroughKeptBuffer(std::string& fresh, Make make, Into into) {
  std::string error;
  try {
    fresh = make();
  } catch (const rtl::Exception& e) {
    error = e.what();
  }
  try {
    into(kept);
    if (!error.empty() || kept != fresh) fuzz::fail("a kept buffer gave other bytes");
  } catch (const rtl::Exception& e) {
    if (e.what() != error || !kept.empty())
      fuzz::fail("a kept buffer gave another error: " + std::string(e.what()));
  }
  return error.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  std::string text;
  if (!sameThroughKeptBuffer(
          text, [&] { return streaming::ResourceToText(input); },
          [&](std::string& out) { streaming::ResourceToText(input, out); }))
    return 0;
  std::string file;
  if (!sameThroughKeptBuffer(
          file, [&] { return streaming::TextToResource(text); },
          [&](std::string& out) { streaming::TextToResource(text, out); }))
    return 0;
  if (streaming::ResourceToText(file) != text) fuzz::fail("the text changed on a round trip:\n" + text);
  // The text as a file of its own: the parser on text that no conversion made.
  std::string parsed;
  sameThroughKeptBuffer(
      parsed, [&] { return streaming::TextToResource(input); },
      [&](std::string& out) { streaming::TextToResource(input, out); });
  return 0;
}
