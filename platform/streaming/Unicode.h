#pragma once
// UTF-8 and UTF-16 conversions for wide string values. Malformed input never fails:
// a byte that starts no valid sequence becomes U+FFFD, as does a lone surrogate on output.

#include <string>
#include <string_view>

namespace streaming {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace streaming
