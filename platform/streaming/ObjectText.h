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

// How a form's strings are encoded, in its text and in its binary's 8-bit strings.
enum class TextEncoding {
  // The ANSI code page: each byte one character, in the text and in 8-bit strings. (A text that
  // begins with the UTF-8 byte order mark is read as UTF-8 characters all the same.)
  Ansi,
  // UTF-8, as the .lfm designer keeps strings: a quoted run holds UTF-8 and goes into an 8-bit
  // string as those bytes; "#n" below 128 is that byte, from 128 the character U+n, which makes
  // the string wide. Text of an 8-bit string writes its UTF-8 as it is inside the quotes, and
  // an 8-bit string that is no UTF-8 is an error; a wide string's characters from 128 are "#n",
  // so that they read back wide. Quoted runs that are no UTF-8 are an error naming the line.
  Utf8,
};

// Whose text layout binary to text writes.
enum class TextLayout {
  Designer,  // the form designer's, as above
  // The .lfm designer's: ")" and "}" on lines of their own at the property's indentation
  // (an empty list "(  )", the indentation between);
  // binary values always on lines of their own; "<" and every item's "end" but the last
  // followed by the property's indentation before the line end; "item[n]"; strings never
  // split, an apostrophe doubled inside quotes; floats in at most 15 significant digits
  // ("0.1", "89.9999847412109", "1E-5"), more only where 15 would not read back to the same
  // bits, and ".0" after an integral value so that it stays a float.
  Lfm,
};

struct TextStyle {
  TextLayout layout = TextLayout::Designer;
  TextEncoding encoding = TextEncoding::Ansi;
  std::string_view lineEnd = "\r\n";  // "\r\n" or "\n"
};

// The bound on nested objects, lists and collections, in both directions.
constexpr int kMaxNesting = 500;

struct TextLimits {
  // Real forms stay under 3 times (hex data and indentation make the most of it).
  std::uint64_t timesInput = 64;
  // Below this a stream's ratio is not held against it (a tiny form's header lines).
  std::uint64_t smallInput = std::uint64_t{64} * 1024;
  std::uint64_t maxBytes = std::uint64_t{1} << 30;
  // The bound relative to a stream of `input` bytes: timesInput times it (or smallInput),
  // saturated.
  std::uint64_t RelativeBound(std::uint64_t input) const {
    const std::uint64_t counted = input > smallInput ? input : smallInput;
    return counted > UINT64_MAX / (timesInput ? timesInput : 1) ? UINT64_MAX : counted * timesInput;
  }
};

void ObjectBinaryToText(TStream& input, TStream& output, const TextLimits& limits = {});
void ObjectTextToBinary(TStream& input, TStream& output);
void ResourceToText(TStream& input, TStream& output, const TextLimits& limits = {});
void TextToResource(TStream& input, TStream& output);

std::string ObjectBinaryToText(std::string_view binary, const TextLimits& limits = {});
std::string ObjectTextToBinary(std::string_view text);
std::string ResourceToText(std::string_view resource, const TextLimits& limits = {});
std::string TextToResource(std::string_view text);

// The same with a form's own layout, line ends and string encoding.
std::string ObjectBinaryToText(std::string_view binary, const TextStyle& style,
                               const TextLimits& limits = {});
std::string ResourceToText(std::string_view resource, const TextStyle& style, const TextLimits& limits = {});
std::string ObjectTextToBinary(std::string_view text, TextEncoding encoding);
std::string TextToResource(std::string_view text, TextEncoding encoding);

// The same conversions into a caller's buffer, for a caller that converts many forms: `out` is
// replaced by the result and keeps its capacity, so a buffer reused from form to form is not
// allocated, grown and faulted in anew for each. The bytes are those of the functions above.
// On an error `out` is left empty (its capacity kept) and the error is raised as above. The
// input may lie in `out` (it is copied first).
void ObjectBinaryToText(std::string_view binary, std::string& out, const TextStyle& style = {},
                        const TextLimits& limits = {});
void ResourceToText(std::string_view resource, std::string& out, const TextStyle& style = {},
                    const TextLimits& limits = {});
void ObjectTextToBinary(std::string_view text, std::string& out, TextEncoding encoding = TextEncoding::Ansi);
void TextToResource(std::string_view text, std::string& out, TextEncoding encoding = TextEncoding::Ansi);

// The line end a text form uses: that of its first line, "\r\n" when it has none.
std::string_view LineEndOf(std::string_view text);

// Where one property assignment lies in a text form: the byte offsets of the first character
// of its name and of the end of its value's last token.
struct TextPropertyExtent {
  std::size_t begin = 0;
  std::size_t end = 0;
};
// Parses the text as ObjectTextToBinary does (same errors) and gives every property
// assignment it read, those inside collection items included, in the order they begin.
std::vector<TextPropertyExtent> TextPropertyExtents(std::string_view text,
                                                    TextEncoding encoding = TextEncoding::Ansi);

// The header that goes before a stream whose root class is className.
std::string ResourceHeader(std::string_view className, std::uint32_t streamSize);

}  // namespace streaming
