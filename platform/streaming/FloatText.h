#pragma once
// Float values in the text form, independent of the locale.
//
// The designer writes a float in fixed point with exactly 18 decimals, rounded to 16
// significant digits ("0.420905185186711600"), and switches to an exponent ("1.5E20") only
// when the integer part has more than 16 digits. We write that form whenever it reads back
// to the same bits, and otherwise as many digits as it takes to read back the exact value,
// so no float changes on a round trip.
//
// Reading a float without suffix (an Extended value) gives the Extended nearest to the
// decimal text, as the designer's own reader does. The designer's float properties hold
// doubles (or singles), which it widens when writing the stream; such a value is mostly no
// nearest Extended of its 16 digits, so it is written with the digits it takes (up to 21)
// and comes back bit for bit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace streaming {

// Text of an Extended payload (10 bytes); empty when the bits hold no number
// (NaN, infinity, or a pattern no x87 unit produces).
std::string FormatExtended(const unsigned char* tenBytes);
std::string FormatDouble(double value);  // Double tag: same text as an Extended of that value
std::string FormatSingle(float value);   // with the trailing "s"
// A date in the fewest characters that read back to the same double, as recent designer
// versions write it ("34700d", "41488.4481893519d").
std::string FormatDate(double value);
std::string FormatCurrency(std::int64_t timesTenThousand);  // exact, with the trailing "c"

// The .lfm designer's form of the same: at most 15 significant digits, fixed point without
// trailing zeros ("0.1", "89.9999847412109"; ".0" after a whole number: "1.0"), an exponent
// from 15 integer digits on and below 1E-4 ("1E-5"); more digits only where 15 would not
// read back to the same bits. Empty where the bits hold no number.
std::string FormatExtendedGeneral(const unsigned char* tenBytes);
std::string FormatDoubleGeneral(double value);
std::string FormatSingleGeneral(float value);  // with the trailing "s"
std::string FormatDateGeneral(double value);   // with the trailing "d"

// Parse the number text (no suffix; sign, digits, optional "." digits, optional E exponent).
// std::nullopt for a malformed or out-of-range number.
std::optional<long double> ParseExtended(std::string_view text);
std::optional<float> ParseSingle(std::string_view text);
std::optional<double> ParseDate(std::string_view text);
std::optional<std::int64_t> ParseCurrency(std::string_view text);

}  // namespace streaming
