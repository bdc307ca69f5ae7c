#pragma once
// Texts between the program and the window system. The program keeps its texts in its ANSI
// code page and its file names in UTF-8; the window system takes UTF-16 throughout.

#include <string>
#include <string_view>

namespace win32backend {

std::wstring ToWide(std::string_view ansi);
std::string FromWide(std::wstring_view wide);
// A text to show in a field of several lines: every line break (CR LF, CR, LF) as CR LF.
std::wstring LinesToWide(std::string_view ansi);
// File names cross as UTF-8 inside and UTF-16 at the system.
std::wstring PathToWide(std::string_view utf8);
std::string PathFromWide(std::wstring_view wide);
// A caption where "&" marks no accelerator: "&&" is one "&", a single one vanishes.
std::wstring WithoutAccel(std::string_view ansi);
// A caption for a system control that draws "&" as the accelerator's underline, from one
// that does not: each "&" doubled.
std::wstring LiteralAmpersands(std::string_view ansi);

}  // namespace win32backend
