#pragma once
// Conversions between the binary component stream and its text form, and the form
// file's resource header.
//
// Text layout (the designer's): lines end in CR LF, two blanks of indentation per level;
// "object Name: TClass" (or "inherited", "inline"; "object TClass" without a name, " [n]"
// after the class for a child position); properties "Name = value" one level deeper,
// children after the properties, "end" at the header's indentation. Values: decimal
// integers; floats as FloatText.h describes, with "s", "c", "d" for Single, Currency and
// Date; strings as quoted runs of printable ASCII with every other character as #n
// (more than 64 characters: on the next lines in chunks of 64 joined by " +"); identifiers;
// lists "(" one item per line ")"; sets "[a, b]"; binary "{hex}", 32 bytes a line from 32
// bytes on; collections "<" item ... end ">".
//
// Errors are rtl::EReadError: binary errors name the byte offset, text errors the line and
// the token. Nothing reaches the output stream unless the whole conversion succeeded.
// ObjectBinaryToText on streams reads one object from the input's position and leaves the
// input just after it; ResourceToText and the string overloads refuse bytes after the root
// object, which a rewrite would otherwise drop.
//
// Binary to text is bounded: deep lists of one-byte items would otherwise give text that
// grows with the depth times the items (a megabyte of stream, a gigabyte of text). The text
// may be at most TextLimits::timesInput times the stream (counting a stream as at least
// TextLimits::smallInput bytes) and at most TextLimits::maxBytes in all; beyond either the
// conversion stops with an rtl::EReadError that says which bound it met.
//
// Form file: FF, 0A 00, the root class name upper-cased and 00, 30 10, the uint32 size of the
// stream, then the stream. Reading checks only FF and the type and skips to the end of the
// size field.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/streaming/Streams.h"

namespace streaming {

// The bound on nested objects, lists and collections, in both directions.
constexpr int kMaxNesting = 500;

struct TextLimits {
  // Real forms stay under 3 times (hex data and indentation make the most of it).
  std::uint64_t timesInput = 64;
  // Below this a stream's ratio is not held against it (a tiny form's header lines).
  std::uint64_t smallInput = std::uint64_t{64} * 1024;
  std::uint64_t maxBytes = std::uint64_t{1} << 30;
};

void ObjectBinaryToText(TStream& input, TStream& output, const TextLimits& limits = {});
void ObjectTextToBinary(TStream& input, TStream& output);
void ResourceToText(TStream& input, TStream& output, const TextLimits& limits = {});
void TextToResource(TStream& input, TStream& output);

std::string ObjectBinaryToText(std::string_view binary, const TextLimits& limits = {});
std::string ObjectTextToBinary(std::string_view text);
std::string ResourceToText(std::string_view resource, const TextLimits& limits = {});
std::string TextToResource(std::string_view text);

// Where one property assignment lies in a text form: the byte offsets of the first character
// of its name and of the end of its value's last token.
struct TextPropertyExtent {
  std::size_t begin = 0;
  std::size_t end = 0;
};
// Parses the text as ObjectTextToBinary does (same errors) and gives every property
// assignment it read, those inside collection items included, in the order they begin.
std::vector<TextPropertyExtent> TextPropertyExtents(std::string_view text);

// The header that goes before a stream whose root class is className.
std::string ResourceHeader(std::string_view className, std::uint32_t streamSize);

}  // namespace streaming
