#pragma once
// Text helpers of the localisation unit, shared with the converter: blank trimming,
// the line-break marker of stored words, and the byte order of the word lists.

#include <string>
#include <string_view>

#include "platform/rtl/SysUtils.h"

// Stands for a line break inside stored and exported words.
inline constexpr std::string_view LineBreakMarker = "\xB6\xB6";

// Only the blank (32) counts; tabs and line breaks stay.
std::string DropLeadingBlanks(std::string_view s);
std::string DropTrailingBlanks(std::string_view s);
using rtl::TrimBlanks;

// Every maximal run of CR and LF becomes one LineBreakMarker.
std::string EncodeLineBreaks(std::string_view s);
// Markers become CR LF; the result keeps at most 254 characters (see the .cpp).
std::string DecodeLineBreaks(std::string_view s);

// -1, 0 or +1 by unsigned bytes, shorter prefix first; no case folding, no locale.
int CompareWords(std::string_view a, std::string_view b);

// A text that reads as a whole number (decimal, or hexadecimal after "$", "x", "0x"),
// which translation passes by unchanged (DictionaryLookup.cpp).
bool IsWholeNumber(std::string_view s);
