#pragma once
// The operating system's part of the code pages (CodePage.cpp holds the rest): where a
// page's characters come from, and which page is the default. One file per system:
// CodePagePosix.cpp (the program's own tables of the pages it knows, CodePageData.h),
// CodePageWin32.cpp (MultiByteToWideChar).

#include <optional>

#include "platform/rtl/CodePage.h"

namespace rtl {

// The tables of the single-byte page `number` (an undefined byte stands for the control
// character of its number; letter case kept where both letters are in the page); nothing
// for a page the program (POSIX) or the system (Windows) does not know, or one of several
// bytes a character.
std::optional<CodePageTables> BuildCodePageTables(int number);
// The page used when FORMWRIGHT_CODEPAGE names none: 1252 on POSIX, the system's ANSI page
// on Windows.
int SystemDefaultCodePage();
// Code page 1252's letter pairs, for a system that cannot tell letter case.
void Fill1252Case(CodePageTables& t);

}  // namespace rtl
