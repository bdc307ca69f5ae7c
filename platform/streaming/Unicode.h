#pragma once
// UTF-8 and UTF-16 conversions for wide string values. Malformed input never fails:
// a byte that starts no valid sequence becomes U+FFFD, as does a lone surrogate on output.

#include <cstdint>
#include <string>
#include <string_view>

namespace streaming {

std::u16string Utf8ToUtf16(std::string_view utf8);
// The same into `out` (replacing what it held; its capacity is kept). `utf8` must not lie in `out`.
void Utf8ToUtf16(std::string_view utf8, std::u16string& out);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The length of the well-formed UTF-8 sequence that starts at p (of n bytes left), or 0 when
// none does (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF,
// a sequence cut short). The code point goes to *cp when the sequence is well formed.
std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t n, std::uint32_t* cp = nullptr);
// Where the first byte that starts no well-formed sequence lies, or npos when the whole is UTF-8.
std::size_t FindInvalidUtf8(std::string_view text);

}  // namespace streaming
